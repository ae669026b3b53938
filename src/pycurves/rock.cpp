// ROCK and WEAKRK: p-y curves of rock and of weak rock. Both use the true
// depth of the side (no equivalent depth, nothing added to the layer sums)
// and give the same curves for static and cyclic loading.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/run_end.h"
#include "engine/store.h"
#include "pycurves/pygen_work.h"

namespace korven {
namespace {

constexpr double kRockY1 = double(0.0004f);  // y1 / b
constexpr double kAtLayerTop = double(1e-05f);
constexpr double kBelowTop = double(1e-08f);
constexpr double kRqdScale = double(0.006666667f);  // 1/150
constexpr double kDepthGain = double(1.4f);
constexpr double kDeepFactor = double(5.2f);
constexpr double kFourThirds = 1.3333333333333333;

// Fractions of yrm at the 17 weak rock points, as single-precision constants.
constexpr float kWeakM[kCurvePoints] = {0.0005f, 0.001f, 0.003f, 0.006f, 0.009f, 0.02f,
                                        0.04f,   0.06f,  0.08f,  0.1f,   0.25f,  0.5f,
                                        0.75f,   1.0f,   4.0f,   8.0f,   12.0f};

// The multipliers are taken at the curve's depth below the wall top, as for
// every criterion.
double curve_X(const Store& store, double D) { return D + store.soil.HF; }

void write_rock_heading(Store& store, bool exc, double x, double b, double su) {
  OutFile& f = store.run.report;
  const UnitLabels& u = store.control.labels;
  f.print(exc ? "/,/,17X,'DEPTH-EXCAVATION SIDE',5X,'DIAM',8X,'C',7X"
              : "/,/,17X,'DEPTH-BACKFILL SIDE  ',5X,'DIAM',8X,'C',7X");
  f.print("30X,A2,12X,A2,5X,A3,A1,A2,A2,A1,1X",
          {u.ULEN2, u.ULEN2, u.UFOR3, u.USLASH, u.ULEN2, u.UPOW, u.UTWO});
  f.print("24X,F10.2,5X,F10.3,1P,E10.1", {x, b, su});
  f.print("38X,'Y',19X,'P'");
  f.print("38X,A2,15X,A3,A1,A2", {u.ULEN2, u.UFOR3, u.USLASH, u.ULEN2});
}

void write_weak_heading(Store& store, bool exc, double x, double b, double qu, double eu,
                        double gam, double krm, double rqd) {
  OutFile& f = store.run.report;
  const UnitLabels& u = store.control.labels;
  f.print(exc ? "/,/,9X,'AT THE EXCAVATION SIDE'" : "/,/,9X,'AT THE BACKFILL SIDE'");
  f.print("/,/,12X,'DEPTH B GS',3X,'DIAM',7X,'Qu',7X,' Eu ',3X,'GAMMA AVG',6X,'E50',7X,'RQD'");
  f.print("16X,A2,7X,A2,4X,3(A3,A1,A2,A2,A1,1X),16X,'%'",
          {u.UDEPL, u.ULEN2, u.UFOR3, u.USLASH, u.ULEN2, u.UPOW, u.UTWO, u.UFOR3, u.USLASH, u.ULEN2,
           u.UPOW, u.UTWO, u.UFOR3, u.USLASH, u.ULEN2, u.UPOW, u.UTHREE});
  // 0P before the RQD column: the scale factor of the E fields would show
  // the percentage ten times too large.
  f.print("10X,F10.2,F10.3,3(1P,E10.2),1P,E12.3,0P,F9.3",
          {store.control.IUNIT == 1 ? x / 12.0 : x, b, qu, eu, gam, krm, rqd});
  f.print("37X,'Y',19X,'P'");
  f.print("37X,A2,16X,A3,A1,A2", {u.ULEN2, u.UFOR3, u.USLASH, u.ULEN2});
}

[[noreturn]] void zero_rock_strength(const Store& store) {
  console(store, ConsoleText::Note,
          "\n"
          "       --------------------WARNING----------------------\n"
          "       THE COHESIVE STRENGTH IS 0 FOR ROCK ACCORING TO THE INPUT\n"
          "       DATA. PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.\n");
  stop_code("");
}

std::string where(int n, double D) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "p-y layer %d (weak rock), curve at %.4g below the excavation",
                n + 1, D);
  return buf;
}

}  // namespace

SideCurve rock_side(double su, double gam, double b, double x, double pf) {
  const double Es = 2000.0 * su;
  const double y1 = kRockY1 * b;
  const double p1 = Es * y1;
  // Without strength the formula is 0/0; its limit is the same 0.0024*b.
  const double y2 = su > 0.0 ? (su * b - p1) / (100.0 * su) + y1 : 0.002 * b + y1;
  const double dy = y2 / 15.0;
  const double residual = 0.5 * gam * b * x;
  SideCurve c;
  double y = 0.0;
  for (int k = 0; k < kCurvePoints; ++k) {
    if (k > 0) y += dy;
    c.y[k] = y;
    // Point 16 stands for y2 whatever the rounding of the sum: the strength
    // is lost there, not one point later.
    if (y < y1 && k < kCurvePoints - 2) {
      c.p[k] = Es * y * pf;
    } else if (y < y2 && k < kCurvePoints - 2) {
      c.p[k] = (p1 + 100.0 * su * (y - y1)) * pf;
    } else {
      c.p[k] = residual;
    }
  }
  return c;
}

double weak_rock_mean_strength(const Store& store, const PyLayers& L, int n, double D, double qu) {
  if (n > 0) return 0.5 * (qu + strength_at(store, L, Strength::C, L.ZT[n] + kBelowTop));
  const double dt = L.SDZ[0], ct = L.SDC[0], db = L.SDZ[1], cb = L.SDC[1];
  if (D - dt < kAtLayerTop) return qu;
  const double cD = db > dt ? ct + (D - dt) * (cb - ct) / (db - dt) : ct;
  return 0.5 * (ct + cD);
}

double weak_rock_depth(const PyLayers& L, int n, double x) {
  double xr = x + kBelowTop - L.ZT[n];
  for (int i = n - 1; i >= 0; --i) {
    if (L.LTPY[i] != 6 && L.LTPY[i] != 7) break;
    xr += L.ZB[i] - L.ZT[i];
  }
  // A point above the rock's surface on its side is computed as at the surface.
  return std::max(xr, 0.0);
}

WeakRockSide weak_rock_side(double qa, double rqd, double krm, double eu, double xr, double b) {
  WeakRockSide r;
  r.alpha = 1.0 - rqd * kRqdScale;
  if (xr <= 3.0 * b) {
    r.pu = r.alpha * qa * (b + kDepthGain * xr);
    r.Kmi = (100.0 + 400.0 * xr / (3.0 * b)) * eu;
  } else {
    r.pu = kDeepFactor * r.alpha * qa * b;
    r.Kmi = 500.0 * eu;
  }
  r.yrm = krm * b;
  r.yA = std::pow(0.5 * r.pu / std::pow(r.yrm, 0.25) / r.Kmi, kFourThirds);
  for (int k = 0; k < kCurvePoints; ++k) {
    const double y = r.yrm * static_cast<double>(kWeakM[k]);
    r.curve.y[k] = y;
    r.curve.p[k] = y < r.yA ? r.Kmi * y : std::min(r.pu, 0.5 * r.pu * std::pow(y / r.yrm, 0.25));
  }
  return r;
}

void ROCK(Store& store, PyLayers& L, OutFile& file, int /*n*/, int first, int last) {
  const SoilTables& s = store.soil;
  const double b = s.WP;
  for (int j = first; j <= last; ++j) {
    const double D = L.DPY[j];
    const double su = 0.5 * strength_at(store, L, Strength::C, D);
    const double X = curve_X(store, D);
    const double pf = PFACT(store, X);
    const double yf = YFACT(store, X);
    for (const bool exc : {true, false}) {
      const double x = side_depth(store.soil, D, exc);
      const double gam = exc ? GAMEXC(store, x) : GAMBAK(store, x);
      if (exc) file.print_free({D + s.HF, 34});
      write_rock_heading(store, exc, x, b, su);
      const SideCurve c = rock_side(su, gam, b, x, pf);
      check_side_points(store, c, 1.0, yf, X);  // pf is in the curve already
      for (int k = 0; k < kCurvePoints; ++k) {
        store.run.report.print("1X,20X,2D20.3", {c.y[k] * yf, c.p[k]});
      }
      for (int k = 0; k < kCurvePoints; ++k) {
        file.print("I5,1X,1P,2E10.3", {k + 1, c.p[k], c.y[k] * yf});
      }
    }
  }
}

void WEAKRK(Store& store, PyLayers& L, OutFile& file, int n, int first, int last) {
  const SoilTables& s = store.soil;
  const double b = s.WP;
  // The modulus of the rock mass is the one given at the top of the soil layer.
  const double eu = s.KPY[L.LSOIL[n]];
  for (int j = first; j <= last; ++j) {
    const double D = L.DPY[j];
    const double qu = strength_at(store, L, Strength::C, D);
    if (j > first && qu < 1.0e-10) zero_rock_strength(store);
    const double rqd = strength_at(store, L, Strength::KOPT, D);
    const double krm = strength_at(store, L, Strength::E50, D);
    // The curve divides by the strain factor and the modulus, and a negative
    // strength reduction would take a root of a negative number.
    if (!(krm > 0.0)) input_error(where(n, D) + ": the strain factor E50 must be positive");
    if (!(eu > 0.0)) input_error(where(n, D) + ": the rock mass modulus KPY must be positive");
    if (!(rqd >= 0.0 && rqd <= 100.0)) {
      input_error(where(n, D) + ": the rock quality designation must lie between 0 and 100");
    }
    const double qa = weak_rock_mean_strength(store, L, n, D, qu);
    const double X = curve_X(store, D);
    const double pf = PFACT(store, X);
    const double yf = YFACT(store, X);
    for (const bool exc : {true, false}) {
      const double x = side_depth(store.soil, D, exc);
      const double gam = exc ? GAMEXC(store, x) : GAMBAK(store, x);
      if (exc) file.print_free({D + s.HF, 34});
      write_weak_heading(store, exc, x, b, qu, eu, gam, krm, rqd);
      const WeakRockSide r = weak_rock_side(qa, rqd, krm, eu, weak_rock_depth(L, n, x), b);
      check_side_points(store, r.curve, pf, yf, X);
      for (int k = 0; k < kCurvePoints; ++k) {
        store.run.report.print("21X,2E20.3", {r.curve.y[k] * yf, r.curve.p[k] * pf});
      }
      for (int k = 0; k < kCurvePoints; ++k) {
        file.print("I5,2(2X,E10.3)", {k + 1, r.curve.p[k] * pf, r.curve.y[k] * yf});
      }
    }
  }
}

}  // namespace korven
