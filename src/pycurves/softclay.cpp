// SOFTCL: p-y curves of soft clay (and of any layer of an unknown type).
#include <algorithm>
#include <cmath>

#include "engine/constants.h"
#include "engine/run_end.h"
#include "engine/store.h"
#include "pycurves/pygen_work.h"

namespace korven {
namespace {

// Deflection below which a point lies on the initial line. Es below is the secant of the cube-root
// parabola at this deflection, so the line and the parabola meet there.
constexpr double kToly = 1.0e-14;
constexpr double kTwoThirds = double(0.6666667f);
constexpr double kThird = double(0.33333334f);
// Share of pu that the cyclic curve keeps. At y = 3*y50 the parabola gives 0.5*pu*3^(1/3) ≈
// 0.72*pu, so the cyclic branch starts without a jump.
constexpr double kCyclic = double(0.72f);

// Fractions of 8*y50 at the 17 points, as single-precision constants.
constexpr float kM[kCurvePoints] = {0.0f,  0.00025f, 0.0025f, 0.0075f, 0.02f, 0.04f,
                                    0.06f, 0.1f,     0.15f,   0.225f,  0.3f,  0.4f,
                                    0.5f,  0.65f,    0.8f,    1.0f,    1.2f};

// An RWAP value below kContinuous treats the wall as continuous rather than as separate piles.
bool continuous_wall(const Store& store) { return store.soil.RWAP < kContinuous; }

// The depth is printed divided by 12 when IUNIT is 1; the other values are printed as given.
void write_block(Store& store, bool exc, double x, double b, double c, double gam, double e50) {
  OutFile& f = store.run.report;
  const UnitLabels& u = store.control.labels;
  f.print(exc ? "/,/,9X,'AT THE EXCAVATION SIDE'" : "/,/,9X,'AT THE BACKFILL SIDE'");
  f.print("/,9X,'DEPTH BELOW GS',7X,'DIAM',8X,'C',7X,'GAMMA AVG',6X,'E50'");
  f.print("15X,A2,13X,A2,5X,A3,A1,A2,A2,A1,2X,A3,A1,A2,A2,A1",
          {u.UDEPL, u.ULEN2, u.UFOR3, u.USLASH, u.ULEN2, u.UPOW, u.UTWO, u.UFOR3, u.USLASH, u.ULEN2,
           u.UPOW, u.UTHREE});
  f.print("8X,F10.2,6X,F10.3,1X,1P,E11.4,1X,1P,E11.4,1X,1P,E12.4",
          {store.control.IUNIT == 1 ? x / 12.0 : x, b, c, gam, e50});
  f.print("/,37X,'Y,',A2,13X,'P,',A3,A1,A2", {u.ULEN2, u.UFOR3, u.USLASH, u.ULEN2});
}

}  // namespace

// e50 falls as c rises in four classes per unit system. For example, IUNIT 1 with c = 5 gives
// 0.01. Any other unit, or a c past the last bound, takes 0.004.
double default_e50(int iunit, double c) {
  if (iunit == 1) {
    if (c < double(3.4722223f)) return double(0.02f);
    if (c < double(6.9444447f)) return double(0.01f);
    if (c < double(27.777779f)) return double(0.005f);
    return double(0.004f);
  }
  if (iunit == 2) {
    if (c < double(23.94013f)) return double(0.02f);
    if (c < double(47.88026f)) return double(0.01f);
    if (c < double(191.52104f)) return double(0.005f);
  }
  return double(0.004f);
}

// Builds the 17 points at fixed multiples of y50. It also returns pu, y50, Es, xr and v.
SoftClaySide soft_clay_side(Store& store, bool exc, double x, double z, double c, double gam,
                            double e50) {
  const SoilTables& s = store.soil;
  const double b = s.WP;
  const double theta = s.BETAE / kDegree;
  const bool sloped = exc && theta > 1.0e-20;
  // Slope reduction of the excavation side: at 45 degrees f = 1/(1+1) = 0.5.
  const double f = sloped ? 1.0 / (1.0 + std::tan(theta)) : 1.0;
  SoftClaySide r;
  // A cohesionless layer gets np = 0 and so pu = 0. This also avoids dividing by c. For example,
  // gam*z/c = 2 and z/b = 2 give np = 6 and pu = 6*c*b; np above 9 is capped at 9.
  double np = c > 0.0 ? 3.0 + gam * z / c + 0.5 * z / b : 0.0;
  np *= f;
  r.pu = np > 9.0 ? 9.0 * c * b : np * c * b;
  const bool continuous = continuous_wall(store);
  double width = b;
  if (continuous) {
    // A continuous wall replaces pu with the side's stress plus 2c over width b. The backfill side
    // skips the slope factor. y50 is then scaled by one foot instead of b.
    r.pu = exc ? (SIGEXC(store, x) + 2.0 * c) * b * f : (SIGBAK(store, x) + 2.0 * c) * b;
    width = one_foot(store.control.IUNIT);
  }
  r.y50 = 2.5 * e50 * width;
  r.Es = 0.5 * r.pu * std::pow(r.y50 / kToly, kTwoThirds) / r.y50;
  // Depth where 3 + gam*z/c + 0.5*z/b reaches 9, solved for z.
  r.xr = 6.0 * c * b / (0.5 * c + gam * b);
  // A clay without strength and weight has no transition depth: take b.
  if (!(r.xr >= 1.0e-6)) r.xr = b;
  const bool cyclic = s.KCYC == 0;
  // Cyclic residual: 0.72*pu at or below xr, and scaled by z/xr above it. For example, z = xr/2
  // gives 0.36*pu.
  const double floor = z < r.xr ? kCyclic * r.pu * z / r.xr : kCyclic * r.pu;
  // v is the value summed into PUSUM along the layer.
  r.v = cyclic ? floor : r.pu;
  SideCurve& cv = r.curve;
  cv.modulus = r.Es;
  for (int k = 0; k < kCurvePoints; ++k) {
    const double y = 8.0 * r.y50 * static_cast<double>(kM[k]);
    double p = 0.0;
    if (y < kToly) {
      p = r.Es * y;
      // Only points after the first are flagged when they fall below kToly.
      cv.small[k] = k >= 1;
    } else if (y <= 3.0 * r.y50 || (!cyclic && y <= 8.0 * r.y50)) {
      p = 0.5 * r.pu * std::pow(y / r.y50, kThird);
    } else if (!cyclic) {
      // Static curves reach pu at 8*y50, where 0.5*(8)^(1/3) = 1, so the plateau joins smoothly.
      p = r.pu;
    } else if (z < r.xr && y <= 15.0 * r.y50) {
      const double top = kCyclic * r.pu;
      p = top + (floor - top) * (y - 3.0 * r.y50) / (12.0 * r.y50);
    } else {
      p = floor;
    }
    cv.y[k] = y;
    cv.p[k] = p;
  }
  return r;
}

// Depth in this layer whose integrated ultimate resistance equals S from the layers above. F is
// the integral from 0 to xr; below xr the resistance pd is constant.
double soft_clay_eqdepth(const Store& store, double c, double gam, double b, double S) {
  const bool cyclic = store.soil.KCYC == 0;
  const double den = gam * b + 0.5 * c;
  const double xr = den > 0.0 ? 6.0 * c * b / den : 0.0;
  const double pd = 9.0 * c * b * (cyclic ? kCyclic : 1.0);
  const double F = cyclic
                       ? kCyclic * (gam * b * xr * xr / 3.0 + 1.5 * c * b * xr + c * xr * xr / 6.0)
                       : 3.0 * c * b * xr + (0.5 * gam * b + 0.25 * c) * xr * xr;
  // If F already exceeds S, the depth lies above xr. The branch below solves the static integral
  // instead. S = 0 returns 0.
  if (S > F && pd > 0.0) return xr + (S - F) / pd;
  // Positive root of a z^2 + q z = S, in the form that holds for a = 0.
  const double a = 0.5 * gam * b + 0.25 * c;
  const double q = 3.0 * c * b;
  const double den2 = q + std::sqrt(std::max(q * q + 4.0 * a * S, 0.0));
  return den2 > 0.0 ? 2.0 * S / den2 : 0.0;
}

// For each curve depth, builds the excavation side then the backfill side. ZEQ is set once, at the
// first depth of a layer below the top. PUSUM gains a trapezoid of v between successive depths on
// the excavation side.
void SOFTCL(Store& store, PyLayers& L, OutFile& file, int n, int first, int last) {
  const SoilTables& s = store.soil;
  const double hf = s.HF;
  const double b = s.WP;
  double vprev = 0.0;
  for (int j = first; j <= last; ++j) {
    const double D = L.DPY[j];
    const double c = strength_at(store, L, Strength::C, D);
    double e50 = strength_at(store, L, Strength::E50, D);
    if (!(e50 > 0.0)) e50 = default_e50(store.control.IUNIT, c);
    for (const bool exc : {true, false}) {
      const double x = side_depth(store.soil, D, exc);
      const double gam = exc ? GAMEXC(store, x) : GAMBAK(store, x);
      if (n > 0 && j == first && exc) {
        const double S = resistance_above(L, n);
        L.ZEQ[n] = soft_clay_eqdepth(store, c, gam, b, S);
      }
      const double z = resistance_depth(L, n, x);
      if (exc) file.print_free({D + hf, 34});
      const SoftClaySide r = soft_clay_side(store, exc, x, z, c, gam, e50);
      write_block(store, exc, x, b, c, gam, e50);
      write_side_points(store, file, r.curve, D + hf, kPointLine1PE);
      if (exc) {
        if (j > first) L.PUSUM[n] += 0.5 * (vprev + r.v) * (D - L.DPY[j - 1]);
        vprev = r.v;
      }
    }
  }
}

}  // namespace korven
