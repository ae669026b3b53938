#include "solver/bcsolve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/run_end.h"
#include "engine/store.h"

namespace korven {
namespace {

// First and last station whose equation row a specified point replaces.
void point_rows(int spcase, int sta, int& first, int& last) {
  if (spcase <= 1) {
    first = last = sta;
  } else {
    first = sta - 1;
    last = sta + 1;
  }
}

std::string point_name(int i, int sta) {
  return "specified point " + std::to_string(i + 1) + " (SPECDEF at station " +
         std::to_string(sta) + ")";
}

// A pivot at or below this fraction of its row's scale is rounding noise:
// the wall has a free motion there. The pivot of a wall on springs scales as
// h^3*S/EI; the elimination's rounding leaves free motions near 1e-14 and
// below, and from about 1e-12 on the deflections of a held wall already
// lose their leading digits to it.
constexpr double kNullPivot = 1.0e-11;

bool is_null_pivot(double e, double scale) { return !(std::fabs(e) > kNullPivot * scale); }

// A row's right-hand side rhs = t1 + t2 - f is unloaded when the sum has
// cancelled to rounding noise against its terms. Asked only at a null pivot,
// so the recursion of a held wall does not pay for it.
bool is_unloaded(double rhs, double t1, double t2, double f) {
  return std::fabs(rhs) <= kNullPivot * (std::fabs(t1) + std::fabs(t2) + std::fabs(f));
}

// The station named is the wall's own: the rows of the fictitious stations
// beyond the ends stand for the end stations.
[[noreturn]] void wall_not_held(int station) {
  wall_not_held_end(
      "the wall is not held: the equations are singular at station " + std::to_string(station) +
      " (no support, spring, specified deflection or soil short of its ultimate resistance "
      "restrains the wall there)");
}

constexpr double kLargest = std::numeric_limits<double>::max();

// A row whose coefficients or load are not finite numbers: a pivot or a
// load past a double's range is no sign of a wall that nothing holds.
[[noreturn]] void not_finite_row(int station) {
  input_error("the equations of the wall at station " + std::to_string(station) +
              " hold a value that is not a finite number: a load, a stiffness, a support or a "
              "p-y curve of this problem is beyond what the engine can compute");
}

}  // namespace

void check_specified_points(Store& store) {
  const ControlTables& c = store.control;
  const int ninc = c.NINC;
  int prev_last = 0;
  for (int i = 0; i < c.NSPEC; ++i) {
    const int sta = c.STA[i];
    const int spcase = c.SPCASE[i];
    if (spcase <= 1 && (sta < -1 || sta > ninc + 1)) {
      input_error(point_name(i, sta) + ": a deflection can be specified only at stations -1 to " +
                  std::to_string(ninc + 1));
    }
    if (spcase >= 2 && (sta < 0 || sta > ninc)) {
      input_error(point_name(i, sta) + ": a slope can be specified only at stations 0 to " +
                  std::to_string(ninc));
    }
    int first = 0;
    int last = 0;
    point_rows(spcase, sta, first, last);
    if (i > 0 && first <= prev_last) {
      input_error(point_name(i, sta) + " overlaps specified point " + std::to_string(i) +
                  " (station " + std::to_string(c.STA[i - 1]) +
                  "): a point with a slope needs the stations on either side of it to itself,"
                  " and no two points may share a station");
    }
    prev_last = last;
  }
}

SolveCounts BCSOLVE(Store& store) {
  const ControlTables& c = store.control;
  StationArrays& st = store.stations;
  const int ninc = c.NINC;
  const double h = c.DX;
  const double h2 = h * h;
  const double h3 = h2 * h;

  st.AR[-3] = st.AR[-2] = st.BR[-3] = st.BR[-2] = st.CR[-3] = st.CR[-2] = 0.0;
  int ip = 0;  // the specified point whose rows come next
  // Natural coefficients and pivot factor of the slope row (code 3), used
  // two rows later by the summed row (code 5).
  double a3 = 0.0, b3 = 0.0, c3 = 0.0, m3 = 0.0, scale3 = 0.0;
  bool unloaded3 = true;  // the slope row's own equation carries no load

  // The recursion coefficients of the two rows above and the station values
  // on either side travel with the row, so each station's inputs are read
  // once and each row's coefficients written once.
  double ar2 = 0.0, br2 = 0.0, cr2 = 0.0;  // row j-2
  double ar1 = 0.0, br1 = 0.0, cr1 = 0.0;  // row j-1
  // Axial and rotational spring term 0.25 h (h P + R) of a station.
  auto spring = [&](int j) { return 0.25 * h * (h * st.P[j] + st.R[j]); };
  double fm = st.EI[-2], f0 = st.EI[-1];
  double gm = spring(-2), g0 = spring(-1);
  double tm = st.T[-2], t0 = st.T[-1];

  for (int j = -1; j <= ninc + 1; ++j) {
    const double fp = st.EI[j + 1];
    const double gp = spring(j + 1);
    const double tp = st.T[j + 1];
    const double ea = fm - gm;
    const double eb = -2.0 * (fm + f0);
    const double ec = fm + 4.0 * f0 + fp + h3 * st.SW[j] + gm + gp;
    const double ed = -2.0 * (f0 + fp);
    const double ee = fp - gp;
    const double ef = h3 * st.QW[j] - 0.5 * h2 * (tm - tp);

    // The size of the row's own coefficients: a pivot that elimination
    // has cancelled down to rounding noise against it means nothing holds
    // the wall in the direction this row stands for.
    const double scale =
        std::max({std::fabs(ea), std::fabs(eb), std::fabs(ec), std::fabs(ed), std::fabs(ee)});

    const double d = ea * br2 + eb;
    const double e = d * br1 + ea * cr2 + ec;
    const double rhs = d * ar1 + ea * ar2 - ef;
    const int code = st.ETYPE[j];
    double m;
    if (!is_null_pivot(e, scale)) {
      m = -1.0 / e;
    } else {
      if (!std::isfinite(scale + e + rhs + ef)) not_finite_row(std::clamp(j, 0, ninc));
      // A null pivot of a plain row is a free motion of the wall. Unloaded,
      // the motion stays at rest (the row's deflection is the one its code
      // gives); a load on it has nothing to push against.
      const bool plain = code < 2 || code > 5;
      if (plain && !is_unloaded(rhs, d * ar1, ea * ar2, ef)) {
        wall_not_held(std::clamp(j, 0, ninc));
      }
      m = plain || e == 0.0 ? 0.0 : -1.0 / e;
    }
    double cc = m * ee;
    double bb = m * (d * cr1 + ed);
    double aa = m * rhs;

    if (code != 1) {
      switch (code) {
        case 2:  // specified deflection
          aa = c.YSPEC[ip];
          bb = cc = 0.0;
          ++ip;
          break;
        case 3:  // slope row: Y(j) = Y(j+2) - 2h*slope
          a3 = aa;
          b3 = bb;
          c3 = cc;
          m3 = m;
          scale3 = scale;
          unloaded3 = is_unloaded(rhs, d * ar1, ea * ar2, ef);
          aa = -2.0 * h * c.SSPEC[ip];
          bb = 0.0;
          cc = 1.0;
          break;
        case 4:  // deflection at the middle of a slope point
          aa = c.YSPEC[ip];
          bb = cc = 0.0;
          break;
        case 5: {  // sum of the rows two stations apart, where the couple reaction cancels
          // A zero pivot at the slope row or in the summed row gives zero
          // coefficients, as a zero pivot does in a plain row.
          const double r = m3 == 0.0 ? 0.0 : m / m3;
          const double t = r * (c3 - 1.0 + br1 * b3);
          // The summed row's own pivot is this row's times 1 - t; null, the
          // two rows leave a free motion, at rest when neither is loaded.
          const bool null_sum = is_null_pivot(m3 == 0.0 ? e : e * (1.0 - t), scale + scale3);
          if (null_sum && !(unloaded3 && is_unloaded(rhs, d * ar1, ea * ar2, ef))) {
            wall_not_held(std::clamp(j, 0, ninc));
          }
          const double g = null_sum || t == 1.0 ? 0.0 : 1.0 / (1.0 - t);
          cc = g * cc;
          bb = g * (bb + r * cr1 * b3);
          aa = g * (aa + r * (2.0 * h * c.SSPEC[ip] + a3 + ar1 * b3));
          ++ip;
          break;
        }
        default:  // any other code is a plain row
          break;
      }
    }
    st.AR[j] = aa;
    st.BR[j] = bb;
    st.CR[j] = cc;
    ar2 = ar1;
    br2 = br1;
    cr2 = cr1;
    ar1 = aa;
    br1 = bb;
    cr1 = cc;
    fm = f0;
    f0 = fp;
    gm = g0;
    g0 = gp;
    tm = t0;
    t0 = tp;
  }

  // Backward substitution with the two deflections below in hand; the
  // closure counts are taken over stations 0..NINC as each new deflection
  // replaces the old one, so the fictitious stations at either end are
  // solved outside that loop.
  SolveCounts counts;
  st.Y[ninc + 2] = st.Y[ninc + 3] = 0.0;
  const double tol = c.TOLDEF;
  const double defmax = c.DEFMAX;
  double y2 = 0.0;                                                              // Y(j+2)
  double y1 = st.AR[ninc + 1] + st.BR[ninc + 1] * 0.0 + st.CR[ninc + 1] * 0.0;  // Y(j+1)
  st.Y[ninc + 1] = y1;
  int notclosed = 0, exceeded = 0;
  double maxchange = 0.0;
  for (int j = ninc; j >= 0; --j) {
    const double y = st.AR[j] + st.BR[j] * y1 + st.CR[j] * y2;
    const double change = std::fabs(y - st.Y[j]);
    // A deflection that is not a finite number never closes, nor is shown.
    if (!(change <= kLargest)) not_finite_row(j);
    notclosed += change > tol;
    maxchange = change > maxchange ? change : maxchange;
    exceeded += std::fabs(y) > defmax;
    st.Y[j] = y;
    y2 = y1;
    y1 = y;
  }
  st.Y[-1] = st.AR[-1] + st.BR[-1] * y1 + st.CR[-1] * y2;
  counts.notclosed = notclosed;
  counts.maxchange = maxchange;
  counts.exceeded = exceeded;
  return counts;
}

void BCDERIV(Store& store) {
  const ControlTables& c = store.control;
  StationArrays& st = store.stations;
  ResultTables& res = store.results;
  const int ninc = c.NINC;
  const double h = c.DX;
  const double h2 = h * h;

  st.Y[-2] = 2.0 * st.Y[-1] - st.Y[0];
  st.Y[ninc + 2] = 2.0 * st.Y[ninc + 1] - st.Y[ninc];

  // Moments one station beyond each end, where EI is 0.
  res.XMOM[-2] = 0.0;
  for (int j = -1; j <= ninc + 2; ++j) {
    res.XMOM[j] = st.EI[j] * (st.Y[j - 1] - 2.0 * st.Y[j] + st.Y[j + 1]) / h2;
  }
  for (int j = -1; j <= ninc + 1; ++j) {
    res.SLOPE[j] = (st.Y[j + 1] - st.Y[j - 1]) / (2.0 * h);
    res.SHEAR[j] = j >= 1 ? (res.XMOM[j + 1] - res.XMOM[j - 1]) / (2.0 * h)
                          : (res.XMOM[j + 1] - res.XMOM[j]) / h;
    res.NETF[j] = (res.XMOM[j - 1] - 2.0 * res.XMOM[j] + res.XMOM[j + 1]) / h;
  }

  // A couple applied at station s shows as a jump of the shear at s and as
  // a pair of opposite forces on the stations beside it.
  const RowTables& rows = store.rows;
  const int nrow = std::min(rows.NROW, kMaxLoadRows);
  for (int k = 0; k < nrow; ++k) {
    const int s = rows.MSTA[k];
    const double tau = rows.MVAL[k];
    // A couple farther than one station off the wall touches no result (and
    // s +- 1 of a station near the int limits would overflow).
    if (s < -2 || s > ninc + 2) continue;
    if (s + 1 >= -1 && s + 1 <= ninc + 1) {  // station j = s+1
      res.NETF[s + 1] += tau;
      res.SHEAR[s + 1] -= 0.5 * tau;
    }
    if (s - 1 >= -1 && s - 1 <= ninc + 1) {  // station j = s-1
      res.NETF[s - 1] -= tau;
      res.SHEAR[s - 1] -= 0.5 * tau;
    }
    if (s >= -1 && s <= ninc + 1) {
      res.SHEAR[s] -= tau;
      if (s == 0) res.SHEAR[0] = st.Q[0];
    }
  }

  for (int j = 0; j <= ninc + 1; ++j) {
    if (!std::isfinite(res.XMOM[j] + res.SLOPE[j] + res.SHEAR[j] + res.NETF[j] +
                       st.SOIL_REACT[j])) {
      input_error("the results of the wall at station " + std::to_string(j) +
                  " are not finite numbers: a load, a stiffness, a support or a p-y curve of this "
                  "problem is beyond what the engine can compute");
    }
    res.DEPTH[j] = j * h;
    res.DEFL[j] = st.Y[j];
    res.EIR[j] = st.EI[j];
    res.SOILR[j] = st.SOIL_REACT[j];
  }
}

}  // namespace korven
