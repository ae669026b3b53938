// The nonlinear iteration of a problem: linearise the p-y curves at the
// current deflections, solve, update the rigidity, until the deflections
// close, exceed the allowable one or reach the iteration limit.
#pragma once

namespace korven {
struct Store;

// Runs the iteration of the current problem and records its end state in
// the result tables. Writes the stage heading to the report and the
// iteration monitoring to the monitoring file.
void ITERATE(Store& store);

// Adds the linearised resistance of every curve of the p-y table at the
// current deflections into QW, SW and SOIL_REACT.
void PYLIN(Store& store);

// Weight of the new deflections in relaxation number `count` (0 for the
// first); `divisor` carries the divisor of the previous relaxation.
double relaxation_weight(int count, int& divisor);

}  // namespace korven
