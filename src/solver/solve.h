// The p-y step and the solution of the wall.
#pragma once

namespace korven {
struct Store;

// Step 10 of a problem: fill the p-y curve table.
void build_py_curves(Store& store);
// Step 11 of a problem: iterate to a solution and derive the results.
void solve_wall(Store& store);

}  // namespace korven
