// STIFFW and STIFFD: p-y curves of stiff clay with and without free water.
#include <algorithm>
#include <cmath>

#include "engine/constants.h"
#include "engine/run_end.h"
#include "engine/store.h"
#include "pycurves/pygen_work.h"

namespace korven {
namespace {

// Curves this close to the layer top take c at D rather than a mean.
constexpr double kTopBand = 1.0e-5;  // curve this close to the layer top: c there

// Single-precision constants of the curve shapes.
constexpr double kWedge = double(2.83f);
constexpr double k055 = double(0.055f);
constexpr double k125 = 1.25;
constexpr double k0625 = 0.0625;
constexpr double k411 = double(0.411f);
constexpr double k1225 = double(1.225f);
constexpr double k075 = 0.75;
constexpr double k41 = double(4.1f);
constexpr double k045 = double(0.45f);
constexpr double k06 = double(0.6f);
constexpr double k18 = double(1.8f);
constexpr double k936 = double(0.936f);
constexpr double k085 = double(0.085f);
constexpr double k102 = double(0.102f);
constexpr double k418 = double(0.418f);

// Factor tables As and Ac against x/b, both flat past their last point.
constexpr double kAs[6] = {double(0.223f), double(0.46f), double(0.55f),
                           double(0.59f),  double(0.6f),  double(0.6f)};
// kAs reaches 0.6 at x/b = 4 and kAc reaches 0.3 at x/b = 2. Both are sampled at whole steps of
// x/b.
constexpr double kAc[4] = {double(0.2f), double(0.29f), double(0.3f), double(0.3f)};

// Multiples of As*y50 (static) and of yp (cyclic) at the 17 points.
constexpr float kStatic[kCurvePoints] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f,
                                         4.5f, 5.0f, 5.5f, 6.0f, 10.f, 14.f, 18.f, 150.f};
// The static table ends at 150*As*y50 and the cyclic table at 20*yp. Both last points lie deep on
// the residual branch.
constexpr float kCycl[kCurvePoints] = {0.0f,  0.05f, 0.1f,  0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f,
                                       0.45f, 0.5f,  0.55f, 0.6f,  1.0f, 1.4f,  1.8f, 20.f};

template <int N>
double factor_at(const double (&t)[N], double r) {
  // Depths above the surface of the side (not reached by the frame) take the
  // surface value, which keeps the square roots of the curve real.
  if (!(r > 0.0)) return t[0];
  // Both tables are flat past their last point: a depth far below it (or a
  // ratio too large for an int) takes the last value.
  if (r >= N - 1) return t[N - 1];
  const int i = static_cast<int>(r);
  return t[i] + (t[i + 1] - t[i]) * (r - i);
}

// Multiples of 16*y50 at points 2 to 14 of stiff clay without free water.
constexpr float kDry[13] = {0.00001f, 0.00005f, 0.0001f, 0.0005f, 0.001f, 0.005f, 0.01f,
                            0.025f,   0.05f,    0.075f,  0.1f,    0.25f,  0.5f};
// Growth of the cyclic end deflection: yc = 1.25*y50*(16 + 9.6*log10 N).
constexpr double k96 = double(9.6f);

// The points of one side with five decimals in the report.
void write_fine_points(Store& store, OutFile& file, const SideCurve& c, double X) {
  OutFile& f = store.run.report;
  const double pf = PFACT(store, X);
  const double yf = YFACT(store, X);
  // The points are checked with the same multipliers before they are printed.
  check_side_points(store, c, pf, yf, X);
  for (int k = 0; k < kCurvePoints; ++k) f.print("1X,20X,2F20.5", {c.y[k] * yf, c.p[k] * pf});
  f.print("/,21X,' P-Multiplier = ',1P,E10.3,' Y-Multiplier = ',1P,E10.3", {pf, yf});
  // After the five-decimal report, the scaled points go to the curve file.
  write_point_lines(file, c, pf, yf, kPointLine1PE);
}

}  // namespace

double stiff_clay_as(double r) { return factor_at(kAs, r); }
double stiff_clay_ac(double r) { return factor_at(kAc, r); }

// Four strength classes choose e50 and kpy. For example, IUNIT 1 with c = 10 gives class 1: e50
// 0.007 and kpy 500. A unit other than 1 or 2 takes class 3 and the table of unit 1.
StiffClayDefaults stiff_clay_defaults(int iunit, double c) {
  int cls = 3;
  if (iunit == 1) {
    cls = c < double(6.9444447f) ? 0 : c < double(13.888889f) ? 1 : c < double(27.777779f) ? 2 : 3;
  } else if (iunit == 2) {
    cls = c < double(47.88026f) ? 0 : c < double(95.76052f) ? 1 : c < double(191.52104f) ? 2 : 3;
  }
  static constexpr double e50[4] = {double(0.011f), double(0.007f), double(0.005f), double(0.004f)};
  static constexpr double en[4] = {250.0, 500.0, 1000.0, 2000.0};
  static constexpr double si[4] = {double(67861.78f), double(135723.56f), double(271447.12f),
                                   542894.25};
  return {e50[cls], iunit == 2 ? si[cls] : en[cls]};
}

// The profile holds two entries per layer: the top at 2n and the bottom at 2n+1. c at D is
// interpolated between them, and the mean of a linear profile from the top to D is returned. For
// example, c = 100 at 0 and 200 at 10 with D = 5 give cD = 150 and a mean of 125. A layer of zero
// thickness uses its top value.
double layer_mean_strength(const PyLayers& L, int n, double D) {
  const int t = 2 * n, b = 2 * n + 1;
  const double dz = L.SDZ[b] - L.SDZ[t];
  const double cD = dz > 0.0 ? L.SDC[t] + (L.SDC[b] - L.SDC[t]) * (D - L.SDZ[t]) / dz : L.SDC[t];
  return D - L.SDZ[t] < kTopBand ? cD : 0.5 * (L.SDC[t] + cD);
}

StiffClaySide stiff_clay_wet_side(Store& store, bool exc, double x, double c, double ca, double gam,
                                  double e50, double k) {
  // A point above the side's soil surface has no soil over it: the curve of
  // the surface itself, which the zero initial modulus keeps at 0.
  x = std::max(x, 0.0);
  const SoilTables& s = store.soil;
  const double b = s.WP;
  const double theta = s.BETAE / kDegree;
  const bool sloped = exc && theta > 1.0e-20;
  const double f = sloped ? 1.0 / (1.0 + std::tan(theta)) : 1.0;
  StiffClaySide r;
  r.As = stiff_clay_as(x / b);
  r.Ac = stiff_clay_ac(x / b);
  // Wedge resistance built from the mean strength ca. The flow value 11*c*b caps it.
  double pct = (kWedge * ca + b * gam) * x + 2.0 * ca * b;
  if (sloped) pct *= f;
  r.pc = std::min(pct, 11.0 * c * b);
  double width = b;
  if (s.RWAP < kContinuous) {
    r.pc = exc ? (SIGEXC(store, x) + 2.0 * c) * b * f : (SIGBAK(store, x) + 2.0 * c) * b;
    width = one_foot(store.control.IUNIT);
  }
  // Unlike the soft and dry clays, y50 here has no factor of 2.5.
  r.y50 = e50 * width;
  // The initial modulus grows with depth and is zero at the side's surface.
  const double Es = k * x;
  const double pc = r.pc, y50 = r.y50, As = r.As, Ac = r.Ac;
  const bool cyclic = s.KCYC == 0;
  // rate is the residual plateau as a share of pc. Statically it equals the declining line at
  // 18*ya, since 0.5*sqrt(6) ≈ 1.225. Cyclically it equals 0.936*Ac - 0.102*4.1*As ≈ 0.936*Ac -
  // 0.418*As.
  r.rate = cyclic ? k936 * Ac - k418 * As : k1225 * std::sqrt(As) - k411 - k075 * As;
  const double ya = As * y50;
  // The cyclic curve is scaled by yp = 4.1*As*y50, so its points depend on the static peak
  // deflection.
  const double yp = k41 * As * y50;
  SideCurve& cv = r.curve;
  cv.modulus = Es;
  for (int i = 0; i < kCurvePoints; ++i) {
    double y = 0.0, p = 0.0;
    if (!cyclic) {
      y = static_cast<double>(kStatic[i]) * ya;
      if (y <= ya) {
        p = 0.5 * pc * std::sqrt(y / y50);
      } else if (y <= 6.0 * ya) {
        // The offset term is zero at ya, so this segment continues the parabola.
        p = 0.5 * pc * std::sqrt(y / y50) - k055 * pc * std::pow((y - ya) / ya, k125);
      } else if (y <= 18.0 * ya) {
        // This segment starts from the parabola's value at 6*ya and falls with slope
        // 0.0625*pc/y50.
        p = 0.5 * pc * std::sqrt(6.0 * As) - k411 * pc - (k0625 / y50) * pc * (y - 6.0 * ya);
      } else {
        p = pc * r.rate;
      }
    } else {
      y = static_cast<double>(kCycl[i]) * yp;
      if (y <= k06 * yp) {
        // Peak Ac*pc at 0.45*yp. At 0.6*yp the value is 1 - (1/3)^2.5 ≈ 0.936 of the peak, which
        // the next line continues.
        p = Ac * pc * (1.0 - std::pow(std::fabs((y - k045 * yp) / (k045 * yp)), 2.5));
      } else if (y <= k18 * yp) {
        p = k936 * Ac * pc - k085 * pc * (y - k06 * yp) / y50;
      } else {
        p = k936 * Ac * pc - k102 * pc * yp / y50;
      }
    }
    cv.y[i] = y;
    // Capping by Es*y makes every point zero at the surface, where Es = 0.
    cv.p[i] = std::min(p, Es * y);
  }
  return r;
}

void STIFFW(Store& store, PyLayers& L, OutFile& file, int n, int first, int last) {
  const SoilTables& s = store.soil;
  const UnitLabels& u = store.control.labels;
  OutFile& rep = store.run.report;
  const double hf = s.HF;
  const double b = s.WP;
  double sum = 0.0, cprev = 0.0, pcprev = 0.0;
  for (int j = first; j <= last; ++j) {
    const double D = L.DPY[j];
    const double c = strength_at(store, L, Strength::C, D);
    double e50 = strength_at(store, L, Strength::E50, D);
    double k = strength_at(store, L, Strength::KPY, D);
    const StiffClayDefaults def = stiff_clay_defaults(store.control.IUNIT, c);
    if (!(e50 > 0.0)) e50 = def.e50;
    if (!(k > 0.0)) k = def.kpy;
    // Running mean of c over the curves of the layer.
    if (j > first) sum += 0.5 * (cprev + c) * (D - L.DPY[j - 1]);
    cprev = c;
    const double crun = j > first ? sum / (D - L.DPY[first]) : c;
    for (const bool exc : {true, false}) {
      const double x = side_depth(store.soil, D, exc);
      const double gam = exc ? GAMEXC(store, x) : GAMBAK(store, x);
      // Only the excavation side of the first layer uses the mean of the strength profile. All
      // other sides use the running mean.
      const double ca = exc && n == 0 ? layer_mean_strength(L, n, D) : crun;
      rep.print(exc ? "/,/,9X,'AT THE EXCAVATION SIDE'" : "/,/,9X,'AT THE BACKFILL SIDE'");
      rep.print(
          "/,/,9X,'DEPTH BELOW GS',6X,'DIAM',8X,'C',9X,'CAVG',4X,'GAMMA AVG',6X,'E50',9X,"
          "'KPY'");
      rep.print(
          "15X,A2,13X,A2,5X,A3,A1,A2,A2,A1,2X,A3,A1,A2,A2,A1,2X,A3,A1,A2,A2,A1,12X,2X,A3,A1,"
          "A2,A2,A1",
          {u.UDEPL,  u.ULEN2, u.UFOR3,  u.USLASH, u.ULEN2, u.UPOW,   u.UTWO,  u.UFOR3,
           u.USLASH, u.ULEN2, u.UPOW,   u.UTWO,   u.UFOR3, u.USLASH, u.ULEN2, u.UPOW,
           u.UTHREE, u.UFOR3, u.USLASH, u.ULEN2,  u.UPOW,  u.UTHREE});
      rep.print("9X,F10.2,5X,F10.3,3(1X,1P,E10.2),1P,E12.4,1P,E12.5",
                {store.control.IUNIT == 1 ? x / 12.0 : x, b, c, ca, gam, e50, k});
      if (exc) file.print_free({D + hf, 34});
      const StiffClaySide r = stiff_clay_wet_side(store, exc, x, c, ca, gam, e50, k);
      rep.print("/,/,38X,'Y',19X,'P'");
      rep.print("38X,A2,15X,A3,A1,A2", {u.ULEN2, u.UFOR3, u.USLASH, u.ULEN2});
      write_side_points(store, file, r.curve, D + hf, kPointLine1PE);
      if (exc) {
        // Integrates the residual resistance pc*rate. It averages the two depths' pc and uses this
        // depth's rate.
        if (j > first) L.PUSUM[n] += 0.5 * (pcprev + r.pc) * r.rate * (D - L.DPY[j - 1]);
        pcprev = r.pc;
      }
    }
  }
}

double stiff_clay_dry_mean(Store& store, const PyLayers& L, int n, double D) {
  // A depth below the last profile entry is reported, then replaced with the layer's bottom depth.
  if (L.NSD > 0 && D > L.SDZ[L.NSD - 1]) {
    OutFile& f = store.run.report;
    f.print("");
    f.print("29X,'**** WARNING ****'");
    f.print("5X,'THE VALUE OF X =',E9.2,'IS BEYOND THE EXTENT OF THE'", {D});
    f.print("5X,'INPUT CURVE FOR STRENGTH'");
    // Going on with the layer's bottom strength keeps the mean bounded.
    D = L.SDZ[2 * n + 1];
  }
  return layer_mean_strength(L, n, D);
}

// xr is where 3*c*b + (gam*b + 0.5*c)*z reaches 9*c*b. F is the integral of that resistance down
// to xr. Below xr the constant 9*c*b carries the rest of S.
double stiff_clay_dry_eqdepth(double c, double gam, double b, double S) {
  const double den = gam * b + 0.5 * c;
  const double xr = den > 0.0 ? (9.0 * c - 3.0 * c) * b / den : 0.0;
  const double a = 0.5 * gam * b + 0.25 * c;
  const double q = 3.0 * c * b;
  const double F = (a * xr + q) * xr;
  const double pd = 9.0 * c * b;
  if (S > F && pd > 0.0) return xr + (S - F) / pd;
  // Positive root of a z^2 + q z = S, in the form that holds for a = 0.
  const double den2 = q + std::sqrt(std::max(q * q + 4.0 * a * S, 0.0));
  return den2 > 0.0 ? 2.0 * S / den2 : 0.0;
}

StiffClayDrySide stiff_clay_dry_side(Store& store, bool exc, double x, double z, double c,
                                     double ca, double gam, double e50) {
  SoilTables& s = store.soil;
  const double b = s.WP;
  const double theta = s.BETAE / kDegree;
  const bool sloped = exc && theta > 1.0e-20;
  const double f = sloped ? 1.0 / (1.0 + std::tan(theta)) : 1.0;
  StiffClayDrySide r;
  // Shallow resistance uses the mean strength ca. The flow value 9*c*b with the local c caps it.
  double pus = 3.0 * ca * b + gam * b * z + 0.5 * ca * z;
  if (sloped) pus *= f;
  r.pu = std::min(pus, 9.0 * c * b);
  double width = b;
  if (s.RWAP < kContinuous) {
    r.pu = exc ? (SIGEXC(store, x) + 2.0 * c) * b * f : (SIGBAK(store, x) + 2.0 * c) * b;
    width = one_foot(store.control.IUNIT);
  }
  r.y50 = 2.5 * e50 * width;
  const bool cyclic = s.KCYC == 0;
  // Static curves write NCYC = 1 into the shared soil table, which later readers then see. This
  // makes L = 0.
  if (!cyclic) s.NCYC = 1.0;
  // Fewer than one cycle counts as one: the stretch stays at least 1 and the
  // deflections keep their order.
  r.L = s.NCYC > 1.0 ? std::log10(s.NCYC) : 0.0;
  const double pu = r.pu, y50 = r.y50;
  const double yd = 16.0 * y50;
  const double yc = 1.25 * y50 * (16.0 + k96 * r.L);
  const double stretch = (1.0 + k06 * r.L) * y50;
  SideCurve& cv = r.curve;
  for (int k = 0; k < kCurvePoints; ++k) {
    double y = 0.0;
    // Points 1 to 13 are fractions of 16*y50. Point 14 is 16*y50, point 15 is midway to yc, and
    // point 16 is yc.
    if (k >= 1 && k <= 13) y = yd * static_cast<double>(kDry[k - 1]);
    if (k == 14) y = yd;
    if (k == 15) y = 0.5 * (yd + yc);
    if (k == 16) y = yc;
    double p = 0.0;
    if (cyclic) {
      // The quarter-power curve, stretched by (1 + 0.6L), reaches pu at 16 times the stretch,
      // since 0.5*16^0.25 = 1.
      p = std::min(pu, 0.5 * pu * std::pow(y / stretch, 0.25));
    } else {
      // The static curve also meets pu exactly at 16*y50.
      p = y <= 16.0 * y50 ? 0.5 * pu * std::pow(y / y50, 0.25) : pu;
    }
    cv.y[k] = y;
    cv.p[k] = p;
  }
  return r;
}

void STIFFD(Store& store, PyLayers& L, OutFile& file, int n, int first, int last) {
  const SoilTables& s = store.soil;
  const UnitLabels& u = store.control.labels;
  OutFile& rep = store.run.report;
  const double hf = s.HF;
  const double b = s.WP;
  double puprev = 0.0;
  for (int j = first; j <= last; ++j) {
    const double D = L.DPY[j];
    const double c = strength_at(store, L, Strength::C, D);
    // The mean strength is taken per depth and may write a warning to the report.
    const double ca = stiff_clay_dry_mean(store, L, n, D);
    double e50 = strength_at(store, L, Strength::E50, D);
    if (!(e50 > 0.0)) e50 = stiff_clay_defaults(store.control.IUNIT, c).e50;
    for (const bool exc : {true, false}) {
      const double x = side_depth(store.soil, D, exc);
      const double gam = exc ? GAMEXC(store, x) : GAMBAK(store, x);
      if (n > 0 && j == first && exc) {
        const double S = resistance_above(L, n);
        L.ZEQ[n] = stiff_clay_dry_eqdepth(c, gam, b, S);
      }
      const double z = resistance_depth(L, n, x);
      if (exc) file.print_free({D + hf, 34});
      rep.print(exc ? "/,/,9X,'AT THE EXCAVATION SIDE'" : "/,/,9X,'AT THE BACKFILL SIDE'");
      rep.print("/,/,10X,'DEPTH BELOW GS',5X,'DIAM',8X,'C',7X,'CAVG',4X,'GAMMA AVG',5X,'E50'");
      rep.print("16X,A2,12X,A2,5X,3(A3,A1,A2,A2,A1,1X)",
                {u.UDEPL, u.ULEN2, u.UFOR3, u.USLASH, u.ULEN2, u.UPOW, u.UTWO, u.UFOR3, u.USLASH,
                 u.ULEN2, u.UPOW, u.UTWO, u.UFOR3, u.USLASH, u.ULEN2, u.UPOW, u.UTHREE});
      rep.print("10X,F10.2,5X,F10.3,1P,3E10.2,1P,E12.4",
                {store.control.IUNIT == 1 ? x / 12.0 : x, b, c, ca, gam, e50});
      const StiffClayDrySide r = stiff_clay_dry_side(store, exc, x, z, c, ca, gam, e50);
      rep.print("/,/,38X,'Y',19X,'P'");
      rep.print("38X,A2,15X,A3,A1,A2", {u.ULEN2, u.UFOR3, u.USLASH, u.ULEN2});
      // Points of dry stiff clay go out with five decimals.
      write_fine_points(store, file, r.curve, D + hf);
      if (exc) {
        // Trapezoid of pu between successive depths on the excavation side.
        if (j > first) L.PUSUM[n] += 0.5 * (puprev + r.pu) * (D - L.DPY[j - 1]);
        puprev = r.pu;
      }
    }
  }
}

}  // namespace korven
