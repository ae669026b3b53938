// SAND: p-y curves of sand, the four-segment curve (straight line, parabola,
// straight line, plateau) with a wedge or flow-around ultimate resistance.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/constants.h"
#include "engine/run_end.h"
#include "engine/store.h"
#include "pycurves/pygen_work.h"

namespace korven {
namespace {

// Coefficient K0 in every wedge and flow term of sand_ultimate and sand_depth_terms.
constexpr double kK0 = double(0.4f);
// A given KPY below this counts as absent, and sand_kpy derives one from phi and the unit weight.
constexpr double kTinyKpy = double(1e-14f);
// The 17th deflection is 1.2 times yu, so the last point always lies on the plateau pa.
constexpr double kLastPoint = double(1.2f);
// Below zc, sand_eqdepth takes A as this constant, the value the A tables end on.
constexpr double kDeepA = double(0.88f);
constexpr double kEnToSi = double(271.44714f);  // lb/in3 to kN/m3

// Factor tables at x/b' = 0, 0.5, 1, 1.5, 2, 2.5, 3, 4, 5, 6.
constexpr int kTablePoints = 10;
constexpr float kTableX[kTablePoints] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f,
                                         2.5f, 3.0f, 4.0f, 5.0f, 6.0f};
// The static tables are used whenever KCYC is not 0, the cyclic ones when it is 0.
constexpr float kStaticA[kTablePoints] = {2.83f, 2.48f, 2.11f, 1.76f, 1.48f,
                                          1.23f, 1.06f, 0.90f, 0.88f, 0.88f};
constexpr float kStaticB[kTablePoints] = {2.14f, 1.83f, 1.54f, 1.27f, 1.05f,
                                          0.86f, 0.71f, 0.53f, 0.50f, 0.50f};
constexpr float kCyclicA[kTablePoints] = {0.75f, 0.93f, 1.07f, 1.11f, 1.03f,
                                          0.98f, 0.94f, 0.90f, 0.88f, 0.88f};
constexpr float kCyclicB[kTablePoints] = {0.53f, 0.72f, 0.83f, 0.86f, 0.82f,
                                          0.77f, 0.70f, 0.55f, 0.55f, 0.55f};

// Linear in the table, the last segment extended below; a depth above the
// surface of the side takes the surface value.
double table_at(const float* v, double r) {
  // Zero, negative or NaN ratios all take the surface entry.
  if (!(r > 0.0)) return v[0];
  // The search stops at the last segment, so r beyond 6 extends the 5–6 segment; since those two
  // entries are equal in every table, the value stays constant there. Example: r = 1.25 gives i =
  // 3 and static A = 2.11 + (1.76 - 2.11) * 0.5 = 1.935.
  int i = 1;
  while (i < kTablePoints - 1 && r > kTableX[i]) ++i;
  const double x0 = kTableX[i - 1], x1 = kTableX[i];
  return v[i - 1] + (static_cast<double>(v[i]) - v[i - 1]) * (r - x0) / (x1 - x0);
}

// This choice switches the ultimate resistance in sand_side, the table width and the layout of the
// report heading.
bool continuous_wall(const Store& store) { return store.soil.RWAP < kContinuous; }

void write_block(Store& store, bool exc, double x, const SandSide& r, double phi, double gam,
                 double k) {
  OutFile& f = store.run.report;
  const UnitLabels& u = store.control.labels;
  const bool cont = continuous_wall(store);
  f.print(exc ? "/,/,9X,'AT THE EXCAVATION SIDE'" : "/,/,9X,'AT THE BACKFILL SIDE'");
  // A continuous wall prints one ultimate resistance column, PC; any other wall prints both PCT
  // and PCD.
  f.print(cont ? "/,/,11X,'DEPTH BELOW GS',2X,'DIAM',3X,'PHI',2X,'GAMMA AVG',4X,'KPY',4X,4X,'A',"
                 "5X,'B',5X,'PC '"
               : "/,/,11X,'DEPTH BELOW GS',2X,'DIAM',3X,'PHI',2X,'GAMMA AVG',4X,'KPY',4X,4X,'A',"
                 "5X,'B',5X,'PCT',6X,'PCD'");
  std::vector<Value> items = {u.UDEPL, u.ULEN2,  u.UFOR3, u.USLASH, u.ULEN2,
                              u.UPOW,  u.UTHREE, u.UFOR3, u.USLASH, u.ULEN2,
                              u.UPOW,  u.UTHREE, u.UFOR3, u.USLASH, u.ULEN2};
  // The two-column variant prints the force-per-length label twice.
  if (!cont) items.insert(items.end(), {u.UFOR3, u.USLASH, u.ULEN2});
  f.print(cont ? "17X,A2,9X,A2,9X,A3,A1,A2,A2,A1,1X,A3,A1,A2,A2,A1,15X,A2,A2,A2"
               : "17X,A2,9X,A2,9X,A3,A1,A2,A2,A1,1X,A3,A1,A2,A2,A1,15X,A2,A2,A2,3X,A2,A2,A2",
          items);
  // With IUNIT 1, the depth is printed divided by 12.
  const double shown = store.control.IUNIT == 1 ? x / 12.0 : x;
  // The angle is held in radians and printed in degrees.
  const double deg = phi * 180.0 / kPiSingle;
  if (cont) {
    f.print("10X,F10.2,4X,2F7.2,1X,1P,E9.2,1X,1P,E9.2,2X,0P,F5.2,1X,F5.2,1P,E9.2",
            {shown, store.soil.WP, deg, gam, k, r.A, r.B, r.pu});
  } else {
    f.print("10X,F10.2,4X,2F7.2,1X,1P,E9.2,1X,1P,E9.2,2X,0P,F5.2,1X,F5.2,1P,2E9.2",
            {shown, store.soil.WP, deg, gam, k, r.A, r.B, r.pst, r.psd});
  }
  f.print("/,/,38X,'Y',19X,'P'");
  f.print("38X,A2,15X,A3,A1,A2", {u.ULEN2, u.UFOR3, u.USLASH, u.ULEN2});
}

}  // namespace

// The A/B tables and the deflections yu and ym are scaled by this width: the wall width WP for a
// non-continuous wall, or one_foot of the unit system for a continuous one.
double sand_table_width(const Store& store) {
  if (!continuous_wall(store)) return store.soil.WP;
  return one_foot(store.control.IUNIT);
}

// Example: phi of 30 degrees gives beta of 60 degrees, ka = 1/3 and kp = 3.
SandAngles sand_angles(double phi, double pi) {
  SandAngles a;
  a.phi = phi;
  a.alpha = phi / 2.0;
  a.beta = pi / 4.0 + phi / 2.0;
  const double ta = std::tan(pi / 4.0 - phi / 2.0);
  a.ka = ta * ta;
  const double tb = std::tan(a.beta);
  a.kp = tb * tb;
  return a;
}

// The caller passes the ka of the wedge's active term separately. psd always uses a.ka.
SandUltimate sand_ultimate(const SandAngles& a, double gam, double z, double b, double ka,
                           double theta) {
  const double phi = a.phi;
  const double tphi = std::tan(phi), ta = std::tan(a.alpha), tb = std::tan(a.beta);
  const double tbp = std::tan(a.beta - phi), sb = std::sin(a.beta), ca = std::cos(a.alpha);
  SandUltimate r;
  // With theta > 0 the wedge terms are scaled by c1 and c2 from t = tan(theta)*tan(beta). At t =
  // 0, c1 = 1, dt = 0 and c2 = 1, so both branches agree.
  if (theta > 0.0) {
    const double t = std::tan(theta) * tb;
    const double c1 = 1.0 / (1.0 + t);
    const double dt = t / (1.0 + t);
    const double c2 = 4.0 * dt * dt * dt - 3.0 * dt * dt + 1.0;
    r.pst = gam * z *
            (c2 * kK0 * z * tphi * sb / (tbp * ca) + (tb / tbp) * (b + z * tb * ta * c1) * c1 +
             c2 * kK0 * z * tb * (tphi * sb - ta) - ka * b);
  } else {
    r.pst = gam * z *
            (kK0 * z * tphi * sb / (tbp * ca) + (tb / tbp) * (b + z * tb * ta) +
             kK0 * z * tb * (tphi * sb - ta) - ka * b);
  }
  // tb4*tb4 is tan(beta) to the 8th power in the flow-around term.
  const double tb4 = std::pow(tb, 4.0);
  r.psd = (a.ka * (tb4 * tb4 - 1.0) + kK0 * tphi * tb4) * b * gam * z;
  return r;
}

// Ratios below 0 are clamped so the root exists. A ratio of 1 or more leaves s <= 0 and no
// coefficient. Example: phi 30, d 15, theta 0 degrees gives ratio 0.366, s = 0.395 and about 4.98.
double coulomb_passive(double phi, double d, double cos_d, double theta, const std::string& what) {
  const double ratio =
      std::max(std::sin(phi + d) * std::sin(phi - theta), 0.0) / (cos_d * std::cos(theta));
  if (!(ratio < 1.0)) {
    char deg[32];
    std::snprintf(deg, sizeof deg, "%.2f", phi * 180.0 / kPiSingle);
    input_error(what +
                " p-y curves of a continuous wall: no passive earth pressure "
                "coefficient for a friction angle of " +
                deg + " degrees with " +
                (d == phi / 2.0 ? "a wall friction of half of it" : "its wall friction"));
  }
  const double s = 1.0 - std::sqrt(ratio);
  const double c = std::cos(phi);
  return c * c / (cos_d * s * s);
}

// The wedge resistance at depth z is gam*b*z*(c1 + c2*z/b) and the flow resistance is cd*gam*b*z.
// zc is the depth where these two are equal.
SandDepthTerms sand_depth_terms(const SandAngles& a, double b) {
  const double tphi = std::tan(a.phi), ta = std::tan(a.alpha), tb = std::tan(a.beta);
  SandDepthTerms t;
  t.c2 = tb * (a.kp * ta + kK0 * (std::sin(a.beta) * (1.0 + 1.0 / std::cos(a.alpha)) * tphi - ta));
  t.c1 = a.kp - a.ka;
  t.cd = a.kp * a.kp * (a.kp + kK0 * tphi) - a.ka;
  t.zc = (t.cd - t.c1) * b / t.c2;
  return t;
}

// A KCYC of 0 selects the cyclic tables; every other value selects the static ones.
SandFactors sand_factors(int kcyc, double r) {
  const bool cyclic = kcyc == 0;
  return {table_at(cyclic ? kCyclicA : kStaticA, r), table_at(cyclic ? kCyclicB : kStaticB, r)};
}

// k is returned unchanged unless it is below kTinyKpy and IUNIT is 1 or 2. In that case k is taken
// from phi in degrees: one constant above 45 degrees, otherwise a polynomial. A unit weight at or
// below the unit system's threshold picks the submerged set. The IUNIT 2 result is scaled by
// kEnToSi.
double sand_kpy(int iunit, double phi, double gam, double k) {
  if (!(k < kTinyKpy) || (iunit != 1 && iunit != 2)) return k;
  const double d = phi * 180.0 / kPiSingle;
  const bool submerged = iunit == 1 ? gam <= double(0.045f) : gam <= double(12.225f);
  if (d > 45.0) {
    if (iunit == 2) return submerged ? double(62097.758f) : double(107143.71f);
    return submerged ? double(228.76556f) : double(394.71298f);
  }
  double kd = 0.0;
  if (d < double(27.6423f)) {
    kd = (submerged ? double(10.206726f) : double(10.206787f)) * d / double(27.6423f);
  } else if (submerged) {
    kd =
        ((double(0.0166f) * d - double(1.55262f)) * d + double(58.42955f)) * d - double(769.18353f);
  } else {
    kd = (double(0.4168f) * d - double(8.1254f)) * d - double(83.664f);
  }
  return iunit == 2 ? kd * kEnToSi : kd;
}

SandSide sand_side(Store& store, bool exc, double x, double z, double phi, double gam, double k) {
  const SoilTables& s = store.soil;
  const double b = s.WP;
  const SandAngles a = sand_angles(phi, kPiSingle);
  const double theta = std::fabs(s.BETAE) / kDegree;
  // The slope angle BETAE enters only the excavation side's wedge and Coulomb coefficient.
  const bool sloped = exc && theta > 1.0e-15;
  SandSide r;
  const SandUltimate u = sand_ultimate(a, gam, z, b, a.ka, sloped ? theta : 0.0);
  r.pst = u.pst;
  r.psd = u.psd;
  r.pu = std::min(r.pst, r.psd);
  // A continuous wall replaces the smaller of the wedge and flow values with b times a Coulomb
  // passive coefficient, using wall friction phi/2, times the side's vertical stress.
  if (continuous_wall(store)) {
    const double sig = exc ? SIGEXC(store, x) : SIGBAK(store, x);
    r.pu = b * coulomb_passive(phi, phi / 2.0, std::cos(phi / 2.0), sloped ? theta : 0.0, "sand") *
           sig;
  }
  const double w = sand_table_width(store);
  // The factors are looked up at the side depth x, not at z.
  const SandFactors f = sand_factors(s.KCYC, x / w);
  r.A = f.A;
  r.B = f.B;
  r.pa = r.A * r.pu;
  r.pm = r.B * r.pu;
  // Example: w = 12 gives yu = 0.45 and ym = 0.2.
  r.yu = 3.0 * w / 80.0;
  r.ym = w / 60.0;
  const double kz = k * z;
  SideCurve& cv = r.curve;
  // No depth, stiffness or strength: the curve carries no resistance (the
  // line k*z*y caps every point), spaced over the usual deflections.
  if (!(z > 0.0) || !(kz > 0.0) || !(r.pa > 0.0)) {
    r.pa = std::max(r.pa, 0.0);
    r.pm = std::max(r.pm, 0.0);
    r.yk = 2.0 * w;
  } else {
    // The parabola p = C*y^(1/nn) passes through (ym, pm) with slope m there; yk is where the
    // initial line kz*y meets it.
    r.m = (r.pa - r.pm) / (r.yu - r.ym);
    r.nn = r.pm / (r.m * r.ym);
    r.C = r.pm / std::pow(r.ym, 1.0 / r.nn);
    r.yk = std::pow(r.C / kz, r.nn / (r.nn - 1.0));
    // A yk beyond yu means the initial line reaches pa before yu. Then yu moves to pa/kz, ym
    // shrinks in proportion and yk becomes ym/10.
    if (r.yk > r.yu) {
      const double yu = r.pa / kz;
      r.ym = r.ym * yu / r.yu;
      r.yu = yu;
      r.yk = r.ym / 10.0;
    }
    r.live = true;
  }
  // This capped yk only spaces the points; the segment choice below still uses r.yk.
  const double yk = r.yk > r.ym / 5.0 ? r.ym / 10.0 : r.yk;
  const double step = (r.ym - yk) / 10.0;
  // The points are 0, yk/2 and yk, then nine equal steps toward ym, then ym, two thirds toward yu,
  // yu and 1.2*yu.
  double y[kCurvePoints] = {0.0, 0.5 * yk, yk};
  for (int i = 1; i <= 9; ++i) y[2 + i] = yk + i * step;
  y[12] = r.ym;
  y[13] = (r.yu + 2.0 * r.ym) / 3.0;
  y[14] = (2.0 * r.yu + r.ym) / 3.0;
  y[15] = r.yu;
  y[16] = kLastPoint * r.yu;
  for (int i = 0; i < kCurvePoints; ++i) {
    double p = 0.0;
    if (r.live) {
      if (y[i] >= r.yu) {
        p = r.pa;
      } else if (y[i] >= r.ym) {
        p = r.pm + r.m * (y[i] - r.ym);
      } else if (y[i] <= r.yk) {
        p = kz * y[i];
      } else {
        p = r.C * std::pow(y[i], 1.0 / r.nn);
      }
      // No point may lie above the initial line kz*y.
      p = std::min(p, kz * y[i]);
    }
    cv.y[i] = y[i];
    cv.p[i] = p;
  }
  return r;
}

// Finds the depth in this layer whose integrated wedge resistance equals S. The walk takes 100
// steps down to zc, then extends at the constant deep rate.
double sand_eqdepth(const Store& store, double phi, double gam, double b, double x, double S) {
  const SandDepthTerms t = sand_depth_terms(sand_angles(phi, kPiSingle), b);
  const double c1 = t.c1, c2 = t.c2, cd = t.cd, zc = t.zc;
  // A layer without friction has no resistance to match: no depth either.
  if (!(zc > 0.0) || !std::isfinite(zc)) return 0.0;
  const double step = zc / 100.0;
  const double w = sand_table_width(store);
  double F = 0.0;
  for (int i = 1; i <= 100; ++i) {
    const double zi = i * step;
    const double Fp = F;
    F += gam * b * b * (c1 * zi / b + c2 * (zi / b) * (zi / b)) * step *
         sand_factors(store.soil.KCYC, zi / w).A;
    // Interpolates inside the step where F passes S. Example: Fp = 10, F = 14 and S = 12 give zi
    // minus half a step.
    if (S < F) return zi - step * (F - S) / (F - Fp);
  }
  const double deep = kDeepA * cd * gam * b * x;
  // A weightless layer resists nothing below zc either.
  if (!(deep > 0.0)) return zc;
  return zc + (S - F) / deep;
}

void SAND(Store& store, PyLayers& L, OutFile& file, int n, int first, int last) {
  const SoilTables& s = store.soil;
  const double hf = s.HF;
  const double b = s.WP;
  double paprev = 0.0;
  for (int j = first; j <= last; ++j) {
    const double D = L.DPY[j];
    const double phi = strength_at(store, L, Strength::PHI, D);
    // Past a right angle the wedge has no geometry.
    if (!(phi < kPiSingle / 2.0)) {
      input_error("p-y layer " + std::to_string(n + 1) +
                  " (sand): the friction angle must be below 90 degrees");
    }
    double k = strength_at(store, L, Strength::KPY, D);
    for (const bool exc : {true, false}) {
      const double x = side_depth(store.soil, D, exc);
      const double gam = exc ? GAMEXC(store, x) : GAMBAK(store, x);
      // k is replaced on the excavation side, and the backfill side of the same depth reuses that
      // value.
      if (exc) k = sand_kpy(store.control.IUNIT, phi, gam, k);
      // The equivalent depth is set once per layer below the first, at its first depth, before any
      // curve of the layer is built.
      if (n > 0 && j == first && exc) {
        const double S = resistance_above(L, n);
        L.ZEQ[n] = sand_eqdepth(store, phi, gam, b, x, S);
      }
      const double z = resistance_depth(L, n, x);
      const SandSide r = sand_side(store, exc, x, z, phi, gam, k);
      write_block(store, exc, x, r, phi, gam, k);
      // The depth line is written once per depth, ahead of the excavation side's points.
      if (exc) file.print_free({D + hf, 34});
      write_side_points(store, file, r.curve, D + hf, kPointLine1PE);
      if (exc) {
        // PUSUM adds pa by the trapezoid rule between curve depths, then the last pa over the rest
        // of the layer. Example: pa values of 2 and 4 at depths 1 and 3 add 6.
        if (j > first) L.PUSUM[n] += 0.5 * (paprev + r.pa) * (D - L.DPY[j - 1]);
        if (j == last) L.PUSUM[n] += r.pa * (L.ZB[n] - D);
        paprev = r.pa;
      }
    }
  }
}

}  // namespace korven
