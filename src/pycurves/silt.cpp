// SILT: p-y curves of a soil with cohesion and friction. A frictional part
// computed as for sand and a cohesive part as for the soft clay wedge; the
// curve takes the sand shape, two straight lines, or an elastic-plastic line,
// by where the initial line meets the rest of the curve.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/constants.h"
#include "engine/run_end.h"
#include "engine/store.h"
#include "pycurves/pygen_work.h"

namespace korven {
namespace {

constexpr double kWallFriction = double(0.17453332f);    // 10 degrees
constexpr double kCosWallFriction = 0.9848076840296858;  // its cosine
constexpr double kDeepA = double(0.88f);
constexpr double kFactor[4] = {double(1.05f), double(1.1f), double(1.15f), double(1.2f)};

bool continuous_wall(const Store& store) { return store.soil.RWAP < kContinuous; }

// Active coefficient of the wedge: Rankine's under ground sloping at theta,
// the level-ground value otherwise. Ground steeper than the friction angle
// takes the limit at theta = phi.
double shallow_ka(double theta, double phi, double level) {
  if (!(theta > 1.0e-10)) return level;
  const double ct = std::cos(theta), cp = std::cos(phi);
  const double r = std::sqrt(std::max(ct * ct - cp * cp, 0.0));
  return ct * (ct - r) / (ct + r);
}

void write_block(Store& store, bool exc, double x, const SiltSide& r, double phi, double gam,
                 double k) {
  OutFile& f = store.run.report;
  const UnitLabels& u = store.control.labels;
  f.print(exc ? "/,/,9X,'AT THE EXCAVATION SIDE'" : "/,/,9X,'AT THE BACKFILL SIDE'");
  f.print(
      "/,/,3X,'DEPTH B GS',3X,'DIAM',6X,'PHI',2X,'GAMMA AVG',4X,'KPY',4X,8X,'A',9X,'B',5X,"
      "'Puc',7X,A",
      {std::string("Pu\xED")});
  f.print("7X,A2,8X,A2,12X,A3,A1,A2,A2,A1,2X,A3,A1,A2,A2,A1,23X,A3,A1,A2,4X,A3,A1,A2",
          {u.UDEPL, u.ULEN2, u.UFOR3, u.USLASH, u.ULEN2, u.UPOW, u.UTHREE, u.UFOR3, u.USLASH,
           u.ULEN2, u.UPOW, u.UTHREE, u.UFOR3, u.USLASH, u.ULEN2, u.UFOR3, u.USLASH, u.ULEN2});
  f.print("2F10.2,F10.1,1P,E10.3,1X,1P,E10.3,0P,2F10.2,1P,2E10.3",
          {store.control.IUNIT == 1 ? x / 12.0 : x, store.soil.WP, phi * 180.0 / kPiDouble, gam, k,
           r.A, r.B, r.pc, r.ps});
  f.print("/,/,37X,'Y',19X,'P'");
  f.print("37X,A2,16X,A3,A1,A2", {u.ULEN2, u.UFOR3, u.USLASH, u.ULEN2});
}

// Deflections and resistances of the sand shape (shape 1).
void sand_shape(SiltSide& r) {
  if (r.yk > r.yu) {
    r.ym = r.ym * r.yf / r.yu;
    r.yu = r.yf;
    r.yk = r.ym / 10.0;
  }
  const double yk = (r.yk > r.ym || r.yk > r.ym / 5.0) ? r.ym / 10.0 : r.yk;
  SideCurve& cv = r.curve;
  cv.y[0] = 0.0;
  cv.y[1] = 0.5 * yk;
  cv.y[2] = yk;
  for (int i = 1; i <= 9; ++i) cv.y[2 + i] = yk + i * (r.ym - yk) / 10.0;
  cv.y[12] = r.ym;
  cv.y[13] = (r.yu + 2.0 * r.ym) / 3.0;
  cv.y[14] = (2.0 * r.yu + r.ym) / 3.0;
  cv.y[15] = r.yu;
  cv.y[16] = kFactor[3] * r.yu;
  // A flat parabola (nn infinite) is the constant pm.
  const double inv = std::isfinite(r.nn) ? 1.0 / r.nn : 0.0;
  for (int i = 0; i < kCurvePoints; ++i) {
    const double y = cv.y[i];
    double p = r.pa;
    if (y <= r.yk) {
      p = r.kz * y;
    } else if (y <= r.ym) {
      p = r.C * std::pow(y, inv);
    } else if (y <= r.yu) {
      p = r.pm + r.m * (y - r.ym);
    }
    cv.p[i] = std::min(p, r.kz * y);
  }
}

}  // namespace

double silt_default_kpy(int iunit, double c, double phi, double gam) {
  if (iunit != 1 && iunit != 2) return 0.0;
  const double kc = stiff_clay_defaults(iunit, c).kpy;
  // Degrees with the pi the angle was read with: 30 given stays 30.
  const double d = phi * 180.0 / kPiSingle;
  const int cls = d <= 30.0 ? 0 : d <= 36.0 ? 1 : 2;
  const bool dry = iunit == 1 ? gam > double(0.04507112f) : gam > double(12.225f);
  static constexpr double en_dry[3] = {25.0, 90.0, 225.0};
  static constexpr double en_wet[3] = {20.0, 60.0, 125.0};
  static constexpr double si_dry[3] = {double(6786.18f), double(24430.24f), double(61075.6f)};
  static constexpr double si_wet[3] = {double(5428.94f), double(16286.83f), double(33930.9f)};
  const double kf = iunit == 1 ? (dry ? en_dry : en_wet)[cls] : (dry ? si_dry : si_wet)[cls];
  return kc + kf;
}

SiltSide silt_side(Store& store, bool exc, double x, double z, double phi, double c, double gam,
                   double k) {
  const SoilTables& s = store.soil;
  const double b = s.WP;
  const bool cont = continuous_wall(store);
  // The frictional wedge of silt takes the double pi, unlike sand.
  const SandAngles a = sand_angles(phi, kPiDouble);
  const double theta = std::fabs(s.BETAE) / kDegree;
  SiltSide r;
  // Frictional part.
  const bool sloped = exc && s.BETAE > 0.0 && theta > 1.0e-15;
  const SandUltimate u =
      sand_ultimate(a, gam, z, b, shallow_ka(theta, phi, a.ka), sloped ? theta : 0.0);
  // Rounding leaves a frictionless wedge a hair below zero.
  r.ps = std::max(std::min(u.pst, u.psd), 0.0);
  double kpc = 0.0;
  if (cont) {
    const double sig = exc ? SIGEXC(store, x) : SIGBAK(store, x);
    kpc = coulomb_passive(phi, kWallFriction, kCosWallFriction,
                          exc && theta > 1.0e-15 ? theta : 0.0, "silt");
    r.ps = std::max(b * kpc * sig, 0.0);
  }
  // Cohesive part; a soil without cohesion has none.
  const double f = exc && theta > 1.0e-20 ? 1.0 / (1.0 + std::tan(theta)) : 1.0;
  if (cont) {
    r.pc = std::sqrt(kpc) * 2.0 * c * b * f;
  } else if (c > 0.0) {
    const double np = (gam * z / c + 3.0 + 0.5 * z / b) * f;
    r.pc = np >= 9.0 ? 9.0 * c * b : np * c * b;
  }
  const double w = sand_table_width(store);
  const SandFactors fac = sand_factors(s.KCYC, z / w);
  r.A = fac.A;
  r.B = fac.B;
  r.pa = r.A * r.ps;
  r.pm = 1.5 * r.ps + r.pc;
  r.yu = 3.0 * w / 80.0;
  r.ym = w / 60.0;
  r.kz = k * z;
  r.m = (r.pa - r.pm) / (r.yu - r.ym);
  SideCurve& cv = r.curve;
  // No depth, stiffness or strength: the curve carries no resistance (the
  // line k*z*y caps every point), spaced as the sand shape.
  if (!(r.kz > 0.0) || !(r.pm > 0.0)) {
    const double yk = r.ym / 10.0;
    const double y[kCurvePoints] = {0.0,
                                    0.5 * yk,
                                    yk,
                                    yk + (r.ym - yk) / 10.0,
                                    yk + 2.0 * (r.ym - yk) / 10.0,
                                    yk + 3.0 * (r.ym - yk) / 10.0,
                                    yk + 4.0 * (r.ym - yk) / 10.0,
                                    yk + 5.0 * (r.ym - yk) / 10.0,
                                    yk + 6.0 * (r.ym - yk) / 10.0,
                                    yk + 7.0 * (r.ym - yk) / 10.0,
                                    yk + 8.0 * (r.ym - yk) / 10.0,
                                    yk + 9.0 * (r.ym - yk) / 10.0,
                                    r.ym,
                                    (r.yu + 2.0 * r.ym) / 3.0,
                                    (2.0 * r.yu + r.ym) / 3.0,
                                    r.yu,
                                    kFactor[3] * r.yu};
    for (int i = 0; i < kCurvePoints; ++i) cv.y[i] = y[i];
    return r;
  }
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // A flat segment (m = 0) makes the parabola the constant pm, met by the
  // initial line at pm/kz.
  r.nn = r.m != 0.0 ? r.pm / (std::fabs(r.m) * r.ym) : kInf;
  r.C = std::isfinite(r.nn) ? r.pm / std::pow(r.ym, 1.0 / r.nn) : r.pm;
  r.yk = std::isfinite(r.nn) ? std::pow(r.C / r.kz, r.nn / (r.nn - 1.0)) : r.pm / r.kz;
  // Parallel lines never meet.
  r.yi = r.kz != r.m ? (r.pm - r.m * r.ym) / (r.kz - r.m) : kInf;
  r.yf = r.pa / r.kz;
  if (r.yk >= 0.0 && r.yk < r.ym) {
    r.shape = 1;
  } else if (r.yi >= r.ym && r.yi < r.yu) {
    r.shape = 2;
  } else {
    r.shape = r.yf >= r.yu ? 3 : 1;
  }
  if (r.shape == 1) {
    // Without a plateau (pa = 0) the sand shape would shrink to nothing past
    // yu: the two straight lines instead.
    if (std::isnan(r.yk)) r.yk = kInf;
    if (r.yk > r.yu && !(r.yf > 0.0)) {
      r.shape = 2;
    } else {
      sand_shape(r);
      return r;
    }
  }
  if (r.shape == 2) {
    for (int i = 0; i <= 8; ++i) cv.y[i] = i * r.yi / 8.0;
    for (int i = 1; i <= 5; ++i) cv.y[8 + i] = r.yi + i * (r.yu - r.yi) / 6.0;
    cv.y[14] = r.yu;
    cv.y[15] = kFactor[1] * r.yu;
    cv.y[16] = kFactor[3] * r.yu;
    for (int i = 0; i < kCurvePoints; ++i) {
      const double y = cv.y[i];
      double p = r.pa;
      if (y <= r.yi) {
        p = r.kz * y;
      } else if (y <= r.yu) {
        p = r.kz * r.yi + r.m * (y - r.yi);
      }
      cv.p[i] = std::min(p, r.kz * y);
    }
    return r;
  }
  for (int i = 0; i <= 12; ++i) cv.y[i] = i * r.yf / 12.0;
  for (int i = 0; i < 4; ++i) cv.y[13 + i] = kFactor[i] * r.yf;
  for (int i = 0; i < kCurvePoints; ++i) cv.p[i] = std::min(r.kz * cv.y[i], r.pa);
  return r;
}

double silt_eqdepth(const Store& store, double phi, double c, double gam, double b, double x,
                    double S) {
  const SandDepthTerms t = sand_depth_terms(sand_angles(phi, kPiDouble), b);
  const double deep = kDeepA * t.cd * gam * b * x + 9.0 * c * b;
  double zc = t.zc, F = 0.0;
  // Without friction the shallow and deep resistance never meet: the
  // cohesive deep value holds from the top.
  if (!(zc > 0.0) || !std::isfinite(zc)) {
    zc = 0.0;
  } else {
    const double step = zc / 50.0;
    const double w = sand_table_width(store);
    for (int i = 1; i <= 50; ++i) {
      const double zi = i * step;
      const double Fp = F;
      const double r = zi / b;
      F += ((gam * b + 0.5 * c) * zi + 3.0 * c * b +
            sand_factors(store.soil.KCYC, zi / w).A * gam * b * b * (t.c1 * r + t.c2 * r * r)) *
           step;
      if (S < F) return zi - step * (F - S) / (F - Fp);
    }
  }
  // A layer without weight or cohesion resists nothing below zc either.
  if (!(deep > 0.0)) return zc;
  return zc + (S - F) / deep;
}

void SILT(Store& store, PyLayers& L, OutFile& file, int n, int first, int last) {
  const SoilTables& s = store.soil;
  const double hf = s.HF;
  const double b = s.WP;
  double paprev = 0.0;
  for (int j = first; j <= last; ++j) {
    const double D = L.DPY[j];
    const double phi = strength_at(store, L, Strength::PHI, D);
    const double c = strength_at(store, L, Strength::C, D);
    // Past a right angle the wedge has no geometry; negative values none.
    if (!(phi >= 0.0 && phi < kPiSingle / 2.0) || !(c >= 0.0)) {
      input_error("p-y layer " + std::to_string(n + 1) +
                  " (silt): the friction angle must be from 0 to below 90 degrees and the "
                  "cohesion not negative");
    }
    double k = strength_at(store, L, Strength::KPY, D);
    for (const bool exc : {true, false}) {
      const double x = side_depth(store.soil, D, exc);
      const double gam = exc ? GAMEXC(store, x) : GAMBAK(store, x);
      if (exc && !(k > 0.0)) k = silt_default_kpy(store.control.IUNIT, c, phi, gam);
      if (n > 0 && j == first && exc) {
        const double S = resistance_above(L, n);
        L.ZEQ[n] = silt_eqdepth(store, phi, c, gam, b, x, S);
      }
      const double z = resistance_depth(L, n, x);
      const SiltSide r = silt_side(store, exc, x, z, phi, c, gam, k);
      if (exc) file.print_free({D + hf, 34});
      write_block(store, exc, x, r, phi, gam, k);
      write_side_points(store, file, r.curve, D + hf, kPointLineE, "21X,2E20.3");
      if (exc) {
        if (j > first) L.PUSUM[n] += 0.5 * (paprev + r.pa) * (D - L.DPY[j - 1]);
        if (j == last) L.PUSUM[n] += r.pa * (L.ZB[n] - D);
        paprev = r.pa;
      }
    }
  }
}

}  // namespace korven
