// Careless and hostile inputs: each ends the run in an orderly way, and the
// legal ones give the physically right values.
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "korven.h"
#include "pycurves/pycurves.h"
#include "pycurves/pygen_work.h"
#include "pycurves_fixture_test.h"
#include "run_case.h"

namespace korven {
namespace {

// English cantilever sheet pile of 30 increments of 12 in (EI = 29e6 * 184.2)
// with the given CONTROL counts after IUNIT and NSPEC, WALL values after
// NINC and DX, and the records between the cross section and CONTINUE.
std::string wall_input(const std::string& control, const std::string& wall,
                       const std::string& specdef, const std::string& rest) {
  return "HOSTILE INPUT\n1 " + control + "\n30 12.0 " + wall + "\n" + specdef +
         "0.0 30.0 1\n0 0 6 0\nPZ27 SHEET PILE\n18.0 0.0 18.0 12.0 0.0 0.0 0.375 0.375\n"
         "0.0 0.0 0.0 184.2 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0\n0 0 0.0 0 0 0 0 1 2 0\nPZ27\n" +
         rest + "0\n";
}

// The generated-curve problem: a 15 ft excavation, WA = WP = 12 in (a
// continuous wall), uniform surface pressure quni, and the soil records from
// LAYERCOUNT on.
std::string soil_input(double quni, const std::string& layers) {
  std::ostringstream q;
  q << quni;
  return wall_input("0 1 1 0 1 2 0 0 0 0 0 0 0 0", "10.0 0.0001 0.0 12.0 360.0 100 0 0 0", "",
                    "0 0\n0\n0\n3\n0.0 0.0\n180.0 30.0\n360.0 30.0\n"
                    "180.0 12.0 12.0 600.0 600.0 1.0 0 0.0 0.0\n" +
                        q.str() + " 0.0 0.0 0.0 0.0 0.0\n0\n" + layers);
}

// The resistances of each generated curve in the p-y curve file: for every
// curve, the 17 excavation-side values and then the 17 backfill-side ones.
std::vector<std::vector<double>> curve_resistances(const std::string& dir) {
  std::istringstream in(testing::read_file(dir + "/pycurves.out"));
  int count = 0;
  in >> count;
  std::vector<std::vector<double>> out;
  for (int i = 0; i < count && in; ++i) {
    double depth = 0.0;
    int lines = 0;
    in >> depth >> lines;
    std::vector<double> p;
    for (int k = 0; k < lines; ++k) {
      int n = 0;
      double pk = 0.0, yk = 0.0;
      in >> n >> pk >> yk;
      p.push_back(pk);
    }
    out.push_back(p);
  }
  return out;
}

// ------------------------------------------------------------ As and Ac

// Both factor tables are flat past x/b = 5 (As) and 3 (Ac): a layer top far
// above the wall gives ratios beyond any int.
TEST(HostileLookup, StiffClayFactorsStayOnTheirTablesForAnyRatio) {
  for (const double r :
       {5.0, 6.0, 8.0e10, 3.0e12, 1.0e300, std::numeric_limits<double>::infinity()}) {
    EXPECT_DOUBLE_EQ(stiff_clay_as(r), 0.6000000238418579) << r;
    EXPECT_DOUBLE_EQ(stiff_clay_ac(r), 0.30000001192092896) << r;
  }
  EXPECT_DOUBLE_EQ(stiff_clay_as(-8.0e10), 0.22300000488758087);
  EXPECT_DOUBLE_EQ(stiff_clay_as(std::nan("")), 0.22300000488758087);
  EXPECT_NEAR(stiff_clay_as(4.5), 0.6000000238418579, 1e-12);
  EXPECT_NEAR(stiff_clay_as(0.5), 0.5 * (0.22300000488758087 + 0.46000000834465027), 1e-12);
}

// A stiff clay with free water whose top lies 1e12 in above the wall top:
// the backfill curves lie 8e10 widths deep and the run completes.
TEST(HostileLookup, StiffClayLayerFarAboveTheWallRuns) {
  const auto out = testing::run_case(soil_input(
      0.0, "1 1 0\n2 -1e12 480.0\n0.065 10.0 0.0 0.0 0.0 0.0\n0.065 14.0 0.0 0.0 0.0 0.0\n"));
  EXPECT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  for (const auto& p : curve_resistances(out.dir)) {
    for (const double v : p) EXPECT_TRUE(std::isfinite(v) && v >= 0.0) << v;
  }
}

// ------------------------------------------------------------ counts

struct CountCase {
  const char* name;
  const char* control;  // CONTROL after IUNIT
};

class HostileCounts : public ::testing::TestWithParam<CountCase> {};

// Tie backs and struts share one table of 20: counts whose sum would wrap
// round a 32-bit integer stop the run before any support is read.
TEST_P(HostileCounts, TooManySupportsStopBeforeReadingThem) {
  const auto out = testing::run_case(
      wall_input(GetParam().control, "10.0 0.0001 0.0 12.0 360.0 0 0 0 0", "", "0 0\n0\n0\n"));
  EXPECT_EQ(out.status, KORVEN_ERROR_STOP) << out.message;
  EXPECT_EQ(out.message, kTooMuchData);
  EXPECT_EQ(out.report.find("TIE BACK DATA"), std::string::npos);
  EXPECT_NE(out.report.find("END OF ANALYSIS"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, HostileCounts,
    ::testing::Values(CountCase{"TiesWrapRound", "0 1 1 0 0 0 0 0 0 2147483647 0 0 0 1"},
                      CountCase{"StrutsWrapRound", "0 1 1 0 0 0 0 0 0 1 0 0 0 2147483647"},
                      CountCase{"BothHuge", "0 1 1 0 0 0 0 0 0 2147483647 0 0 0 2147483647"},
                      CountCase{"OneTooMany", "0 1 1 0 0 0 0 0 0 20 0 0 0 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ WALL record

struct WallCase {
  const char* name;
  const char* wall;  // WALL after NINC and DX
  const char* why;   // part of the message
};

class HostileWall : public ::testing::TestWithParam<WallCase> {};

// The WALL record is line 3 of the input; the message names it and the field.
TEST_P(HostileWall, IsAnInputErrorNamingRecordAndLine) {
  const auto out = testing::run_case(
      wall_input("0 1 1 0 0 0 0 0 0 0 0 0 0 0", GetParam().wall, "", "0 0\n0\n0\n"));
  EXPECT_EQ(out.status, KORVEN_INPUT_ERROR);
  EXPECT_EQ(out.message.rfind("line 3, record WALL, field ", 0), 0u) << out.message;
  EXPECT_NE(out.message.find(GetParam().why), std::string::npos) << out.message;
  EXPECT_NE(out.err.find(out.message), std::string::npos);
  EXPECT_EQ(out.monitor.find("ITERATION MONITORING"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Wall, HostileWall,
    ::testing::Values(
        WallCase{"NegativeToleranceEndlessLimit", "10.0 -0.0001 0.0 12.0 360.0 2147483647 0 0 0",
                 "`KIT` (iteration limit): 2147483647 iterations"},
        WallCase{"NegativeTolerance", "10.0 -0.0001 0.0 12.0 360.0 100 0 0 0", "field 4 `TOLDEF`"},
        WallCase{"ZeroTolerance", "10.0 0.0 0.0 12.0 360.0 100 0 0 0", "field 4 `TOLDEF`"},
        WallCase{"LimitBeyondTheMonitoringColumn", "10.0 0.0001 0.0 12.0 360.0 10000 0 0 0",
                 "at most 9999"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without iteration the tolerance is not used; the largest limit is taken.
TEST(HostileWallLimits, ToleranceUnusedAndLargestLimitAccepted) {
  const std::string held = "0 0\n0\n1\n0 30 1 1000 0\n";  // springs along the wall
  for (const char* wall :
       {"10.0 -1.0 0.0 12.0 360.0 0 0 0 0", "10.0 0.0001 0.0 12.0 360.0 9999 0 0 0"}) {
    const auto out = testing::run_case(wall_input("0 1 1 0 0 0 0 0 0 0 0 0 0 0", wall, "", held));
    EXPECT_EQ(out.status, KORVEN_COMPLETED) << wall << ": " << out.message;
  }
}

// ------------------------------------------------------------ a wall nothing holds

// A 1000 lb load at the top of a wall held by one specified deflection at its
// tip, without supports, springs or soil: the wall turns about its tip.
TEST(HostileNotHeld, LinearWallOnOnePointIsNotHeld) {
  const auto out = testing::run_case(wall_input("1 1 1 0 0 0 0 0 0 0 0 0 0 0",
                                                "10.0 0.0001 0.0 12.0 360.0 0 0 0 0",
                                                "1 30 0.0 0.0\n", "0 0\n1\n1 0 0 1000 0 0\n0\n"));
  ASSERT_EQ(out.status, KORVEN_NOT_HELD) << out.message;
  EXPECT_NE(out.message.find("not held"), std::string::npos) << out.message;
  EXPECT_NE(out.report.find(" *** " + out.message), std::string::npos);
  EXPECT_NE(out.err.find(" *** " + out.message), std::string::npos);
  EXPECT_EQ(out.report.find("ANALYSIS COMPLETED"), std::string::npos);
  EXPECT_EQ(out.report.find("   STA I"), std::string::npos) << "no results of a singular system";
  EXPECT_NE(out.report.find("END OF ANALYSIS"), std::string::npos);
}

// The user who forgets the soil: a specified pressure on a free cantilever,
// iterated.
TEST(HostileNotHeld, PressureOnAFreeCantileverIsNotHeld) {
  const auto out = testing::run_case(wall_input("0 1 1 0 1 0 0 0 0 0 0 0 0 0",
                                                "10.0 0.0001 0.0 12.0 360.0 100 0 0 0", "",
                                                "0 0\n0\n0\n2\n0 1.0\n360 5.0\n"));
  EXPECT_EQ(out.status, KORVEN_NOT_HELD) << out.message;
  EXPECT_EQ(out.report.find("ANALYSIS COMPLETED"), std::string::npos);
}

// The same wall on two points is a simple beam: the load P at mid-span
// deflects it by P*L^3/(48*EI) (within the differences' 0.3 % at 30
// increments), and nothing is refused.
TEST(HostileNotHeld, SimpleBeamOnTwoPointsIsSolved) {
  const auto out = testing::run_case(
      wall_input("2 1 1 0 0 0 0 0 0 0 0 0 0 0", "10.0 0.0001 0.0 12.0 360.0 0 0 0 0",
                 "1 0 0.0 0.0\n1 30 0.0 0.0\n", "0 0\n1\n1 15 15 1000 0 0\n0\n"));
  ASSERT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  const size_t at = out.report.find("\n    15   ", out.report.find("   STA I"));
  ASSERT_NE(at, std::string::npos);
  std::istringstream line(out.report.substr(at + 1, 120));
  int sta = 0;
  double depth = 0.0, defl = 0.0;
  line >> sta >> depth >> defl;
  const double ei = 29.0e6 * 184.2, span = 360.0;
  EXPECT_NEAR(defl, 1000.0 * span * span * span / (48.0 * ei), 5e-3 * std::fabs(defl));
}

// ------------------------------------------------------------ above the soil surface

struct SurfaceCase {
  const char* name;
  const char* layer;  // LAYER, LAYERTOP and LAYERBOT records
};

class HostileSurface : public ::testing::TestWithParam<SurfaceCase> {};

// Soil from 60 in below the excavation line down: the curves start at the
// excavation line, above the soil of both sides. No curve of any soil type
// has a negative or non-finite resistance there.
TEST_P(HostileSurface, NoNegativeResistanceAboveTheSoil) {
  const auto out = testing::run_case(soil_input(1.0, std::string("1 1 10\n") + GetParam().layer));
  ASSERT_NE(out.status, KORVEN_INPUT_ERROR) << out.message;
  const auto curves = curve_resistances(out.dir);
  ASSERT_FALSE(curves.empty());
  for (const auto& p : curves) {
    ASSERT_EQ(p.size(), 34u);
    for (const double v : p) EXPECT_TRUE(std::isfinite(v) && v >= 0.0) << v;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, HostileSurface,
    ::testing::Values(
        SurfaceCase{"SoftClay", "1 240.0 480.0\n0.065 5.0 0 0.01 0 0\n0.065 5.0 0 0.01 0 0\n"},
        SurfaceCase{"StiffClayWet", "2 240.0 480.0\n0.065 10.0 0 0 0 0\n0.065 10.0 0 0 0 0\n"},
        SurfaceCase{"StiffClayDry",
                    "3 240.0 480.0\n0.065 10.0 0 0.005 0 0\n0.065 10.0 0 0.005 0 0\n"},
        SurfaceCase{"Sand", "4 240.0 480.0\n0.065 0 35 0 0 0\n0.065 0 35 0 0 0\n"},
        SurfaceCase{"Silt", "5 240.0 480.0\n0.065 2.0 30 0.01 0 0\n0.065 2.0 30 0.01 0 0\n"},
        SurfaceCase{"Rock", "6 240.0 480.0\n0.08 1000 0 0 0 0\n0.08 1000 0 0 0 0\n"},
        SurfaceCase{"WeakRock",
                    "7 240.0 480.0\n0.08 1000 0 0.0005 100000 50\n"
                    "0.08 1000 0 0.0005 100000 50\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// On a continuous wall the ultimate resistance is (sigma_v + 2c)*b; above
// the backfill's soil surface sigma_v is the surface pressure alone, so the
// first curve's backfill plateau is (1 + 2*5)*12 = 132 lb/in for the clays.
TEST(HostileSurfaceValues, BackfillAboveItsSurfaceCarriesTheSurfacePressureOnly) {
  for (const char* layer : {"1 240.0 480.0\n0.065 5.0 0 0.01 0 0\n0.065 5.0 0 0.01 0 0\n",
                            "3 240.0 480.0\n0.065 5.0 0 0.005 0 0\n0.065 5.0 0 0.005 0 0\n"}) {
    const auto out = testing::run_case(soil_input(1.0, std::string("1 1 10\n") + layer));
    const auto curves = curve_resistances(out.dir);
    ASSERT_FALSE(curves.empty()) << out.message;
    EXPECT_NEAR(curves[0][33], 132.0, 0.05) << layer;
  }
}

// Two layers with a gap between them: in the gap nothing adds weight, and
// the mean unit weight times the depth is the overburden.
TEST(HostileSurfaceValues, GapBetweenLayersAddsLengthButNoWeight) {
  auto s = testing::soil_wall(1, 30, 12.0, 120.0, 12.0, 12.0);
  testing::add_layer(*s, 1, 0.0, 100.0, 0.07, 5, 5);
  testing::add_layer(*s, 1, 200.0, 300.0, 0.05, 5, 5);
  s->soil.QUNI = 2.0;
  build_side_profiles(*s);
  EXPECT_NEAR(SIGBAK(*s, 150.0), 2.0 + 7.0, 1e-12);
  EXPECT_NEAR(GAMBAK(*s, 150.0) * 150.0, 7.0, 1e-12);
  EXPECT_NEAR(SIGBAK(*s, 250.0), 2.0 + 7.0 + 2.5, 1e-12);
  EXPECT_NEAR(GAMBAK(*s, 250.0) * 250.0, 9.5, 1e-12);
  EXPECT_NEAR(SIGBAK(*s, 50.0), 2.0 + 3.5, 1e-12);
  EXPECT_NEAR(GAMBAK(*s, 50.0), 0.07, 1e-12);
}

// ------------------------------------------------------------ fuzzer findings

struct Finding {
  const char* name;
  std::string input;
  int status;          // how the run ends
  const char* report;  // a line the report must hold
};

class HostileFindings : public ::testing::TestWithParam<Finding> {};

// Inputs the fuzzers found: each run ends in an orderly way under the
// sanitizers, with the ending and the report line expected.
TEST_P(HostileFindings, EndInAnOrderlyWay) {
  const auto out = testing::run_case(GetParam().input);
  EXPECT_EQ(out.status, GetParam().status) << out.message;
  EXPECT_NE(out.report.find(GetParam().report), std::string::npos) << out.report;
}

INSTANTIATE_TEST_SUITE_P(
    Fuzz, HostileFindings,
    ::testing::Values(
        // A load row flag of INT_MIN: its CONTD, KROW - 1, is shown as a
        // number too wide for its column.
        Finding{"LoadRowFlagIntMin",
                wall_input("0 1 1 0 0 0 0 0 0 0 0 0 0 0", "10.0 0.0001 0.0 12.0 360.0 0 0 0 0", "",
                           "0 0\n1\n-2147483648 0 30 10.0 0.0 0.0\n1\n0 30 1 1000 0\n"),
                KORVEN_COMPLETED, "        0  30***"},
        // A couple on the row that ends a continued pair, given at station
        // INT_MIN (the pair itself takes the row's last station): it acts on
        // no station of the wall.
        Finding{"CoupleAtStationIntMin",
                wall_input("0 1 1 0 0 0 0 0 0 0 0 0 0 0", "10.0 0.0001 0.0 12.0 360.0 0 0 0 0", "",
                           "0 0\n2\n2 0 5 100.0 0.0 0.0\n1 -2147483648 9 200.0 1000.0 0\n"
                           "1\n0 30 1 1000 0\n"),
                KORVEN_COMPLETED, "ANALYSIS COMPLETED"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korven
