// Stiff clay p-y curves: the factor tables and defaults, the static and
// cyclic curves of stiff clay with free water point by point against their
// closed forms, the branches of the ultimate resistance, the average
// strength, the layer resistance and the report block.
#include <cmath>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "pycurves/pycurves.h"
#include "pycurves/pygen_work.h"
#include "pycurves_fixture_test.h"
#include "report/format.h"
#include "run_case.h"

namespace korven {
namespace {

using testing::add_layer;
using testing::soil_wall;
using testing::split_lines;

double rel(double a, double b) { return std::fabs(a - b) / std::max(1.0, std::fabs(b)); }
double single(double v) { return static_cast<double>(static_cast<float>(v)); }

// English soldier-pile wall (WA = 48, WP = 12, not continuous), excavation at
// 120 in, one stiff clay 0..360 of c = 10 psi, unit weight 0.07, dry.
std::unique_ptr<Store> wet_clay_wall(int kcyc = 1, double e50 = 0.005, double kpy = 0.0) {
  auto s = soil_wall(1, 30, 12.0, 120.0, 48.0, 12.0);
  s->soil.KCYC = kcyc;
  s->soil.RWAP = 4.0;
  add_layer(*s, 2, 0, 360, 0.07, 10, 10, 0, e50, kpy);
  build_side_profiles(*s);
  return s;
}

// The static curve written out from its closed form, independently of the
// criterion's point loop.
double static_p(double y, double pc, double y50, double As) {
  const double a = As * y50;
  if (y <= a) return 0.5 * pc * std::sqrt(y / y50);
  if (y <= 6 * a) {
    return 0.5 * pc * std::sqrt(y / y50) - single(0.055) * pc * std::pow((y - a) / a, 1.25);
  }
  if (y <= 18 * a) {
    return 0.5 * pc * std::sqrt(6 * As) - single(0.411) * pc - 0.0625 / y50 * pc * (y - 6 * a);
  }
  return pc * (single(1.225) * std::sqrt(As) - 0.75 * As - single(0.411));
}

double cyclic_p(double y, double pc, double y50, double As, double Ac) {
  const double yp = single(4.1) * As * y50;
  if (y <= single(0.6) * yp) {
    return Ac * pc * (1 - std::pow(std::fabs(y / (single(0.45) * yp) - 1), 2.5));
  }
  if (y <= single(1.8) * yp)
    return single(0.936) * Ac * pc - single(0.085) * pc * (y - single(0.6) * yp) / y50;
  return single(0.936) * Ac * pc - single(0.102) * pc * yp / y50;
}

TEST(StiffClayWet, FactorTables) {
  struct Case {
    double r, As, Ac;
  };
  for (const Case& k :
       {Case{0, 0.223, 0.20}, Case{0.5, 0.3415, 0.245}, Case{1, 0.46, 0.29}, Case{2.5, 0.57, 0.30},
        Case{3.5, 0.595, 0.30}, Case{5, 0.60, 0.30}, Case{40, 0.60, 0.30}, Case{-3, 0.223, 0.20}}) {
    EXPECT_NEAR(stiff_clay_as(k.r), k.As, 1e-7) << k.r;
    EXPECT_NEAR(stiff_clay_ac(k.r), k.Ac, 1e-7) << k.r;
  }
}

TEST(StiffClayWet, DefaultsByCohesion) {
  struct Case {
    int iunit;
    double c, e50, k;
  };
  for (const Case& k :
       {Case{1, 5, 0.011, 250}, Case{1, 10, 0.007, 500}, Case{1, 20, 0.005, 1000},
        Case{1, 30, 0.004, 2000}, Case{2, 40, 0.011, 67861.78125}, Case{2, 90, 0.007, 135723.5625},
        Case{2, 150, 0.005, 271447.125}, Case{2, 200, 0.004, 542894.25}, Case{3, 1, 0.004, 2000}}) {
    const StiffClayDefaults d = stiff_clay_defaults(k.iunit, k.c);
    EXPECT_EQ(d.e50, single(k.e50)) << k.iunit << " " << k.c;
    EXPECT_EQ(d.kpy, k.k) << k.iunit << " " << k.c;
  }
}

// x = 36, x/b = 3: As = 0.59, Ac = 0.30; pct = (2.83*10 + 12*0.07)*36 + 240 =
// 1289.04 below pcd = 1320; y50 = 0.005*12 = 0.06. A stiff modulus keeps the
// Es*y limit out of the way.
TEST(StiffClayWet, StaticCurvePointByPoint) {
  auto s = wet_clay_wall();
  const double gam = GAMEXC(*s, 36.0);
  const StiffClaySide r = stiff_clay_wet_side(*s, true, 36, 10, 10, gam, 0.005, 1e9);
  const double As = single(0.59);
  EXPECT_NEAR(r.As, 0.59, 1e-7);
  EXPECT_NEAR(r.pc, 1289.04, 1e-4);
  EXPECT_NEAR(r.y50, 0.06, 1e-15);
  const double m[kCurvePoints] = {0,   0.5, 1,   1.5, 2,  2.5, 3,  3.5, 4,
                                  4.5, 5,   5.5, 6,   10, 14,  18, 150};
  for (int k = 0; k < kCurvePoints; ++k) {
    SCOPED_TRACE(k);
    const double y = m[k] * (As * 0.06);
    EXPECT_NEAR(r.curve.y[k], y, 1e-15);
    EXPECT_LT(rel(r.curve.p[k], static_p(y, r.pc, 0.06, As)), 1e-12);
    EXPECT_FALSE(r.curve.small[k]);
  }
  // Peak at 1*As*y50 on the square root; the falling line meets the residual
  // at 18*As*y50 up to the rounding of 1.225 for sqrt(6)/2.
  EXPECT_LT(rel(r.curve.p[2], 0.5 * r.pc * std::sqrt(As)), 1e-12);
  EXPECT_LT(std::fabs(r.curve.p[15] / r.curve.p[16] - 1), 3e-3);
  EXPECT_LT(rel(r.rate, single(1.225) * std::sqrt(As) - single(0.411) - 0.75 * As), 1e-12);
}

// At x/b >= 5 the residual is about 0.0879 pc; deep curves reach 11*c*b.
TEST(StiffClayWet, DeepCurveReachesTheCapAndTheFlatResidual) {
  auto s = wet_clay_wall();
  const StiffClaySide r = stiff_clay_wet_side(*s, true, 72, 10, 10, 0.07, 0.005, 1e9);
  EXPECT_DOUBLE_EQ(r.pc, 1320.0);
  EXPECT_NEAR(r.curve.p[16] / r.pc, 0.0879, 5e-5);
  // The cap uses c, the wedge the average strength.
  const StiffClaySide w = stiff_clay_wet_side(*s, true, 12, 20, 5, 0.07, 0.005, 1e9);
  EXPECT_NEAR(w.pc, (single(2.83) * 5 + 0.84) * 12 + 120, 1e-9);
}

TEST(StiffClayWet, CyclicCurvePointByPoint) {
  auto s = wet_clay_wall(0);
  const StiffClaySide r = stiff_clay_wet_side(*s, true, 6, 10, 10, 0.07, 0.005, 1e9);
  const double As = single(0.223) + (single(0.46) - single(0.223)) * 0.5;
  const double Ac = single(0.20) + (single(0.29) - single(0.20)) * 0.5;
  EXPECT_NEAR(r.As, As, 1e-15);
  EXPECT_NEAR(r.Ac, Ac, 1e-15);
  EXPECT_NEAR(r.pc, (single(2.83) * 10 + 0.84) * 6 + 240, 1e-9);
  const double yp = single(4.1) * As * 0.06;
  for (int k = 0; k < kCurvePoints; ++k) {
    SCOPED_TRACE(k);
    const double m = k <= 12   ? single(0.05 * k)
                     : k == 13 ? 1.0
                     : k == 14 ? single(1.4)
                     : k == 15 ? single(1.8)
                               : 20.0;
    const double y = m * yp;
    EXPECT_LT(rel(r.curve.y[k], y), 1e-6);
    EXPECT_LT(rel(r.curve.p[k], cyclic_p(r.curve.y[k], r.pc, 0.06, As, Ac)), 1e-12);
  }
  // The hump peaks at 0.45*yp (point 10) with Ac*pc.
  EXPECT_LT(rel(r.curve.p[9], Ac * r.pc), 1e-6);
  EXPECT_EQ(r.curve.p[0], 0.0);
  EXPECT_LT(rel(r.rate, single(0.936) * Ac - single(0.418) * As), 1e-12);
}

// The default modulus k*x limits the rising branch: c = 10 takes 500.
TEST(StiffClayWet, InitialModulusLimitsTheCurve) {
  auto s = wet_clay_wall();
  const StiffClaySide r = stiff_clay_wet_side(*s, true, 36, 10, 10, 0.07, 0.005, 500);
  const double Es = 500.0 * 36;
  EXPECT_EQ(r.curve.modulus, Es);
  int limited = 0;
  for (int k = 0; k < kCurvePoints; ++k) {
    const double y = r.curve.y[k];
    const double free = static_p(y, r.pc, 0.06, r.As);
    EXPECT_DOUBLE_EQ(r.curve.p[k], std::min(free, Es * y)) << k;
    limited += Es * y < free;
  }
  EXPECT_GT(limited, 0);
}

TEST(StiffClayWet, SlopedExcavationReducesTheWedgeOnTheExcavationSideOnly) {
  auto s = wet_clay_wall();
  s->soil.BETAE = 10.0;
  const double f = 1.0 / (1.0 + std::tan(10.0 / 57.295799255371094));
  const double pct = (single(2.83) * 10 + 0.84) * 36 + 240;
  EXPECT_LT(rel(stiff_clay_wet_side(*s, true, 36, 10, 10, 0.07, 0.005, 1e9).pc, pct * f), 1e-12);
  EXPECT_LT(rel(stiff_clay_wet_side(*s, false, 36, 10, 10, 0.07, 0.005, 1e9).pc, pct), 1e-12);
}

TEST(StiffClayWet, ContinuousWallUsesPassiveResistanceAndAOneFootWidth) {
  auto s = wet_clay_wall();
  s->soil.WA = 12.0;
  s->soil.WP = 24.0;
  s->soil.RWAP = 1.0;
  s->soil.QUNI = 1.0;
  const StiffClaySide e = stiff_clay_wet_side(*s, true, 36, 10, 8, 0.07, 0.005, 1e9);
  EXPECT_LT(rel(e.pc, (0.07 * 36 + 20) * 24), 1e-12);
  EXPECT_NEAR(e.y50, 0.06, 1e-15);
  const StiffClaySide b = stiff_clay_wet_side(*s, false, 156, 10, 8, 0.07, 0.005, 1e9);
  EXPECT_LT(rel(b.pc, (1.0 + 0.07 * 156 + 20) * 24), 1e-12);
}

// No strength and no weight, a curve at the side's surface, or one above
// it: finite zeros.
TEST(StiffClayWet, DegenerateSoilGivesFiniteCurves) {
  for (int kcyc : {0, 1}) {
    auto s = wet_clay_wall(kcyc);
    for (const StiffClaySide& r : {stiff_clay_wet_side(*s, true, 36, 0, 0, 0, 0.004, 1e9),
                                   stiff_clay_wet_side(*s, true, 0, 10, 10, 0.07, 0.005, 500),
                                   stiff_clay_wet_side(*s, false, -30, 10, 10, 0.07, 0.005, 500)}) {
      for (int k = 0; k < kCurvePoints; ++k) {
        EXPECT_TRUE(std::isfinite(r.curve.y[k])) << kcyc << " " << k;
        EXPECT_TRUE(std::isfinite(r.curve.p[k])) << kcyc << " " << k;
        EXPECT_GE(r.curve.y[k], 0.0);
        EXPECT_EQ(r.curve.p[k], 0.0);
      }
    }
  }
}

TEST(StiffClayWet, LayerMeanStrength) {
  auto s = soil_wall(1, 30, 12.0, 120.0, 48.0, 12.0);
  add_layer(*s, 2, 0, 360, 0.07, 10, 30);
  // The p-y layer 0..240 below the excavation takes c from 10 to 30.
  const PyLayers L = PYLAYERS(*s);
  ASSERT_EQ(L.SDC[0], 10.0);
  ASSERT_EQ(L.SDC[1], 30.0);
  EXPECT_DOUBLE_EQ(layer_mean_strength(L, 0, 120), 15.0);
  EXPECT_DOUBLE_EQ(layer_mean_strength(L, 0, 240), 20.0);
  // Within 1e-5 of the top: c there, not the mean.
  EXPECT_DOUBLE_EQ(layer_mean_strength(L, 0, 5e-6), 10 + 20 * 5e-6 / 240);
  EXPECT_DOUBLE_EQ(layer_mean_strength(L, 0, 2e-5), 10 + 10 * 2e-5 / 240);
}

// The whole generator on one layer of c running 10..30 over 0..360 (the p-y
// layer 0..240 below the excavation has c = 50/3 + D/16): the report block
// of the first curve byte for byte, the average strengths of both sides and
// the layer resistance.
TEST(StiffClayWet, GeneratorReportsAndSumsTheLayer) {
  auto s = soil_wall(1, 30, 12.0, 120.0, 48.0, 12.0);
  s->soil.RWAP = 4.0;
  add_layer(*s, 2, 0, 360, 0.07, 10, 30, 0, 0.005, 0);
  build_side_profiles(*s);
  PyLayers L;
  OutFile file;
  const auto run = testing::run_step(*s, "", [&](Store& st) {
    L = PYLAYERS(st);
    ASSERT_TRUE(file.open(st.run.py_path));
    STIFFW(st, L, file, 0, 0, 4);
    file.close();
  });
  ASSERT_FALSE(run.ended) << run.message;
  const std::string block =
      "\n\n         AT THE EXCAVATION SIDE\n\n\n"
      "         DEPTH BELOW GS      DIAM        C         CAVG    GAMMA AVG      E50         KPY\n"
      "               FT             IN     LBS/IN**2  LBS/IN**2  LBS/IN**3              "
      "LBS/IN**3\n"
      "               0.01         12.000   1.00E+01   1.00E+01   7.00E-02  5.0000E-03 "
      "5.00000E+02\n"
      "\n\n"
      "                                      Y                   P\n"
      "                                      IN               LBS/IN\n"
      "                                    0.000               0.000\n";
  EXPECT_NE(run.report.find(block), std::string::npos) << run.report;
  // Second curve, D = 60: c = 15. Excavation side: mean from the top,
  // (10 + 15)/2 = 12.5; backfill side: the trapezoid from the first curve,
  // (10.008 + 15)/2 = 12.504.
  const auto lines = split_lines(run.report);
  std::vector<std::string> data;
  for (const auto& l : lines) {
    if (l.rfind("               5.00 ", 0) == 0 || l.rfind("              15.00 ", 0) == 0) {
      data.push_back(l);
    }
  }
  // Excavation and backfill of D = 60, then the excavation side of D = 180.
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[0].substr(34, 22), "   1.50E+01   1.25E+01");
  EXPECT_EQ(data[1].substr(34, 22), "   1.50E+01   1.25E+01");
  // Layer resistance: trapezoids of pc*r over the curve depths.
  double S = 0.0, prev = 0.0;
  for (int j = 0; j < 5; ++j) {
    const double D = L.DPY[j];
    const double c = 10 + D / 12;
    const double ca = 0.5 * (10 + c);
    const double pc = std::min((single(2.83) * ca + 0.84) * D + 24 * ca, 132 * c);
    const double As = stiff_clay_as(D / 12);
    if (j > 0)
      S += 0.5 * (prev + pc) * (single(1.225) * std::sqrt(As) - single(0.411) - 0.75 * As) *
           (D - L.DPY[j - 1]);
    prev = pc;
  }
  EXPECT_LT(rel(L.PUSUM[0], S), 1e-9) << L.PUSUM[0] << " vs " << S;
  const auto f = split_lines(testing::read_file(s->run.py_path));
  ASSERT_EQ(f.size(), 5u * 35u);
  EXPECT_EQ(f[0] + "\n", free_line({120.10000000149011612, 34}));
  EXPECT_EQ(f[1], "    1  0.000E+00  0.000E+00");
}

// Through PYGEN: type 2 layers are no longer refused.
TEST(StiffClayWet, GeneratorTakesTypeTwo) {
  auto s = wet_clay_wall();
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  EXPECT_NE(run.report.find("THE SOIL IS A STIFF CLAY WITH FREE WATER      \n"), std::string::npos);
  EXPECT_EQ(split_lines(testing::read_file(s->run.py_path)).size(), 1u + 5u * 35u);
}

// Stiff clay without free water: the same wall, c = 10, unit weight 0.07.
std::unique_ptr<Store> dry_clay_wall(int kcyc = 1, double ncyc = 0.0) {
  auto s = soil_wall(1, 30, 12.0, 120.0, 48.0, 12.0);
  s->soil.KCYC = kcyc;
  s->soil.NCYC = ncyc;
  s->soil.RWAP = 4.0;
  add_layer(*s, 3, 0, 360, 0.07, 10, 10, 0, 0.005);
  build_side_profiles(*s);
  return s;
}

const double kDryM[13] = {0.00001, 0.00005, 0.0001, 0.0005, 0.001, 0.005, 0.01,
                          0.025,   0.05,    0.075,  0.1,    0.25,  0.5};

// z = 36: pu = 3*10*12 + 0.07*12*36 + 0.5*10*36 = 570.24 below 9*c*b = 1080;
// y50 = 2.5*0.005*12 = 0.15. Static: points at 16, 18 and 20 y50 are pu.
TEST(StiffClayDry, StaticCurvePointByPoint) {
  auto s = dry_clay_wall(1, 7.0);
  const StiffClayDrySide r = stiff_clay_dry_side(*s, true, 36, 36, 10, 10, 0.07, 0.005);
  EXPECT_EQ(s->soil.NCYC, 1.0) << "static loading leaves one cycle in the store";
  EXPECT_EQ(r.L, 0.0);
  EXPECT_NEAR(r.pu, 570.24, 1e-10);
  EXPECT_NEAR(r.y50, 0.15, 1e-15);
  for (int k = 0; k < kCurvePoints; ++k) {
    SCOPED_TRACE(k);
    const double y = k == 0 ? 0 : k <= 13 ? 2.4 * single(kDryM[k - 1]) : 2.4 + 0.3 * (k - 14);
    EXPECT_LT(rel(r.curve.y[k], y), 1e-12);
    const double p = k >= 14 ? 570.24 : 0.5 * 570.24 * std::pow(y / 0.15, 0.25);
    EXPECT_LT(rel(r.curve.p[k], p), 1e-12);
  }
}

// NCYC = 100: L = 2, the fourth-root law stretched by 2.2, point 17 at
// 1.25*35.2 = 44 y50.
TEST(StiffClayDry, CyclicCurveStretchesTheDeflections) {
  auto s = dry_clay_wall(0, 100.0);
  const StiffClayDrySide r = stiff_clay_dry_side(*s, true, 36, 36, 10, 10, 0.07, 0.005);
  EXPECT_DOUBLE_EQ(r.L, 2.0);
  EXPECT_EQ(s->soil.NCYC, 100.0);
  EXPECT_NEAR(r.curve.y[16], 44 * 0.15, 1e-5);
  EXPECT_NEAR(r.curve.y[15], 0.5 * (2.4 + 6.6), 1e-5);
  for (int k = 0; k < kCurvePoints; ++k) {
    const double y = r.curve.y[k];
    const double p = std::min(570.24, 0.5 * 570.24 * std::pow(y / (single(2.2) * 0.15), 0.25));
    EXPECT_LT(rel(r.curve.p[k], p), 1e-6) << k;
  }
  EXPECT_NEAR(r.curve.p[14] / 570.24, 0.5 * std::pow(16 / 2.2, 0.25), 1e-6);
  EXPECT_EQ(r.curve.p[16], 570.24);
}

// Fewer than one cycle counts as one: no negative stretch, no 0/0.
TEST(StiffClayDry, FewerThanOneCycleCountsAsOne) {
  for (double n : {1.0e-6, 0.01, 0.5}) {
    auto s = dry_clay_wall(0, n);
    const StiffClayDrySide r = stiff_clay_dry_side(*s, true, 36, 36, 10, 10, 0.07, 0.005);
    EXPECT_EQ(r.L, 0.0) << n;
    for (int k = 1; k < kCurvePoints; ++k) {
      EXPECT_TRUE(std::isfinite(r.curve.p[k])) << n << " " << k;
      EXPECT_GT(r.curve.y[k], r.curve.y[k - 1]) << n << " " << k;
      EXPECT_GE(r.curve.p[k], r.curve.p[k - 1]) << n << " " << k;
    }
  }
}

TEST(StiffClayDry, UltimateResistanceBranches) {
  auto s = dry_clay_wall();
  // Deep: capped at 9*c*b, with c, not the average.
  EXPECT_DOUBLE_EQ(stiff_clay_dry_side(*s, true, 200, 200, 10, 10, 0.07, 0.005).pu, 1080.0);
  EXPECT_NEAR(stiff_clay_dry_side(*s, true, 36, 36, 12, 8, 0.07, 0.005).pu,
              3 * 8 * 12 + 0.07 * 12 * 36 + 0.5 * 8 * 36, 1e-10);
  // The wedge takes z, the continuous-wall branch x.
  EXPECT_NEAR(stiff_clay_dry_side(*s, false, 156, 36, 10, 10, 0.07, 0.005).pu, 570.24, 1e-10);
  s->soil.BETAE = 10.0;
  const double f = 1.0 / (1.0 + std::tan(10.0 / 57.295799255371094));
  EXPECT_LT(rel(stiff_clay_dry_side(*s, true, 36, 36, 10, 10, 0.07, 0.005).pu, 570.24 * f), 1e-12);
  EXPECT_NEAR(stiff_clay_dry_side(*s, false, 36, 36, 10, 10, 0.07, 0.005).pu, 570.24, 1e-10);
  s->soil.BETAE = 0.0;
  s->soil.WA = s->soil.WP = 24.0;
  s->soil.RWAP = 1.0;
  s->soil.QUNI = 1.0;
  const StiffClayDrySide e = stiff_clay_dry_side(*s, true, 36, 36, 10, 10, 0.07, 0.005);
  EXPECT_LT(rel(e.pu, (0.07 * 36 + 20) * 24), 1e-12);
  EXPECT_NEAR(e.y50, 2.5 * 0.005 * 12, 1e-15);
  const StiffClayDrySide b = stiff_clay_dry_side(*s, false, 156, 36, 10, 10, 0.07, 0.005);
  EXPECT_LT(rel(b.pu, (1.0 + 0.07 * 156 + 20) * 24), 1e-12);
}

TEST(StiffClayDry, EquivalentDepth) {
  const double c = 10, g = 0.07, b = 12;
  const double xr = 6 * c * b / (g * b + 0.5 * c);
  const double a = 0.5 * g * b + 0.25 * c, q = 3 * c * b;
  const double F = (a * xr + q) * xr;
  EXPECT_NEAR(stiff_clay_dry_eqdepth(c, g, b, a * 400 + q * 20), 20.0, 1e-9);
  EXPECT_NEAR(stiff_clay_dry_eqdepth(c, g, b, F), xr, 1e-9);
  EXPECT_NEAR(stiff_clay_dry_eqdepth(c, g, b, F + 1080 * 5), xr + 5, 1e-9);
  EXPECT_EQ(stiff_clay_dry_eqdepth(c, g, b, 0.0), 0.0);
  EXPECT_EQ(stiff_clay_dry_eqdepth(0, 0, b, 500.0), 0.0) << "no resistance: depth 0";
  EXPECT_NEAR(stiff_clay_dry_eqdepth(0, g, b, 0.42 * 100), 10.0, 1e-9) << "weight alone";
}

TEST(StiffClayDry, MeanBelowTheStrengthCurveWarnsAndGoesOn) {
  auto s = dry_clay_wall();
  PyLayers L;
  double ca = 0.0;
  const auto run = testing::run_step(*s, "", [&](Store& st) {
    L = PYLAYERS(st);
    ca = stiff_clay_dry_mean(st, L, 0, 300.0);
  });
  ASSERT_FALSE(run.ended) << run.message;
  EXPECT_EQ(ca, 10.0);
  EXPECT_EQ(run.report,
            "\n                             **** WARNING ****\n"
            "     THE VALUE OF X = 0.30E+03IS BEYOND THE EXTENT OF THE\n"
            "     INPUT CURVE FOR STRENGTH\n");
}

// Two layers of stiff clay without free water: the report block of the
// first curve, the layer sum of the first layer and the equivalent depth of
// the second.
TEST(StiffClayDry, GeneratorReportsAndUsesTheEquivalentDepth) {
  auto s = soil_wall(1, 30, 12.0, 120.0, 48.0, 12.0);
  s->soil.RWAP = 4.0;
  add_layer(*s, 3, 0, 160, 0.07, 10, 10, 0, 0.005);
  add_layer(*s, 3, 160, 400, 0.07, 4, 4, 0, 0.0);
  build_side_profiles(*s);
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  const std::string block =
      "\n\n         AT THE EXCAVATION SIDE\n\n\n"
      "          DEPTH BELOW GS     DIAM        C       CAVG    GAMMA AVG     E50\n"
      "                FT            IN     LBS/IN**2 LBS/IN**2 LBS/IN**3 \n"
      "                0.01         12.000  1.00E+01  1.00E+01  7.00E-02  5.0000E-03\n"
      "\n\n"
      "                                      Y                   P\n"
      "                                      IN               LBS/IN\n"
      "                                  0.00000             0.00000\n";
  EXPECT_NE(run.report.find(block), std::string::npos) << run.report;
  EXPECT_NE(run.report.find("THE SOIL IS A STIFF CLAY WITHOUT FREE WATER   \n"), std::string::npos);
  // Layer 1 runs 0..40 below the excavation: pu = 360 + 5.84 z.
  const double d[5] = {0.10000000149011612, 10, 20, 30, 40 - 0.10000000149011612};
  double S = 0.0;
  for (int j = 1; j < 5; ++j) S += 0.5 * (720 + 5.84 * (d[j - 1] + d[j])) * (d[j] - d[j - 1]);
  const double zeq = stiff_clay_dry_eqdepth(4, 0.07, 12, S);
  // First curve of layer 2 at D = 40.1: z = 0.1 + zeq, c = 4, e50 0.011.
  const double z = 40.10000000149011612 - 40 + zeq;
  const double pu = std::min(144 + 0.84 * z + 2 * z, 432.0);
  const auto file = split_lines(testing::read_file(s->run.py_path));
  ASSERT_GT(file.size(), 1u + 5 * 35 + 17);
  EXPECT_EQ(file[1 + 5 * 35], split_lines(free_line({160.10000000149011612, 34}))[0]);
  EXPECT_EQ(file[1 + 5 * 35 + 15],
            format("I5,2(1X,1PE10.3)", {15, pu, 16 * 2.5 * single(0.011) * 12}).substr(0, 27));
}

}  // namespace
}  // namespace korven
