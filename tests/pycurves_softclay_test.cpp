// Soft clay p-y curves: the closed-form curve at a depth point by point, the
// cyclic, sloped and continuous-wall variants, the default strain factor,
// the equivalent depth of a lower layer, and the whole generator's output.
#include <cmath>
#include <string>
#include <vector>

#include "engine/run_end.h"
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

const double kThird = 0.3333333432674408;
const std::vector<double> kM = {0,     0.00025, 0.0025, 0.0075, 0.02, 0.04, 0.06, 0.1, 0.15,
                                0.225, 0.3,     0.4,    0.5,    0.65, 0.8,  1.0,  1.2};

// English soldier-pile wall (WA = 48, WP = 12, so not continuous), excavation
// at 120 in, one soft clay of c = 5 psi, unit weight 0.07, E50 0.01, dry.
std::unique_ptr<Store> clay_wall(int kcyc = 1) {
  auto s = soil_wall(1, 20, 12.0, 120.0, 48.0, 12.0);
  s->soil.KCYC = kcyc;
  s->soil.NCYC = 100;
  s->soil.RWAP = 4.0;
  add_layer(*s, 1, 0, 360, 0.07, 5, 5, 0, 0.01);
  build_side_profiles(*s);
  return s;
}

double rel(double a, double b) { return std::fabs(a - b) / std::max(1.0, std::fabs(b)); }

// D = 36 below the excavation, excavation side: Np = 3 + 0.07*36/5 +
// 0.5*36/12 = 5.004, pu = Np*c*b = 300.24, y50 = 2.5*0.01*12 = 0.3.
TEST(SoftClay, StaticCurveAtADepthPointByPoint) {
  auto s = clay_wall();
  const double gam = GAMEXC(*s, 36.0);
  EXPECT_DOUBLE_EQ(gam, 0.07);
  const SoftClaySide r = soft_clay_side(*s, true, 36.0, 36.0, 5.0, gam, 0.01);
  EXPECT_NEAR(r.pu, 300.24, 1e-10);
  EXPECT_NEAR(r.y50, 0.3, 1e-15);
  for (int k = 0; k < kCurvePoints; ++k) {
    SCOPED_TRACE(k);
    const double y = 8 * 0.3 * static_cast<double>(static_cast<float>(kM[k]));
    const double p = k == 0 ? 0.0 : k == 16 ? 300.24 : 0.5 * 300.24 * std::pow(y / 0.3, kThird);
    EXPECT_NEAR(r.curve.y[k], y, 1e-15);
    EXPECT_LT(rel(r.curve.p[k], p), 1e-12) << r.curve.p[k] << " vs " << p;
    EXPECT_FALSE(r.curve.small[k]);
  }
  // Point 16 at 8*y50 still follows the cube root, nearly pu.
  EXPECT_NEAR(r.curve.p[15], 300.24, 1e-5);
  EXPECT_DOUBLE_EQ(r.v, r.pu);
  // Backfill at x = 36 + 120: Np = 3 + 0.07*156/5 + 0.5*156/12 = 11.684 > 9.
  const SoftClaySide b = soft_clay_side(*s, false, 156.0, 156.0, 5.0, GAMBAK(*s, 156.0), 0.01);
  EXPECT_NEAR(b.pu, 540.0, 1e-10);
  EXPECT_NEAR(b.curve.p[16], 540.0, 1e-10);
  // Initial modulus: the secant of the cube-root curve at TOLY.
  EXPECT_LT(rel(r.Es, 0.5 * 300.24 * std::pow(0.3 / 1e-14, 0.6666666865348816) / 0.3), 1e-12);
}

// Cyclic: flat at 0.72 pu from 3*y50 when z >= xr; at z = xr/2 the curve
// drops to 0.36 pu at 15*y50 and stays there.
TEST(SoftClay, CyclicBranches) {
  auto s = clay_wall(0);
  const double c = 5, gam = 0.07, b = 12;
  const double xr = 6 * c * b / (0.5 * c + gam * b);
  const SoftClaySide deep = soft_clay_side(*s, true, 2 * xr, 2 * xr, c, gam, 0.01);
  const double y50 = 0.3;
  for (int k = 11; k < kCurvePoints; ++k) {
    EXPECT_NEAR(deep.curve.p[k], 0.7200000286102295 * deep.pu, 1e-9) << k;
  }
  EXPECT_NEAR(deep.v, 0.7200000286102295 * deep.pu, 1e-12);
  const SoftClaySide half = soft_clay_side(*s, true, xr / 2, xr / 2, c, gam, 0.01);
  const double top = 0.7200000286102295 * half.pu;
  // Point 11 (2.4*y50) is still on the cube root; point 12 at 3.2*y50 is on
  // the falling line; point 17 (9.6*y50) too.
  EXPECT_LT(rel(half.curve.p[10], 0.5 * half.pu * std::pow(half.curve.y[10] / y50, kThird)), 1e-12);
  for (int k : {11, 16}) {
    const double y = half.curve.y[k];
    EXPECT_LT(rel(half.curve.p[k], top + (top / 2 - top) * (y - 3 * y50) / (12 * y50)), 1e-12);
  }
  EXPECT_NEAR(half.v, top / 2, 1e-12);
}

TEST(SoftClay, SlopedExcavationReducesOnlyTheUncappedFactor) {
  auto s = clay_wall();
  s->soil.BETAE = 10.0;
  const double f = 1.0 / (1.0 + std::tan(10.0 / 57.295799255371094));
  EXPECT_NEAR(f, 0.8501, 5e-5);
  // z = 96: Np = 3 + 1.344 + 4 = 8.344 -> 7.09 after the slope.
  const SoftClaySide a = soft_clay_side(*s, true, 96, 96, 5, 0.07, 0.01);
  EXPECT_LT(rel(a.pu, 8.344 * f * 60), 1e-12);
  // z = 180: Np = 12, 12*f = 10.2 is still capped.
  const SoftClaySide b = soft_clay_side(*s, true, 180, 180, 5, 0.07, 0.01);
  EXPECT_NEAR(b.pu, 540.0, 1e-10);
  // The backfill side ignores the slope.
  const SoftClaySide c = soft_clay_side(*s, false, 96, 96, 5, 0.07, 0.01);
  EXPECT_LT(rel(c.pu, 8.344 * 60), 1e-12);
}

TEST(SoftClay, ContinuousWallUsesPassiveResistanceAndAOneFootWidth) {
  auto s = clay_wall();
  s->soil.WA = 12.0;
  s->soil.RWAP = 1.0;
  s->soil.WP = 24.0;
  s->soil.QUNI = 1.0;
  const SoftClaySide e = soft_clay_side(*s, true, 36, 36, 5, 0.07, 0.01);
  EXPECT_LT(rel(e.pu, (0.07 * 36 + 10) * 24), 1e-12);
  EXPECT_NEAR(e.y50, 2.5 * 0.01 * 12, 1e-15);
  const SoftClaySide b = soft_clay_side(*s, false, 156, 156, 5, 0.07, 0.01);
  EXPECT_LT(rel(b.pu, (1.0 + 0.07 * 156 + 10) * 24), 1e-12);
}

TEST(SoftClay, NoCohesionNoResistance) {
  auto s = clay_wall();
  const SoftClaySide r = soft_clay_side(*s, true, 36, 36, 0.0, 0.07, 0.01);
  for (double p : r.curve.p) EXPECT_EQ(p, 0.0);
  EXPECT_EQ(r.xr, 0.0 + 12.0) << "no transition depth: the width";
  const SoftClaySide none = soft_clay_side(*s, true, 36, 36, 0.0, 0.0, 0.01);
  EXPECT_EQ(none.xr, 12.0);
  for (double p : none.curve.p) EXPECT_EQ(p, 0.0);
}

TEST(SoftClay, DefaultStrainFactorByCohesion) {
  struct Case {
    int iunit;
    double c, e50;
  };
  for (const Case& k : {Case{1, 3.0, 0.019999999552965164}, Case{1, 5.0, 0.009999999776482582},
                        Case{1, 10.0, 0.004999999888241291}, Case{1, 20.0, 0.004999999888241291},
                        Case{1, 28.0, 0.004000000189989805}, Case{2, 20.0, 0.019999999552965164},
                        Case{2, 40.0, 0.009999999776482582}, Case{2, 100.0, 0.004999999888241291},
                        Case{2, 200.0, 0.004000000189989805}, Case{3, 1.0, 0.004000000189989805}}) {
    EXPECT_EQ(default_e50(k.iunit, k.c), k.e50) << k.iunit << " " << k.c;
  }
}

// Deflections below 1e-14 take the initial modulus, with a warning from the
// second point on.
TEST(SoftClay, TinyDeflectionsUseTheInitialModulus) {
  auto s = clay_wall();
  const SoftClaySide r = soft_clay_side(*s, true, 36, 36, 5, 0.07, 1e-17);
  EXPECT_FALSE(r.curve.small[0]);
  for (int k = 1; k < kCurvePoints; ++k) {
    EXPECT_TRUE(r.curve.small[k]);
    EXPECT_DOUBLE_EQ(r.curve.p[k], r.Es * r.curve.y[k]);
  }
}

TEST(SoftClay, EquivalentDepth) {
  auto s = clay_wall();
  const double c = 5, g = 0.07, b = 12;
  const double xr = 6 * c * b / (g * b + 0.5 * c);
  const double a = 0.5 * g * b + 0.25 * c, q = 3 * c * b;
  const double F = q * xr + a * xr * xr;
  // S below F: the static integral gives z back.
  const double z = 20.0;
  EXPECT_NEAR(soft_clay_eqdepth(*s, c, g, b, a * z * z + q * z), z, 1e-9);
  EXPECT_NEAR(soft_clay_eqdepth(*s, c, g, b, F + 540.0 * 3), xr + 3, 1e-9);
  EXPECT_EQ(soft_clay_eqdepth(*s, c, g, b, 0.0), 0.0);
  s->soil.KCYC = 0;
  const double Fc = 0.7200000286102295 * (g * b * xr * xr / 3 + 1.5 * c * b * xr + c * xr * xr / 6);
  EXPECT_NEAR(soft_clay_eqdepth(*s, c, g, b, Fc + 0.7200000286102295 * 540 * 2), xr + 2, 1e-9);
  EXPECT_EQ(soft_clay_eqdepth(*s, 0.0, 0.0, b, 100.0), 0.0) << "no resistance: depth 0";
}

// The whole generator on one soft clay: the p-y file holds five curves of
// 34 points at X = D + HF, and the report the property block of each side.
TEST(SoftClay, GeneratorWritesFiveCurvesWithBothSides) {
  auto s = clay_wall();
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  const auto file = split_lines(testing::read_file(s->run.py_path));
  ASSERT_EQ(file.size(), 1u + 5u * 35u);
  EXPECT_EQ(file[0] + "\n", free_line({5}));
  EXPECT_EQ(file[1 + 35] + "\n", free_line({156.0, 34}));
  // Curve 2, excavation side point 17 (pu) and backfill side point 17.
  EXPECT_EQ(file[1 + 35 + 17], "   17  3.002E+02  2.880E+00");
  EXPECT_EQ(file[1 + 35 + 34], "   17  5.400E+02  2.880E+00");
  const std::string block =
      "\n\n         AT THE EXCAVATION SIDE\n\n"
      "         DEPTH BELOW GS       DIAM        C       GAMMA AVG      E50\n"
      "               FT             IN     LBS/IN**2  LBS/IN**3\n"
      "              3.00          12.000  5.0000E+00  7.0000E-02   1.0000E-02\n\n"
      "                                     Y,IN             P,LBS/IN\n"
      "                                    0.000               0.000\n"
      "                                    0.001              18.914\n";  // 150.12*0.002^(1/3)
  EXPECT_NE(run.report.find(block), std::string::npos) << run.report;
  EXPECT_NE(run.report.find("         AT THE BACKFILL SIDE\n"), std::string::npos);
}

// A second soft clay layer below the first: its curves use the equivalent
// depth from the resistance of the layer above.
TEST(SoftClay, LowerLayerUsesTheEquivalentDepth) {
  auto s = soil_wall(1, 20, 12.0, 120.0, 48.0, 12.0);
  s->soil.RWAP = 4.0;
  add_layer(*s, 1, 0, 160, 0.07, 5, 5, 0, 0.01);
  add_layer(*s, 1, 160, 400, 0.07, 2, 2, 0, 0.01);
  build_side_profiles(*s);
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  // Layer 1 runs 0..40 below the excavation: its resistance sums the plateau
  // pu = (3 + 0.07 z/5 + z/24)*60 between the curve depths.
  const double d[5] = {0.10000000149011612, 10, 20, 30, 40 - 0.10000000149011612};
  double S = 0.0;
  auto pu = [](double z) { return (3 + 0.07 * z / 5 + z / 24) * 60; };
  for (int j = 1; j < 5; ++j) S += 0.5 * (pu(d[j - 1]) + pu(d[j])) * (d[j] - d[j - 1]);
  const double zeq = soft_clay_eqdepth(*s, 2, 0.07, 12, S);
  // First curve of layer 2 at D = 40.1: z = 0.1 + zeq, c = 2, pu = Np*2*12.
  const double z = 40.10000000149011612 - 40 + zeq;
  const double np = 3 + 0.07 * z / 2 + 0.5 * z / 12;
  const double want = np > 9 ? 216.0 : np * 24;
  const auto file = split_lines(testing::read_file(s->run.py_path));
  ASSERT_GT(file.size(), 1u + 5 * 35 + 17);
  EXPECT_EQ(file[1 + 5 * 35 + 17], format("I5,2(1X,1PE10.3)", {17, want, 2.88}).substr(0, 27));
}

}  // namespace
}  // namespace korven
