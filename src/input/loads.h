// Stiffness, load and support records, and the p-y modification factors.
#pragma once

namespace korven {
struct Store;

// Step 8 of a problem: load rows, restraints, tie backs, struts, wales.
void read_loads_and_supports(Store& store);
// Step 8, last part: the p-y modification factors.
void read_pymod(Store& store);

}  // namespace korven
