// How the p-y curve table reaches the stations: the walk that the iteration
// linearises the soil by, shared with whoever needs the same weights of the
// curves at each station (the resistance a station could give at most).
#pragma once

#include <algorithm>
#include <string>

#include "engine/run_end.h"
#include "solver/py_table.h"

namespace korven {

// Calls visit(ci, cj, s, mult, t, soil) for every share of the curves ci..cj
// (0-based; equal for a curve by itself) that station s takes: weight mult,
// position t between the two curves, soil false where the share loads the
// station without counting in its printed soil reaction.
template <typename Visit>
void walk_py_table(const PyTable& py, int ninc, Visit&& visit) {
  const int n = py.NCURVE;
  int i = 0;
  while (i < n) {
    const int a = py.STA[i];
    if (a < 0) {
      input_error("p-y curve " + std::to_string(i + 1) + " is at station " + std::to_string(a) +
                  ", outside the wall of this problem (stations 0 to " + std::to_string(ninc) +
                  ")");
    }
    if (py.CONTD[i] == 0) {
      // A curve by itself acts at its station only; at station 0 it leaves
      // the soil reaction alone.
      if (a <= ninc) visit(i, i, a, 1.0, 0.0, a != 0);
      ++i;
      continue;
    }
    if (i == n - 1) return;  // a continued curve with nothing to continue to
    int j = i + 1;
    for (;;) {
      const int b = py.STA[j];
      if (b < a) error_stop(kStationsNotInOrder);
      if (b > a) break;
      if (++j == n) return;  // a curve at the same station is skipped
    }
    const int b = py.STA[j];
    if (a < ninc) {
      // A range that reaches below the tip (generated curves go two
      // increments deeper) acts on the wall's stations only, interpolated
      // over its whole span.
      const int end = std::min(b, ninc);
      // Pass 1 gives every station of the range its full interpolated
      // value; pass 2 takes half back at the two ends, where the next range
      // adds the other half, except at the tip. Station 0 has no range above
      // it: its printed reaction keeps the curve's full value.
      const double span = b - a;
      for (int s = a; s <= end; ++s) visit(i, j, s, 1.0, (s - a) / span, true);
      visit(i, j, a, -0.5, 0.0, a != 0);
      if (b < ninc) visit(i, j, b, -0.5, 1.0, true);
    }
    i = py.CONTD[j] == 1 ? j : j + 1;
  }
}

}  // namespace korven
