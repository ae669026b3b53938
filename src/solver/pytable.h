// The p-y curve table: user curves read from the input data file, and the
// straight line of a curve at a deflection.
#pragma once

#include <algorithm>

#include "solver/py_table.h"

namespace korven {
struct Store;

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
// The same, with seg the segment (1..NPTS-1) to start the search from, set
// to the segment found; seg 0 searches from the first point and leaves seg
// alone. A start other than 0 is for curves whose deflections increase.
// Inline: the solver evaluates two curves at every station of every
// iteration.
inline PyLine eval_py_curve(const PyTable& py, int c, double y, int& seg) {
  const int n = py.NPTS[c];
  const auto& yp = py.YP[c];
  const auto& pp = py.PP[c];
  PyLine line;
  if (n < 2) return line;  // no segment; the readers reject such curves
  // Segment (k-1, k), 0-based: the first point from the second on at or
  // beyond y, else the last segment.
  int k = n - 1;
  if (n > 2) {
    if (seg > 0) {
      // Points in increasing deflection: the points at or beyond y follow
      // one another, so the first of them is found by walking from the
      // segment of the last evaluation.
      k = std::min(seg, n - 1);
      if (y <= yp[k]) {
        while (k > 1 && y <= yp[k - 1]) --k;
      } else {
        while (k < n - 1 && !(y <= yp[k])) ++k;
      }
      seg = k;
    } else {
      for (int i = 1; i < n; ++i) {
        if (y <= yp[i]) {
          k = i;
          break;
        }
      }
    }
  }
  if (yp[k] == yp[k - 1]) return line;
  const double sigma = (pp[k] - pp[k - 1]) / (yp[k] - yp[k - 1]);
  line.K = -sigma;
  line.I = pp[k - 1] - sigma * yp[k - 1];
  line.p = pp[k - 1] + sigma * (y - yp[k - 1]);
  return line;
}

// Reads the NUPY user curves (PYUSER, PYPOINT) into the table, with the
// INPUTTED SOIL RESISTANCE (P-Y) CURVES echo and the plot-data lines. Mixed
// with generated curves: no plot-data lines, every curve continued, and the
// resistances kept per length until the read-back.
void read_user_py_curves(Store& store, bool mixed = false);

// Reads the p-y curve file back into the table: the user curves of a mixed
// table keep their points; each generated curve of 34 records becomes one
// 33-point curve at the station nearest its depth.
void read_back_py_curves(Store& store);

}  // namespace korven
