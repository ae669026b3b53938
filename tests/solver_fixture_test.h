// Walls built by hand for the solver tests: a Store with one elastic wall
// section, the equation-type codes of the specified points and user p-y
// curves put straight into the table.
#pragma once

#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/store.h"
#include "gtest/gtest.h"
#include "run_case.h"
#include "solver/stations.h"

namespace korven::testing {

// A wall of ninc increments of length h with uniform rigidity ei, SI units,
// no loads, springs or points; iteration settings that never stop it early.
inline std::unique_ptr<Store> make_wall(int ninc, double h, double ei) {
  auto store = std::make_unique<Store>();
  ControlTables& c = store->control;
  c.IUNIT = 2;
  c.labels = unit_labels(2);
  c.NINC = ninc;
  c.DX = h;
  c.NSTA4 = ninc + 4;
  c.NSTA5 = ninc + 5;
  c.NSTA7 = ninc + 7;
  c.DX2 = 2 * h;
  c.DXSQ = h * h;
  c.DXCUBE = h * h * h;
  c.DEFMAX = 1e9;
  c.TOLDEF = 1e-9;
  c.KIT = 50;
  c.TITLE = std::string(70, ' ');
  // One elastic wall section over the whole wall, so that the rigidity
  // routine gives the same ei.
  c.NWSEC = 1;
  c.NXSEC = 1;
  c.XTOP[0] = 0.0;
  c.XBOT[0] = ninc * h;
  c.ISECT[0] = 1;
  SectionTables& x = store->sections;
  x.ETOP[0] = x.EBOT[0] = ei;
  x.ITOP[0] = x.IBOT[0] = 1.0;
  x.DSEC[0] = 1.0;
  clear_stations(*store);
  for (int j = kFirstStation; j <= ninc + 3; ++j) store->stations.ETYPE[j] = 1;
  for (int j = 0; j <= ninc; ++j) store->stations.EI[j] = ei;
  store->run.nprob = 1;
  return store;
}

// Appends a specified point and sets its equation-type codes as the
// SPECDEF reader does.
inline void add_point(Store& s, int spcase, int sta, double y, double slope) {
  ControlTables& c = s.control;
  const int i = c.NSPEC++;
  c.SPCASE[i] = spcase;
  c.STA[i] = sta;
  c.YSPEC[i] = y;
  c.SSPEC[i] = slope;
  StationArray<int>& et = s.stations.ETYPE;
  if (spcase == 2) {
    et[sta - 1] = 3;
    et[sta + 1] = 5;
  } else if (spcase >= 3) {
    et[sta - 1] = 3;
    et[sta] = 4;
    et[sta + 1] = 5;
  } else {
    et[sta] = 2;
  }
}

// Appends a curve to the p-y table; points (y, resistance per station).
inline void add_curve(Store& s, int sta, int contd,
                      const std::vector<std::pair<double, double>>& pts) {
  PyTable& py = s.py;
  const int i = py.NCURVE++;
  py.STA[i] = sta;
  py.CONTD[i] = contd;
  py.NPTS[i] = static_cast<int>(pts.size());
  for (size_t k = 0; k < pts.size(); ++k) {
    py.YP[i][k] = pts[k].first;
    py.PP[i][k] = pts[k].second;
  }
}

// A straight curve p = p0 - k*y (per station) through two points.
inline std::vector<std::pair<double, double>> line_curve(double p0, double k) {
  return {{-1.0, p0 + k}, {1.0, p0 - k}};
}

// Largest magnitude of a station array over stations a..b.
template <class A>
double max_abs(const A& arr, int a, int b) {
  double m = 0.0;
  for (int j = a; j <= b; ++j) m = std::fmax(m, std::fabs(arr[j]));
  return m;
}

// Balance of the forces the last solve applied: loads and supports (QW),
// linearised springs (SW times the deflection) and the node reactions of the
// specified points (the net force at the point less what is applied there).
// Returns the force and the moment about the top, each relative to the sum
// of the magnitudes that enter it. The moment balance leaves out couples, so
// it holds for walls without couples, axial loads and slope points.
struct Balance {
  double force = 0.0;
  double moment = 0.0;
};
inline Balance balance(const Store& s) {
  const StationArrays& st = s.stations;
  const ControlTables& c = s.control;
  double f = 0.0, fabs_sum = 0.0, m = 0.0, mabs_sum = 0.0;
  auto add = [&](int j, double force) {
    f += force;
    fabs_sum += std::fabs(force);
    m += j * c.DX * force;
    mabs_sum += std::fabs(j * c.DX * force);
  };
  for (int j = 0; j <= c.NINC; ++j) add(j, st.QW[j] - st.SW[j] * st.Y[j]);
  for (int i = 0; i < c.NSPEC; ++i) {
    const int j = c.STA[i];
    add(j, s.results.NETF[j] - (st.QW[j] - st.SW[j] * st.Y[j]));
  }
  return {f / fabs_sum, mabs_sum > 0 ? m / mabs_sum : 0.0};
}

// A scratch file path for the output files of a test, in the test's own
// scratch folder (removed when the test ends).
inline std::string scratch_path(const std::string& name) { return scratch_dir() + "/" + name; }

}  // namespace korven::testing
