// Soil-movement springs (KEP 4): above ZWIDTH the retained soil acts on each
// station as a six-point spring from the earth-pressure table: passive when
// the wall is pushed back into the soil, at rest when it stands still,
// active when it moves toward the excavation. The springs lead the p-y
// curve table and the generator's list of user curves.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/run_end.h"
#include "engine/store.h"
#include "input/fields.h"
#include "pressure/pressure.h"

namespace korven {
namespace {

// Stated constants, held in single precision.
constexpr double kContinuous = 1.100000023841858;     // RWAP below 1.1: continuous wall
constexpr double kFootSI = 0.30479999631643295;       // width w1 of a continuous wall, SI (m)
constexpr double kFootEnglish = 12.0;                 // width w1 of a continuous wall (in)
constexpr double kStationTol = 9.999999974752427e-7;  // share of h a station depth may overshoot
constexpr int kSpringPoints = 6;
constexpr size_t kZWIDTH = 4;  // position of ZWIDTH in WALL, for messages

// RWAP of the current problem: WA/WP, at least 1; without a resisting
// width the value of the previous problem stays.
void set_rwap(SoilTables& s) {
  if (s.WP > 0.0) s.RWAP = std::max(s.WA / s.WP, 1.0);
}

std::string number(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5g", x);
  return buf;
}

[[noreturn]] void spring_below_table(const Store& store, int j) {
  const ControlTables& c = store.control;
  const int nr = store.pressure.NR;
  const double last = nr > 0 ? store.run.work[kDEPTH][nr - 1] : 0.0;
  input_error("record WALL, " + describe_field("WALL", kZWIDTH) + ": " + number(c.ZWIDTH) +
              " gives soil springs down to station " + std::to_string(spring_count(store)) +
              ", but station " + std::to_string(j) +
              " lies below the last row of the earth-pressure table (depth " + number(last) +
              "); ZWIDTH must not lie below the wall tip");
}

// First row (1-based) whose depth is not less than z; 0 when none is.
int row_at(const Store& store, double z) {
  const double tol = kStationTol * store.control.DX;
  const std::vector<double>& depth = store.run.work[kDEPTH];
  const int nr = std::min<int>(store.pressure.NR, static_cast<int>(depth.size()));
  for (int r = 1; r <= nr; ++r) {
    if (depth[r - 1] >= z - tol) return r;
  }
  return 0;
}

// KPY at the top of the input layer that holds depth z, truncated to a whole
// number; a depth on a boundary belongs to the upper layer. Below the last
// layer the modulus of the station above stays.
void layer_modulus(Store& store, double z) {
  const SoilTables& s = store.soil;
  const double tol = kStationTol * store.control.DX;
  for (int i = 0; i < s.NL; ++i) {
    const double bot = s.LTOP[i] + s.THICK[i];
    const double above = i == 0 ? 0.0 : s.LTOP[i - 1] + s.THICK[i - 1];
    if (z <= bot + tol && (i == 0 || z > above + tol)) {
      store.pressure.KSPRING = std::trunc(s.KPY[i]);
      return;
    }
  }
}

}  // namespace

int spring_count(const Store& store) {
  const double n = std::round(store.control.ZWIDTH / store.control.DX);
  if (!(n > 0.0)) return 0;
  return n > 1.0e6 ? 1000000 : static_cast<int>(n);
}

void SPRING(Store& store, int j) {
  const int n = spring_count(store);
  if (j < 1 || j > n) return;
  if (j > kMaxPyCurves) error_stop(kTooMuchData);
  const ControlTables& c = store.control;
  PressureTables& t = store.pressure;
  SoilTables& s = store.soil;
  const double h = c.DX;
  if (j == 1) {
    // A new problem: nothing of an earlier one's springs may carry over.
    t.KSPRING = 0.0;
    store.py.NCURVE = 0;
    if (n > kMaxPyCurves) error_stop(kTooMuchData);
    if (row_at(store, n * h) == 0) spring_below_table(store, n);
    set_rwap(s);
  }
  const double z = j * h;
  const int r = row_at(store, z);
  if (r == 0) spring_below_table(store, j);
  layer_modulus(store, z);

  const std::vector<std::vector<double>>& w = store.run.work;
  const double ppas = w[kPPAS][r - 1];
  const double prest = w[kPREST][r - 1];
  const double pact = w[kPSOIL][r - 1] + w[kPSURT][r - 1];
  double p3 = t.KSPRING * z * c.WREF / 10667.0 + prest;
  if (p3 > ppas) p3 = 1.5 * prest;
  if (p3 <= prest) p3 = 1.5 * prest;

  const bool english = c.IUNIT == 1;
  const double b = s.RWAP < kContinuous ? (english ? kFootEnglish : kFootSI) : c.WREF;
  const double ymax = english ? 40.0 : 1.0;
  const double y[kSpringPoints] = {-ymax, -3.0 * b / 80.0, -b / 10667.0, 0.0, b / 357.0, ymax};
  const double p[kSpringPoints] = {ppas, ppas, p3, prest, pact, pact};

  PyTable& py = store.py;
  const int i = j - 1;
  py.STA[i] = j;
  py.NPTS[i] = kSpringPoints;
  py.CONTD[i] = 1;
  for (int k = 0; k < kSpringPoints; ++k) {
    py.YP[i][k] = y[k];
    py.PP[i][k] = p[k];  // per length until the p-y read-back multiplies by h
  }
}

void finish_springs(Store& store) {
  store.control.NUPY = spring_count(store);
  set_rwap(store.soil);
}

}  // namespace korven
