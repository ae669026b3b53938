// Services of the p-y criteria: side profiles and their integrals, strength
// values at depth, the multipliers and the point output.
#include <cmath>
#include <string>
#include <vector>

#include "engine/run_end.h"
#include "gtest/gtest.h"
#include "input/soil.h"
#include "pycurves/pycurves.h"
#include "pycurves/pygen_work.h"
#include "pycurves_fixture_test.h"
#include "report/format.h"
#include "run_case.h"

namespace korven {
namespace {

using testing::add_layer;
using testing::soil_wall;

constexpr double kW = 0.035999998450279236;

// English profile: soil from 24 in, a first layer 24..120 whose unit weight
// rises from 0.06 to 0.08, a second 120..240 of 0.07; excavation at 60,
// water at 96 behind and 180 in front.
std::unique_ptr<Store> profile_wall() {
  auto s = soil_wall(1, 20, 12.0, 60.0, 12.0, 12.0);
  s->soil.ZWB = 96.0;
  s->soil.ZWE = 180.0;
  s->soil.QUNI = 0.5;
  add_layer(*s, 1, 24, 120, 0.06, 5, 5);
  s->soil.GAMB[0] = 0.08;
  add_layer(*s, 1, 120, 240, 0.07, 5, 5);
  build_side_profiles(*s);
  return s;
}

struct Layer {
  double zt, zb, gt, gb, wt, wb;
};

std::vector<Layer> layers(const SideProfile& p) {
  std::vector<Layer> v;
  for (int k = 0; k < p.N; ++k)
    v.push_back({p.ZTOP[k], p.ZBOT[k], p.GTOP[k], p.GBOT[k], p.WTOP[k], p.WBOT[k]});
  return v;
}

void expect_layers(const SideProfile& p, const std::vector<Layer>& want) {
  const auto got = layers(p);
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_DOUBLE_EQ(got[k].zt, want[k].zt);
    EXPECT_DOUBLE_EQ(got[k].zb, want[k].zb);
    EXPECT_DOUBLE_EQ(got[k].gt, want[k].gt);
    EXPECT_DOUBLE_EQ(got[k].gb, want[k].gb);
    EXPECT_DOUBLE_EQ(got[k].wt, want[k].wt);
    EXPECT_DOUBLE_EQ(got[k].wb, want[k].wb);
  }
}

TEST(SideProfiles, SplitAtExcavationAndWaterTables) {
  auto s = profile_wall();
  expect_layers(s->soil.PROFB, {{0, 24, 0, 0, 0, 0},
                                {24, 96, 0.06, 0.075, 0, 0},
                                {96, 120, 0.075, 0.08, kW, kW},
                                {120, 240, 0.07, 0.07, kW, kW}});
  expect_layers(s->soil.PROFE, {{0, 24, 0, 0, 0, 0},
                                {24, 60, 0, 0, 0, 0},
                                {60, 120, 0.0675, 0.08, 0, 0},
                                {120, 180, 0.07, 0.07, 0, 0},
                                {180, 240, 0.07, 0.07, kW, kW}});
}

TEST(SideProfiles, WaterAboveTheSoilKeepsAllWaterBelowItDriesAll) {
  auto s = soil_wall(2, 10, 0.5, 1.0, 1.0, 1.0);
  s->soil.ZWB = -1.0;
  s->soil.ZWE = 9.0;
  add_layer(*s, 1, 0, 4, 18, 20, 20);
  build_side_profiles(*s);
  const double w = 9.8100004196167;
  expect_layers(s->soil.PROFB, {{0, 4, 18, 18, w, w}});
  expect_layers(s->soil.PROFE, {{0, 1, 0, 0, 0, 0}, {1, 4, 18, 18, 0, 0}});
}

// The fullest profile the soil records can give: 20 layers below a gap at
// the top, the excavation line and both water tables inside layers. It
// fills the profile table exactly, without the storage error stop.
TEST(SideProfiles, TwentyLayersSplitThreeTimesFillTheTable) {
  auto s = soil_wall(1, 20, 12.0, 54.0, 12.0, 12.0);
  s->soil.ZWB = 114.0;
  s->soil.ZWE = 174.0;
  for (int i = 0; i < kMaxSoilLayers; ++i) add_layer(*s, 1, 12 + 12 * i, 24 + 12 * i, 0.07, 5, 5);
  try {
    build_side_profiles(*s);
  } catch (const RunEnd& e) {
    FAIL() << e.message;
  }
  EXPECT_EQ(s->soil.PROFB.N, kMaxSoilLayers + 2);
  EXPECT_EQ(s->soil.PROFE.N, kMaxProfileLayers);
  EXPECT_EQ(s->soil.PROFE.ZTOP[kMaxProfileLayers - 1], 240.0);
  EXPECT_EQ(s->soil.PROFE.ZTOP[5], 54.0);
  EXPECT_EQ(s->soil.PROFE.ZTOP[16], 174.0);
}

// The soil records build the profiles as soon as they are read.
TEST(SideProfiles, BuiltByTheSoilReader) {
  Store s;
  s.control.IUNIT = 2;
  s.control.KPYGEN = 2;
  s.control.DX = 0.5;
  s.control.NINC = 10;
  const auto run = testing::run_step(
      s, "2 1 1 0 0 1 0 0 0\n0 0 0 0 0 0\n0\n1 1 0\n1 0.5 6\n18 20 0 0.01 0 0\n18 20 0 0.01 0 0\n",
      read_earth_pressure);
  ASSERT_FALSE(run.ended) << run.message;
  EXPECT_EQ(s.soil.PROFB.N, 2);
  EXPECT_EQ(s.soil.PROFE.N, 3);
  EXPECT_EQ(s.soil.PROFE.ZTOP[2], 2.0);
}

TEST(SideIntegrals, HandComputedAverages) {
  auto s = profile_wall();
  Store& st = *s;
  // Backfill x is below the soil surface at 24.
  EXPECT_EQ(GAMBAK(st, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(GAMBAK(st, 48.0), 0.065);
  EXPECT_DOUBLE_EQ(GAMBAK(st, 120.0), (8.4 - 48 * kW) / 120.0);
  EXPECT_DOUBLE_EQ(SIGBAK(st, 120.0), 0.5 + 8.4 - 48 * kW);
  EXPECT_EQ(SIGBAK(st, -30.0), 0.0);
  // Excavation x is below the excavation line at 60.
  EXPECT_EQ(GAMEXC(st, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(GAMEXC(st, 30.0), 0.070625);
  EXPECT_DOUBLE_EQ(SIGEXC(st, 30.0), 2.11875);
  EXPECT_DOUBLE_EQ(GAMEXC(st, 150.0), (10.725 - 30 * kW) / 150.0);
  EXPECT_DOUBLE_EQ(SIGEXC(st, 150.0), 10.725 - 30 * kW);
  // The uniform surface pressure is in the backfill stress only.
  EXPECT_DOUBLE_EQ(SIGBAK(st, 48.0), 0.5 + 3.12);
}

TEST(SideIntegrals, BeyondTheProfileStopsWithCodeFour) {
  auto s = profile_wall();
  double v = 0.0;
  const auto run = testing::run_step(*s, "", [&](Store& st) { v = GAMBAK(st, 300.0); });
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.kind, RunEnd::Kind::StopCode);
  EXPECT_EQ(run.message, "4");
  EXPECT_EQ(run.report,
            "\n                             **** WARNING ****\n"
            "     THE VALUE OF X = 0.32E+03IS BEYOND THE EXTENT OF\n"
            "     THE INPUT CURVE FOR UNIT WEIGHT\n");
  const auto exc = testing::run_step(*s, "", [&](Store& st) { v = SIGEXC(st, 181.0); });
  EXPECT_EQ(exc.message, "4");
}

// Two p-y layers meeting at 10.
PyLayers two_layers(double c_upper_bottom, double c_lower_top, double phi_up, double phi_low) {
  PyLayers L;
  L.NSD = 4;
  L.SDZ = {0, 10, 10, 20};
  L.SDC = {5, c_upper_bottom, c_lower_top, 9};
  L.SDPHI = {0.5, phi_up, phi_low, 0.4};
  L.SDE50 = {0.01, 0.01, 0.02, 0.02};
  return L;
}

TEST(StrengthAtDepth, InterpolatesAndTakesTheLayerBoundaryRules) {
  const Store s;
  struct Case {
    double cu, cl, pu, pl;
    double c10, phi10;
  };
  for (const Case& k : {Case{6, 8, 0.6, 0.4, 8, 0.5}, Case{6, 0, 0.6, 0.4, 6, 0.5},
                        Case{6, 8, 0.6, 0, 8, 0.6}, Case{6, 8, 0, 0.4, 8, 0.4}}) {
    const PyLayers L = two_layers(k.cu, k.cl, k.pu, k.pl);
    EXPECT_EQ(strength_at(s, L, Strength::C, 10.0), k.c10);
    EXPECT_DOUBLE_EQ(strength_at(s, L, Strength::PHI, 10.0), k.phi10);
  }
  const PyLayers L = two_layers(6, 8, 0.6, 0.4);
  EXPECT_DOUBLE_EQ(strength_at(s, L, Strength::C, 5.0), 5.5);
  EXPECT_DOUBLE_EQ(strength_at(s, L, Strength::C, 15.0), 8.5);
  EXPECT_EQ(strength_at(s, L, Strength::C, 20.0), 9.0);
  EXPECT_DOUBLE_EQ(strength_at(s, L, Strength::E50, 10.0), 0.015);
}

// The warning goes to the run's console sink, twice, as notes; the stop
// code itself is the run driver's to tell.
TEST(StrengthAtDepth, BeyondTheLastPointStops) {
  Store s;
  std::string said;
  s.run.console = [&](ConsoleText kind, const std::string& text) {
    EXPECT_EQ(kind, ConsoleText::Note) << text;
    said += text;
  };
  const PyLayers L = two_layers(6, 8, 0.6, 0.4);
  const auto c = testing::run_step(s, "", [&](Store&) { strength_at(s, L, Strength::C, 20.5); });
  ASSERT_TRUE(c.ended);
  EXPECT_EQ(c.kind, RunEnd::Kind::StopCode);
  EXPECT_EQ(c.message, "1");
  const std::string warning =
      "                             **** WARNING ****\n"
      "     THE VALUE OF X =  0.2D+02IS BEYOND THE EXTENT OF\n"
      "     THE INPUT STRENGTH CURVE\n";
  EXPECT_EQ(said, warning + warning);
  said.clear();
  const auto phi =
      testing::run_step(s, "", [&](Store&) { strength_at(s, L, Strength::PHI, 21.0); });
  ASSERT_TRUE(phi.ended);
  EXPECT_EQ(phi.kind, RunEnd::Kind::StopCode);
  EXPECT_EQ(phi.message, "");
  EXPECT_NE(said.find("     THE INPUT PHI CURVE\n"), std::string::npos) << said;
}

TEST(Multipliers, SpacingFactorAndModificationRows) {
  auto s = soil_wall(1, 20, 12.0, 60.0, 36.0, 12.0);
  const double f3 = 0.6399999856948853 * std::pow(3.0, 0.3400000035762787);
  EXPECT_NEAR(f3, 0.9298, 5e-5);
  EXPECT_DOUBLE_EQ(PFACT(*s, 60.0), f3);
  EXPECT_EQ(PFACT(*s, 59.0), 1.0) << "above the excavation line";
  EXPECT_EQ(YFACT(*s, 100.0), 1.0);
  s->soil.WA = 45.0;  // r = 3.75
  EXPECT_EQ(PFACT(*s, 100.0), 1.0);
  s->soil.WA = 13.0;  // r below 1.1
  EXPECT_EQ(PFACT(*s, 100.0), 1.0);
  s->soil.WA = 36.0;
  SoilTables& t = s->soil;
  t.ZPYMF[0] = 100.0;
  t.PPYMF[0] = 0.5;
  t.YPYMF[0] = 2.0;
  t.ZPYMF[1] = 200.0;
  t.PPYMF[1] = 0.9;
  t.YPYMF[1] = 3.0;
  s->control.NPYMF = 1;
  t.KPYMF = 0;
  EXPECT_EQ(PFACT(*s, 150.0), 1.0) << "a single row is ignored";
  EXPECT_EQ(YFACT(*s, 150.0), 1.0);
  s->control.NPYMF = 2;
  EXPECT_DOUBLE_EQ(PFACT(*s, 150.0), 0.7);
  EXPECT_DOUBLE_EQ(YFACT(*s, 150.0), 2.5);
  EXPECT_EQ(PFACT(*s, 250.0), 1.0);
  t.KPYMF = 1;
  EXPECT_DOUBLE_EQ(PFACT(*s, 150.0), 0.7 * f3);
  EXPECT_DOUBLE_EQ(PFACT(*s, 80.0), f3) << "outside the rows the spacing factor alone";
}

TEST(CurveOutput, PointsWarningMultipliersAndFileLines) {
  auto s = soil_wall(1, 20, 12.0, 60.0, 12.0, 12.0);
  SideCurve c;
  for (int k = 0; k < kCurvePoints; ++k) {
    c.y[k] = 0.5 * k;
    c.p[k] = 10.0 * k;
  }
  c.small[1] = true;
  c.modulus = 1234.6;
  const std::string path = s->run.py_path + ".side";
  OutFile file;
  ASSERT_TRUE(file.open(path));
  const auto run = testing::run_step(
      *s, "", [&](Store& st) { write_side_points(st, file, c, 100.0, kPointLine1PE); });
  file.close();
  const auto rep = testing::split_lines(run.report);
  ASSERT_EQ(rep.size(), 17u + 4u + 2u);
  EXPECT_EQ(rep[0], "                                    0.000               0.000");
  EXPECT_EQ(rep[1], "                                    0.500              10.000");
  EXPECT_EQ(rep[2], "");
  EXPECT_EQ(rep[3], "                             **** WARNING ****");
  EXPECT_EQ(rep[4], "     DEFLECTION IS LESS THAN 1.0E-14.  THE PROGRAM");
  EXPECT_EQ(rep[5], "     USED A SOIL MODULUS OF   0.1235D+04");
  EXPECT_EQ(rep[21], "");
  EXPECT_EQ(rep[22], "                      P-Multiplier =  1.000E+00 Y-Multiplier =  1.000E+00");
  const auto lines = testing::split_lines(testing::read_file(path));
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], "    1  0.000E+00  0.000E+00");
  EXPECT_EQ(lines[16], "   17  1.600E+02  8.000E+00");
}

// The file lines of both layouts are the text the layout itself gives, for
// values of every kind: zeros, halves, values that round into a new decade,
// three-digit exponents, subnormals, infinities, and the multipliers.
TEST(CurveOutput, FileLinesAreTheTextOfTheirLayout) {
  struct Case {
    PointLine line;
    const char* layout;
  };
  const Case cases[] = {{kPointLine1PE, "I5,2(1X,1PE10.3)"}, {kPointLineE, "I5,2(2X,E10.3)"}};
  const double values[] = {0.0,      -0.0,      0.12345,   -0.12355, 9.9995,   -99.995,  0.99996,
                           1.0e-99,  -1.0e-100, 9.9996e99, 1.0e300,  5.0e-324, 1.0e-310, 3.0e22,
                           -2.5e-23, HUGE_VAL,  -HUGE_VAL, 1234.5,   -0.5,     4.4e-16,  7.0};
  constexpr int kValues = sizeof values / sizeof values[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    for (const double pf : {1.0, 0.7}) {
      SideCurve side;
      for (int k = 0; k < kCurvePoints; ++k) {
        side.p[k] = values[k % kValues];
        side.y[k] = values[(k + 5) % kValues];
      }
      const std::string path = testing::scratch_dir() + "/lines.txt";
      OutFile file;
      ASSERT_TRUE(file.open(path));
      write_point_lines(file, side, pf, 1.5, c.line);
      file.close();
      std::string expected;
      for (int k = 0; k < kCurvePoints; ++k) {
        expected += format(c.layout, {k + 1, side.p[k] * pf, side.y[k] * 1.5});
      }
      EXPECT_EQ(testing::read_file(path), expected);
    }
  }
}

}  // namespace
}  // namespace korven

namespace korven {
namespace {

// The multipliers of a curve are taken at its depth below the top of the
// wall, the reference of the modification rows, also when the soil starts
// below the top: the first curve lies at X = 60.1, inside rows 50..100.
TEST(Multipliers, TakenAtTheCurveDepthBelowTheWallTop) {
  auto s = testing::soil_wall(1, 20, 12.0, 60.0, 12.0, 12.0);
  testing::add_layer(*s, 1, 24, 300, 0.07, 5, 5, 0, 0.01);
  build_side_profiles(*s);
  s->control.NPYMF = 2;
  SoilTables& t = s->soil;
  t.ZPYMF[0] = 50.0;
  t.ZPYMF[1] = 100.0;
  t.PPYMF[0] = t.PPYMF[1] = 0.5;
  t.YPYMF[0] = t.YPYMF[1] = 2.0;
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  const size_t at = run.report.find("P-Multiplier");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(run.report.substr(at, 51), "P-Multiplier =  5.000E-01 Y-Multiplier =  2.000E+00");
}

}  // namespace
}  // namespace korven
