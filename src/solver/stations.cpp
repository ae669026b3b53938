#include "solver/stations.h"

#include <algorithm>
#include <cmath>

#include "engine/run_end.h"
#include "engine/store.h"

namespace korven {
namespace {

// Curvature below which a nonlinear section takes its initial secant
// rigidity: 1.0E-8 as a single-precision constant.
constexpr double kTinyCurvature = static_cast<double>(1.0e-8f);

// Last station a row may reach: the three fictitious stations below the tip,
// within the stored stations.
int last_row_station(const Store& store) { return std::min(store.control.NINC + 3, kLastStation); }

void check_station(const Store& store, const TableRow& row, int station) {
  const int last = last_row_station(store);
  if (station < kFirstStation || station > last) {
    input_error(row.record + ": station " + std::to_string(station) +
                " lies outside the stations -3 to " + std::to_string(last));
  }
}

// Adds a range a..b with end values va, vb: interior stations take the
// interpolated value, each end station half of its value, a single station
// the full value.
void spread(Store& store, const TableRow& row, int a, int b, const std::array<double, 6>& va,
            const std::array<double, 6>& vb) {
  if (a > b) error_stop(kStationsNotInOrder);
  check_station(store, row, a);
  check_station(store, row, b);
  StationArrays& st = store.stations;
  StationArray<double>* arrays[6] = {&st.EI, &st.Q, &st.S, &st.T, &st.R, &st.P};
  const int n = b - a;
  static constexpr const char* kWhat[6] = {"flexural rigidity", "transverse load",
                                           "spring stiffness",  "couple",
                                           "rotational spring", "axial load"};
  for (int x = 0; x < 6; ++x) {
    StationArray<double>& arr = *arrays[x];
    for (int k = 0; k <= n; ++k) {
      const double frac = n == 0 ? 0.0 : static_cast<double>(k) / n;
      arr[a + k] += va[x] + (vb[x] - va[x]) * frac;
    }
    if (n > 0) {
      arr[a] += -0.5 * va[x];
      arr[b] += -0.5 * vb[x];
    }
    // The stations' sums, tested once for the row: one that is not a finite
    // number leaves none.
    double sum = 0.0;
    for (int k = 0; k <= n; ++k) sum += arr[a + k];
    if (!std::isfinite(sum)) {
      input_error(row.record + ": the " + kWhat[x] + " it gives stations " + std::to_string(a) +
                  " to " + std::to_string(b) +
                  " is not a finite number; a value of it is beyond what the engine can compute");
    }
  }
}

bool is_nonlinear(const SectionTables& sec, int k) { return sec.KNONL[k] != 0; }

// Initial secant rigidity M2/phi2 of a moment-curvature table; false when
// the table cannot give one.
bool initial_secant(const SectionTables& sec, int k, double& ei) {
  if (sec.MCPTS[k] < 2 || !(sec.MCPHI[k][1] > 0.0)) return false;
  ei = sec.MCMOM[k][1] / sec.MCPHI[k][1];
  return true;
}

// Secant rigidity of a nonlinear section at curvature phi; false leaves the
// station's rigidity as it was (no table, no second point at small
// curvature, or a one-point table short of its point).
bool secant_ei(const SectionTables& sec, int k, double phi, double& ei) {
  const int n = std::min(sec.MCPTS[k], kMaxCurvePoints);
  const auto& ph = sec.MCPHI[k];
  const auto& mo = sec.MCMOM[k];
  if (phi <= kTinyCurvature) return initial_secant(sec, k, ei);
  if (n < 1) return false;
  if (phi >= ph[n - 1]) {
    ei = mo[n - 1] / phi;
    return true;
  }
  for (int m = 1; m < n; ++m) {
    if (ph[m] >= phi) {
      ei = (mo[m - 1] + (mo[m] - mo[m - 1]) * (phi - ph[m - 1]) / (ph[m] - ph[m - 1])) / phi;
      return true;
    }
  }
  return false;
}

}  // namespace

int wall_cross_section(const Store& store, int i) {
  const int isect = store.control.ISECT[i - 1];
  if (isect < 1 || isect > store.control.NXSEC || isect > kMaxSections) {
    input_error("WALLSEC " + std::to_string(i) + ": cross section " + std::to_string(isect) +
                " is not defined (1 to " + std::to_string(store.control.NXSEC) + ")");
  }
  return isect;
}

void Distributor::add(Store& store, const TableRow& row) {
  const int c = row.contd == 1 ? 1 : 0;
  if (prev_contd_ == 0) {
    if (c == 0) {
      spread(store, row, row.from, row.to, row.v, row.v);
    } else {
      check_station(store, row, row.from);
      f0_ = row.from;
      v0_ = row.v;
    }
  } else {
    // The row closes the open range; its own FROM is not used.
    spread(store, row, f0_, row.to, v0_, row.v);
    if (c == 1) {
      f0_ = row.to;
      v0_ = row.v;
    }
  }
  prev_contd_ = c;
}

void DISTRIB(Store& store, const std::vector<TableRow>& rows) {
  Distributor d;
  for (const TableRow& row : rows) d.add(store, row);
}

void clear_stations(Store& store) {
  StationArrays& st = store.stations;
  const int ninc = store.control.NINC;
  for (int j = kFirstStation; j <= ninc + 3; ++j) {
    st.EI[j] = st.Q[j] = st.S[j] = st.T[j] = st.R[j] = st.P[j] = 0.0;
  }
  st.Y[ninc + 2] = st.Y[ninc + 3] = 0.0;
  st.AR[-3] = st.AR[-2] = st.BR[-3] = st.BR[-2] = st.CR[-3] = st.CR[-2] = 0.0;
}

double section_ei_top(const Store& store, int isect) {
  const SectionTables& sec = store.sections;
  const int k = isect - 1;
  if (is_nonlinear(sec, k)) {
    double ei = 0.0;
    return initial_secant(sec, k, ei) ? ei : 0.0;
  }
  return sec.ITOP[k] * sec.ETOP[k];
}

void EISTA(Store& store, bool after_solve) {
  const ControlTables& c = store.control;
  const SectionTables& sec = store.sections;
  StationArrays& st = store.stations;
  const int nw = std::min(c.NWSEC, kMaxWallSections);
  if (nw <= 0) input_error("no wall sections (NWSEC = 0): the wall has no flexural rigidity");
  const double h = c.DX;
  const bool english = c.IUNIT == 1;
  const bool adjust = after_solve && c.KADJ == 1;

  for (int j = 0; j <= c.NINC; ++j) {
    const double x = english ? j * h / 12.0 : j * h;
    int i = 0;      // wall section of the station (0-based)
    int where = 0;  // -1: top value, 1: bottom value, 0: interpolate
    if (x <= c.XTOP[0]) {
      where = -1;
    } else if (x >= c.XBOT[nw - 1]) {
      i = nw - 1;
      where = 1;
    } else {
      while (i < nw - 1 && c.XBOT[i] < x) ++i;
    }
    const int k = wall_cross_section(store, i + 1) - 1;
    double ei = st.EI[j];
    if (is_nonlinear(sec, k)) {
      const double phi = std::fabs(st.Y[j - 1] - 2.0 * st.Y[j] + st.Y[j + 1]) / (h * h);
      secant_ei(sec, k, phi, ei);
    } else {
      const double top = sec.ITOP[k] * sec.ETOP[k];
      const double bot = sec.IBOT[k] * sec.EBOT[k];
      const double len = c.XBOT[i] - c.XTOP[i];
      if (where < 0) {
        ei = top;
      } else if (where > 0) {
        ei = bot;
      } else if (len > 0.0) {
        ei = top + (x - c.XTOP[i]) * (bot - top) / len;
      } else {
        ei = top;  // a section of no length has no interpolation line
      }
    }
    if (adjust) {
      if (!(sec.DSEC[k] > 0.0)) {
        input_error(
            "width adjustment (KADJ = 1) needs a positive analysis diameter; cross section " +
            std::to_string(k + 1) + " has none");
      }
      ei = ei * store.soil.WA / sec.DSEC[k];
      if (!english) ei *= 1000.0;
    }
    st.EI[j] = ei;
  }
}

void check_beyond_end(Store& store) {
  const StationArrays& st = store.stations;
  const int a = store.control.NINC + 1;
  const int b = a + 1;
  // Each value on its own: values of opposite sign must not hide each other.
  const double vals[] = {st.EI[a], st.Q[a],  st.S[a], st.T[a], st.R[a],
                         st.P[a],  st.EI[b], st.T[b], st.R[b], st.P[b]};
  for (double v : vals) {
    if (v != 0.0) error_stop(kNonZeroBeyondEnd);
  }
}

void apply_hinges(Store& store) {
  const RowTables& rows = store.rows;
  for (int h = 0; h < rows.NHINGE; ++h) store.stations.EI[rows.HINGE_STA[h]] = 0.0;
}

}  // namespace korven
