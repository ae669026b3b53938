// Rock and weak rock p-y curves: the closed-form points on each branch, the
// p-multiplier on the rising part of rock only, the mean strength and depth
// into the rock of weak rock, the zero-strength stop, the values the curve
// cannot use, and the generator's report and file lines.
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

double rel(double a, double b) { return std::fabs(a - b) / std::max(1e-300, std::fabs(b)); }

// English wall, excavation at 120 in, WA = WP = 24 (no spacing factor), one
// layer of the given type from the top of the wall down to 360 in.
std::unique_ptr<Store> rock_wall(int type, double qu, double qub, double e50 = 0.0, double eu = 0.0,
                                 double rqd = 0.0, int kcyc = 1) {
  auto s = soil_wall(1, 20, 12.0, 120.0, 24.0, 24.0);
  s->soil.KCYC = kcyc;
  s->soil.NCYC = 10;
  add_layer(*s, type, 0, 360, 0.08, qu, qub, 0, e50, eu);
  s->soil.KOPT[0] = s->soil.KOPTB[0] = rqd;
  build_side_profiles(*s);
  return s;
}

// su = 1000 psi, b = 24 in: Es = 2e6, y1 = 0.0096, p1 = 19200, y2 = 0.0576.
TEST(Rock, CurvePointByPoint) {
  const double y1 = 0.00039999998989515007 * 24, p1 = 2e6 * y1;
  const double y2 = (24000 - p1) / 1e5 + y1, dy = y2 / 15;
  EXPECT_NEAR(y2, 0.0576, 1e-8);
  const double residual = 0.5 * 0.08 * 24 * 12;  // far below su*b
  for (double pf : {1.0, 0.5}) {
    const SideCurve c = rock_side(1000, 0.08, 24, 12, pf);
    for (int k = 0; k < kCurvePoints; ++k) {
      SCOPED_TRACE(::testing::Message() << "pf " << pf << " point " << k + 1);
      const double y = k * dy;
      EXPECT_NEAR(c.y[k], y, 1e-15);
      // Points 1-3 on the initial modulus, 4-15 on the second line, 16 and
      // 17 the residual, which the p-multiplier does not touch.
      const double p = k < 3 ? 2e6 * y * pf : k < 15 ? (p1 + 1e5 * (y - y1)) * pf : residual;
      EXPECT_LT(rel(c.p[k], p), 1e-12) << c.p[k] << " vs " << p;
    }
    EXPECT_NEAR(c.p[14], 23616 * pf, 1e-4) << "point 15 at 14/15 y2";
  }
}

// With b = 18 the sum of 15 steps lands an ulp below y2; point 16 still
// stands for y2 and takes the residual.
TEST(Rock, PointSixteenIsAtTheStrengthLossWhateverTheRounding) {
  for (double b : {12.0, 18.0, 24.0, 36.0, 0.3, 0.6}) {
    const SideCurve c = rock_side(1000, 0.08, b, 12, 1.0);
    EXPECT_EQ(c.p[15], 0.5 * 0.08 * b * 12) << b;
    EXPECT_EQ(c.p[16], 0.5 * 0.08 * b * 12) << b;
    EXPECT_LT(c.p[14], 1000 * b) << b;
  }
}

TEST(Rock, NoStrengthGivesTheResidualWithoutNaN) {
  const SideCurve c = rock_side(0.0, 0.08, 24, 12, 1.0);
  for (int k = 0; k < kCurvePoints; ++k) {
    EXPECT_NEAR(c.y[k], k * 0.0024 * 24 / 15, 1e-9) << k;
    EXPECT_EQ(c.p[k], k < 15 ? 0.0 : 11.52) << k;
  }
}

// The generator: rock heading in place of the side heading, D format points,
// no multiplier line, file lines "I5,1X,1P,2E10.3", static equal to cyclic.
TEST(Rock, GeneratorReportAndFileLines) {
  auto s = rock_wall(6, 2000, 2000);
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  const std::string exc =
      "\n\n                 DEPTH-EXCAVATION SIDE     DIAM        C       \n"
      "                              IN            IN     LBS/IN**2 \n"
      "                              0.10         24.000   1.0E+03\n"
      "                                      Y                   P\n"
      "                                      IN               LBS/IN\n"
      "                                0.000D+00           0.000D+00\n"
      "                                0.384D-02           0.768D+04\n";
  EXPECT_NE(run.report.find(exc), std::string::npos) << run.report;
  // Backfill at x = 0.1 + 120: residual 0.5*0.08*24*120.1 = 115.296.
  const std::string bak =
      "\n\n                 DEPTH-BACKFILL SIDE       DIAM        C       \n"
      "                              IN            IN     LBS/IN**2 \n"
      "                            120.10         24.000   1.0E+03\n";
  EXPECT_NE(run.report.find(bak), std::string::npos);
  EXPECT_EQ(run.report.find("P-Multiplier"), std::string::npos);
  EXPECT_EQ(run.report.find("AT THE EXCAVATION SIDE"), std::string::npos);
  const auto file = split_lines(testing::read_file(s->run.py_path));
  ASSERT_EQ(file.size(), 1u + 5u * 35u);
  EXPECT_EQ(file[1] + "\n", free_line({120.10000000149011612, 34}));
  EXPECT_EQ(file[2], "    1  0.000E+00 0.000E+00");
  EXPECT_EQ(file[3], "    2  7.680E+03 3.840E-03");
  EXPECT_EQ(file[1 + 34], "   17  1.153E+02 6.144E-02");
  auto cyc = rock_wall(6, 2000, 2000, 0, 0, 0, 0);
  const auto crun = testing::run_step(*cyc, "", PYGEN);
  ASSERT_FALSE(crun.ended);
  EXPECT_EQ(testing::read_file(cyc->run.py_path), testing::read_file(s->run.py_path));
}

// A y-multiplier of 2 doubles the deflections written, while p follows the
// unscaled, evenly spaced points; the p-multiplier acts on the rising part.
TEST(Rock, MultipliersOnTheWrittenPoints) {
  auto s = rock_wall(6, 2000, 2000);
  s->control.NPYMF = 2;
  s->soil.KPYMF = 0;
  s->soil.ZPYMF[0] = 0;
  s->soil.ZPYMF[1] = 400;
  s->soil.PPYMF[0] = s->soil.PPYMF[1] = 0.5;
  s->soil.YPYMF[0] = s->soil.YPYMF[1] = 2.0;
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  const auto file = split_lines(testing::read_file(s->run.py_path));
  EXPECT_EQ(file[3], "    2  3.840E+03 7.680E-03");
  EXPECT_EQ(file[4], "    3  7.680E+03 1.536E-02");
  EXPECT_EQ(file[1 + 34], "   17  1.153E+02 1.229E-01");
}

// qa = 1000, RQD = 50, b = 24, xr = 24, Eu = 1e5, krm = 0.0005.
TEST(WeakRock, CurvePointByPoint) {
  const WeakRockSide r = weak_rock_side(1000, 50, 0.0005, 1e5, 24, 24);
  const double alpha = 1 - 50 * 0.006666666828095913;
  EXPECT_NEAR(r.pu, 38400, 1e-3);
  EXPECT_LT(rel(r.pu, alpha * 1000 * (24 + 1.399999976158142 * 24)), 1e-14);
  EXPECT_LT(rel(r.Kmi, (100 + 400 * 24 / 72.0) * 1e5), 1e-14);
  EXPECT_NEAR(r.yrm, 0.012, 1e-15);
  EXPECT_NEAR(r.yA, 3.368e-4, 5e-7);
  const std::vector<double> m = {0.0005, 0.001, 0.003, 0.006, 0.009, 0.02, 0.04, 0.06, 0.08,
                                 0.1,    0.25,  0.5,   0.75,  1,     4,    8,    12};
  for (int k = 0; k < kCurvePoints; ++k) {
    SCOPED_TRACE(k + 1);
    const double y = r.yrm * static_cast<float>(m[k]);
    EXPECT_EQ(r.curve.y[k], y);
    const double p = k < 6 ? r.Kmi * y : 0.5 * r.pu * std::pow(y / r.yrm, 0.25);
    EXPECT_LT(rel(r.curve.p[k], p), 1e-13);
  }
  EXPECT_NEAR(r.curve.p[0], 140, 1e-4);
  EXPECT_NEAR(r.curve.p[5], 5600, 1e-3);
  EXPECT_NEAR(r.curve.p[13], 19200, 1e-3);
  EXPECT_LT(r.curve.p[16], r.pu) << "the cap lies beyond the last point";
}

TEST(WeakRock, DeepRockAndRockQuality) {
  const WeakRockSide deep = weak_rock_side(1000, 0, 0.0005, 1e5, 100, 24);
  EXPECT_EQ(deep.alpha, 1.0);
  EXPECT_LT(rel(deep.pu, 5.199999809265137 * 1000 * 24), 1e-14);
  EXPECT_EQ(deep.Kmi, 5e7);
  const WeakRockSide deeper = weak_rock_side(1000, 0, 0.0005, 1e5, 200, 24);
  EXPECT_EQ(deeper.curve.p, deep.curve.p);
  EXPECT_NEAR(weak_rock_side(1000, 100, 0.0005, 1e5, 0, 24).alpha, 1.0 / 3, 1e-7);
  // At the rock surface the modulus is 100*Eu and pu = alpha*qa*b.
  const WeakRockSide top = weak_rock_side(1000, 0, 0.0005, 1e5, 0, 24);
  EXPECT_EQ(top.Kmi, 1e7);
  EXPECT_EQ(top.pu, 24000);
}

// A strength of 0 gives no resistance and no NaN.
TEST(WeakRock, NoStrengthNoResistance) {
  const WeakRockSide r = weak_rock_side(0, 50, 0.0005, 1e5, 0.1, 24);
  for (double p : r.curve.p) EXPECT_EQ(p, 0.0);
}

// Two weak rock layers over soft clay, with a rock layer between: the mean
// strength of layer 1 from its top, of a lower layer from the strength just
// below its top; the depth into the rock counts the rock layers above.
TEST(WeakRock, MeanStrengthAndDepthIntoTheRock) {
  auto s = soil_wall(1, 40, 12.0, 120.0, 24.0, 24.0);
  add_layer(*s, 7, 0, 160, 0.08, 1000, 2000, 0, 0.0005, 1e5);
  add_layer(*s, 6, 160, 200, 0.08, 3000, 3000);
  add_layer(*s, 7, 200, 260, 0.08, 500, 800, 0, 0.0005, 1e5);
  add_layer(*s, 1, 260, 300, 0.08, 5, 5);
  add_layer(*s, 7, 300, 400, 0.08, 700, 700, 0, 0.0005, 1e5);
  const PyLayers L = PYLAYERS(*s);
  ASSERT_EQ(L.NPYL, 5);
  // Layer 1 runs 0..40 below the excavation and takes the soil layer's top
  // and bottom strengths, 1000 and 2000, as its own.
  EXPECT_EQ(weak_rock_mean_strength(*s, L, 0, 0.0, 1750), 1750);
  EXPECT_EQ(weak_rock_mean_strength(*s, L, 0, 9e-6, 1750), 1750);
  EXPECT_NEAR(weak_rock_mean_strength(*s, L, 0, 20, 1500), 0.5 * (1000 + 1500), 1e-9);
  // Layer 3 (80..140): qa = (qu + 500)/2.
  EXPECT_NEAR(weak_rock_mean_strength(*s, L, 2, 110, 650), 575, 1e-6);
  EXPECT_NEAR(weak_rock_depth(L, 0, 10), 10, 1e-7);
  EXPECT_NEAR(weak_rock_depth(L, 2, 80.1), 0.1 + 40 + 40, 1e-7);
  // Layer 5 lies below the clay: only its own depth counts.
  EXPECT_NEAR(weak_rock_depth(L, 4, 190), 10, 1e-7);
  // The backfill depth is larger by HF - LTOP(1).
  EXPECT_NEAR(weak_rock_depth(L, 2, 80.1 + 120) - weak_rock_depth(L, 2, 80.1), 120, 1e-9);
}

// The generator: the side heading and the weak rock block, E format points
// without a multiplier line, file lines "I5,2(2X,E10.3)"; Eu is the top KPY.
TEST(WeakRock, GeneratorReportAndFileLines) {
  auto s = rock_wall(7, 1000, 1000, 0.0005, 1e5, 50);
  s->soil.KPYB[0] = 9e9;  // not used: Eu is given at the top of the layer
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  const std::string exc =
      "\n\n         AT THE EXCAVATION SIDE\n\n\n"
      "            DEPTH B GS   DIAM       Qu        Eu    GAMMA AVG      E50       RQD\n"
      "                FT       IN    LBS/IN**2 LBS/IN**2 LBS/IN**3                 %\n"
      "                0.01    24.000  1.00E+03  1.00E+05  8.00E-02   5.000E-04   50.000\n"
      "                                     Y                   P\n"
      "                                     IN                LBS/IN\n"
      "                                0.600E-05           0.603E+02\n";
  EXPECT_NE(run.report.find(exc), std::string::npos) << run.report;
  EXPECT_NE(run.report.find("         AT THE BACKFILL SIDE\n"), std::string::npos);
  EXPECT_EQ(run.report.find("P-Multiplier"), std::string::npos);
  const auto file = split_lines(testing::read_file(s->run.py_path));
  ASSERT_EQ(file.size(), 1u + 5u * 35u);
  // Point 1 at xr = 0.1: Kmi = (100 + 400*0.1/72)*1e5.
  const double kmi = (100 + 400 * (0.10000000149011612 + 9.99999993922529E-9) / 72) * 1e5;
  EXPECT_EQ(file[2],
            format("I5,2(2X,E10.3)", {1, kmi * 0.012 * 0.0005f, 0.012 * 0.0005f}).substr(0, 29));
  EXPECT_EQ(file[2], "    1   0.603E+02   0.600E-05");
  auto cyc = rock_wall(7, 1000, 1000, 0.0005, 1e5, 50, 0);
  ASSERT_FALSE(testing::run_step(*cyc, "", PYGEN).ended);
  EXPECT_EQ(testing::read_file(cyc->run.py_path), testing::read_file(s->run.py_path));
}

// A strength of 0 below the first curve of a layer stops the run without a
// code, after the curves before it; E50, KPY and RQD the curve cannot use
// end the run with an input error naming the layer.
TEST(WeakRock, ZeroStrengthStopsAndUnusableValues) {
  auto s = rock_wall(7, 0, 0, 0.0005, 1e5, 50);
  ::testing::internal::CaptureStderr();
  const auto run = testing::run_step(*s, "", PYGEN);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.kind, RunEnd::Kind::StopCode);
  EXPECT_EQ(run.message, "");
  EXPECT_NE(err.find("\n       --------------------WARNING----------------------\n"
                     "       THE COHESIVE STRENGTH IS 0 FOR ROCK ACCORING TO THE INPUT\n"
                     "       DATA. PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.\n"),
            std::string::npos)
      << err;
  EXPECT_NE(run.report.find("AT THE BACKFILL SIDE"), std::string::npos) << "first curve kept";

  struct Case {
    double e50, eu, rqd;
    const char* what;
  };
  for (const Case& c :
       {Case{0, 1e5, 50, "E50"}, Case{0.0005, 0, 50, "KPY"}, Case{0.0005, 1e5, 101, "rock quality"},
        Case{0.0005, 1e5, -1, "rock quality"}}) {
    auto w = rock_wall(7, 1000, 1000, c.e50, c.eu, c.rqd);
    const auto r = testing::run_step(*w, "", PYGEN);
    ASSERT_TRUE(r.ended) << c.what;
    EXPECT_EQ(r.kind, RunEnd::Kind::InputError);
    EXPECT_NE(r.message.find("p-y layer 1 (weak rock)"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(c.what), std::string::npos) << r.message;
  }
}

// Soft clay below rock: the rock adds nothing to the resistance above the
// clay, so the clay's curves start as at a ground surface.
TEST(Rock, LayerBelowRockHasNoEquivalentDepth) {
  auto s = soil_wall(1, 30, 12.0, 120.0, 48.0, 12.0);
  s->soil.RWAP = 4.0;
  add_layer(*s, 6, 0, 160, 0.08, 2000, 2000);
  add_layer(*s, 1, 160, 400, 0.07, 2, 2, 0, 0.01);
  build_side_profiles(*s);
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  // First clay curve at D = 40.1: z = 0.1, with the mean unit weight over
  // the whole 40.1 (rock and clay).
  const double z = 40.10000000149011612 - 40;
  const double np = 3 + GAMEXC(*s, 40.10000000149011612) * z / 2 + 0.5 * z / 12;
  EXPECT_NEAR(GAMEXC(*s, 40.10000000149011612), (0.08 * 40 + 0.07 * z) / 40.10000000149011612,
              1e-14);
  const auto file = split_lines(testing::read_file(s->run.py_path));
  ASSERT_GT(file.size(), 1u + 5 * 35 + 17);
  EXPECT_EQ(file[1 + 5 * 35 + 17], format("I5,2(1X,1PE10.3)", {17, np * 24, 2.88}).substr(0, 27));
}

}  // namespace
}  // namespace korven
