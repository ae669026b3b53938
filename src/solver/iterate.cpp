#include "solver/iterate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "engine/run_end.h"
#include "engine/store.h"
#include "report/header.h"
#include "solver/bcsolve.h"
#include "solver/py_walk.h"
#include "solver/pytable.h"
#include "solver/stations.h"

namespace korven {
namespace {

// Where each curve's segment search starts: the segment its last evaluation
// found, for curves whose deflections increase (checked once per call, as
// the table may change between calls); others search from the first point.
class SegmentStarts {
 public:
  explicit SegmentStarts(PyTable& py) : py_(py) {}
  int& operator[](int c) {
    if (order_[c] == 0) {
      const int n = py_.NPTS[c];
      const auto& yp = std::as_const(py_).YP[c];
      bool increasing = true;
      for (int k = 1; k < n && increasing; ++k) increasing = yp[k] >= yp[k - 1];
      order_[c] = increasing ? 1 : -1;
      if (py_.SEG[c] < 1) py_.SEG[c] = 1;
    }
    if (order_[c] > 0) return py_.SEG[c];
    none_ = 0;
    return none_;
  }

 private:
  PyTable& py_;
  std::array<signed char, kMaxPyCurves> order_{};  // 1 increasing, -1 not, 0 not looked at
  int none_ = 0;                                   // start of a curve searched from its first point
};

// Adds the share of the range of curves ci..cj at station s: the two curves
// evaluated at the station's deflection, weighted by the position t.
void add_station(StationArrays& st, const PyTable& py, SegmentStarts& seg, int ci, int cj, int s,
                 double mult, double t, bool soil, double h) {
  const double y = st.Y[s];
  const PyLine l1 = eval_py_curve(py, ci, y, seg[ci]);
  const PyLine l2 = cj == ci ? l1 : eval_py_curve(py, cj, y, seg[cj]);
  st.QW[s] += mult * (l1.I + (l2.I - l1.I) * t);
  st.SW[s] += mult * (l1.K + (l2.K - l1.K) * t);
  if (soil) st.SOIL_REACT[s] += mult * (l1.p + (l2.p - l1.p) * t) / h;
}

void write_monitor_heading(OutFile& mon) {
  mon.print("/,/,A,/,A,/,/,A,/,A,/,A",
            {"     ITERATION MONITORING", "     --------------------",
             "    ITER     NODES      MAX. CHANGE     DEF.        DEF.        DEF.        DEF. ",
             "            EXC. TOL.    DEFLECTION    NODE 0      NODE 1      NODE 2      NODE 3",
             "    ----    ---------   -----------    ------      ------      ------      ------"});
}

// Deflection shown in the monitoring line: 0 for a station below the tip.
double shown(const StationArrays& st, int j, int ninc) { return j <= ninc ? st.Y[j] : 0.0; }

// True when the deflections repeat every second iteration within TOLDEF.
bool oscillating(const StationArrays& st, int ninc, double tol) {
  for (int j = 0; j <= ninc; ++j) {
    if (std::fabs(st.Y[j] - st.YOLD2[j]) > tol) return false;
    if (std::fabs(st.YOLD[j] - st.YOLD3[j]) > tol) return false;
  }
  return true;
}

void finish(ResultTables& res, IterationEnd end, int niter) {
  res.END_STATE = end;
  res.NITER = niter;
}

}  // namespace

double relaxation_weight(int count, int& divisor) {
  if (count == 0) return 0.5;
  if (count < 127) {
    divisor = count < 3    ? 2
              : count < 7  ? 4
              : count < 15 ? 8
              : count < 31 ? 16
              : count < 63 ? 32
                           : 64;
  }
  // The reciprocal in single precision, exact for these powers of two.
  const float recip = 1.0f / static_cast<float>(divisor);
  return (count - divisor + 1.5) * static_cast<double>(recip);
}

void PYLIN(Store& store) {
  StationArrays& st = store.stations;
  const double h = store.control.DX;
  SegmentStarts seg(store.py);
  walk_py_table(store.py, store.control.NINC,
                [&](int ci, int cj, int s, double mult, double t, bool soil) {
                  add_station(st, store.py, seg, ci, cj, s, mult, t, soil, h);
                });
}

void ITERATE(Store& store) {
  const ControlTables& c = store.control;
  StationArrays& st = store.stations;
  ResultTables& res = store.results;
  OutFile& mon = store.run.monitor;
  const int ninc = c.NINC;
  const int kit = c.KIT;

  EISTA(store, false);
  for (int j = kFirstStation; j <= ninc + 3; ++j) st.Y[j] = 0.0;
  write_problem_line(store.run.report, store, 1);
  write_monitor_heading(mon);
  if (kit == 0) {
    mon.print("/,A", {std::string(20, ' ')});
  } else {
    for (int j = 0; j <= ninc; ++j) st.YOLD[j] = st.Y[j];
  }

  const bool hinges = c.KHINGE == 1 && (c.NTIE > 0 || c.NSTRUT > 0);
  int nrelax = 0;   // relaxations applied in this problem
  int divisor = 0;  // divisor of the last relaxation
  for (int iter = 1;; ++iter) {
    if (iter > 1 && iter > kit) {
      finish(res, IterationEnd::Limit, kit);
      return;
    }
    for (int j = -1; j <= ninc + 1; ++j) {
      st.QW[j] = st.Q[j];
      st.SW[j] = st.S[j];
      st.SOIL_REACT[j] = 0.0;
    }
    if (store.py.NCURVE > 0) PYLIN(store);
    const SolveCounts n = BCSOLVE(store);
    res.NOTCLOSED = n.notclosed;
    res.NEXCEEDED = n.exceeded;
    res.MAXCHANGE = n.maxchange;
    if (kit == 0) {
      finish(res, IterationEnd::Completed, 0);
      return;
    }
    mon.print("3X,I4,6X,I4,6X,1P,5E12.3",
              {iter, n.notclosed, n.maxchange, shown(st, 1, ninc), shown(st, 2, ninc),
               shown(st, 3, ninc), shown(st, 4, ninc)});
    if (n.exceeded > 0) {
      finish(res, IterationEnd::Exceeded, iter);
      return;
    }
    if (iter > 2 && n.notclosed == 0) {
      finish(res, IterationEnd::Closed, iter);
      return;
    }
    if (iter > 40 && oscillating(st, ninc, c.TOLDEF)) {
      const double w = relaxation_weight(nrelax, divisor);
      for (int j = 0; j <= ninc; ++j) st.Y[j] = w * st.Y[j] + (1.0 - w) * st.YOLD[j];
      ++nrelax;
    }
    for (int j = 0; j <= ninc; ++j) {
      if (iter >= 4) st.YOLD3[j] = st.YOLD2[j];
      if (iter >= 3) st.YOLD2[j] = st.YOLD[j];
      st.YOLD[j] = st.Y[j];
    }
    EISTA(store, true);
    if (hinges) apply_hinges(store);
  }
}

}  // namespace korven
