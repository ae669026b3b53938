// The p-y curve table: user curves read from the input data file, and the
// straight line of a curve at a deflection.
#pragma once

namespace korven {
struct Store;
struct PyTable;

// The line of one curve segment: the soil acts as the load I plus a spring K,
// so its resistance at a deflection y' is I - K*y'.
struct PyLine {
  double I = 0.0;  // intercept: resistance at zero deflection (lb / kN per station)
  double K = 0.0;  // stiffness, minus the segment slope (lb/in / kN/m per station)
  double p = 0.0;  // resistance at the deflection evaluated (lb / kN per station)
};

// Line of curve c (0-based) on the segment of deflection y; a deflection
// beyond the first or the last point continues the end segment.
PyLine eval_py_curve(const PyTable& py, int c, double y);

// Reads the NUPY user curves (PYUSER, PYPOINT) into the table, with the
// INPUTTED SOIL RESISTANCE (P-Y) CURVES echo and the plot-data lines.
void read_user_py_curves(Store& store);

}  // namespace korven
