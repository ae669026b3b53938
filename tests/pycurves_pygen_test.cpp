// The p-y generator driver: p-y layers and curve depths, the soil echo and
// the head of the p-y curve file.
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

// Wraps PYLAYERS so each test gets the p-y layer tables of its store by value, built fresh from
// the soil tables.
PyLayers layers_of(Store& s) { return PYLAYERS(s); }

// With HF 120 the first soil layer ends exactly at the excavation, so only the layer from 120 to
// 200 becomes a p-y layer, measured from the excavation as 0 to 80.
TEST(PyLayers, LayerEndingAtTheExcavationIsSkipped) {
  auto s = soil_wall(1, 20, 12.0, 120.0, 12.0, 12.0);
  add_layer(*s, 4, 0, 120, 0.07, 0, 0);
  add_layer(*s, 1, 120, 200, 0.06, 5, 5);
  const PyLayers L = layers_of(*s);
  ASSERT_EQ(L.NPYL, 1);
  EXPECT_EQ(L.LTPY[0], 1);
  EXPECT_EQ(L.ZT[0], 0.0);
  EXPECT_EQ(L.ZB[0], 80.0);
  EXPECT_EQ(L.NPY, 5);
  const std::vector<double> d(L.DPY.begin(), L.DPY.begin() + 5);
  // Five curves over 80: one at 0.1 (single-precision 0.1) below the top, three at the quarter
  // points 20, 40 and 60, and one 0.1 above the bottom.
  EXPECT_EQ(d, (std::vector<double>{0.10000000149011612, 20, 40, 60, 80 - 0.10000000149011612}));
  // A layer contributes two weight points, at its top and bottom depths below the excavation.
  EXPECT_EQ(L.NWD, 2);
  EXPECT_EQ(L.WDZ[1], 80.0);
}

// A profile that starts below the excavation line is pulled up to it.
TEST(PyLayers, SoilBelowTheExcavationFillsTheGap) {
  // The only layer starts at 100, 40 below the excavation at 60, yet its p-y layer still starts at
  // depth 0.
  auto s = soil_wall(1, 20, 12.0, 60.0, 12.0, 12.0);
  add_layer(*s, 1, 100, 160, 0.06, 5, 5);
  const PyLayers L = layers_of(*s);
  ASSERT_EQ(L.NPYL, 1);
  EXPECT_EQ(L.ZT[0], 0.0);
  EXPECT_EQ(L.ZB[0], 100.0);  // the running bottom 160 less HF
}

// With HF 0 and a 0.3 layer, the quarter step is 0.075, and 0.1 would lie beyond it.
TEST(PyLayers, ThinLayerTakesMidpointsForItsEndCurves) {
  auto s = soil_wall(1, 20, 12.0, 0.0, 12.0, 12.0);
  add_layer(*s, 1, 0, 0.3, 0.06, 5, 5);
  add_layer(*s, 1, 0.3, 100, 0.06, 5, 5);
  const PyLayers L = layers_of(*s);
  // The first curve sits halfway into the first quarter, 0.075 / 2 = 0.0375, and the last halfway
  // into the final quarter, 0.3 - 0.0375 = 0.2625.
  EXPECT_DOUBLE_EQ(L.DPY[0], 0.0375);
  EXPECT_DOUBLE_EQ(L.DPY[1], 0.075);
  EXPECT_DOUBLE_EQ(L.DPY[3], 0.225);
  EXPECT_DOUBLE_EQ(L.DPY[4], 0.2625);
  // The next layer, starting at 0.3, goes back to the 0.1 offset from its top.
  EXPECT_DOUBLE_EQ(L.DPY[5], 0.3 + 0.10000000149011612);
}

// J = 10*12 + 24 - 94 = 50: the second layer (40 thick, from 40) is cut 10
// below its top; its cohesion 10 -> 30 ends at 15; the third gets no curves
// but keeps its weight points.
TEST(PyLayers, LayerBelowTheTipIsCutAndInterpolated) {
  auto s = soil_wall(1, 10, 12.0, 94.0, 12.0, 12.0);
  add_layer(*s, 1, 94, 134, 0.06, 5, 5);
  add_layer(*s, 5, 134, 174, 0.07, 10, 30, 20, 0.01, 50);
  // KPY and PHI also vary down layer 2, from 50 to 90 and from 20 to 40, so the cut 10 into 40
  // gives 60 and 25 degrees.
  s->soil.KPYB[1] = 90;
  s->soil.PHIB[1] = 40;
  add_layer(*s, 4, 174, 300, 0.08, 0, 0, 30);
  const PyLayers L = layers_of(*s);
  ASSERT_EQ(L.NPYL, 2);
  EXPECT_EQ(L.NPY, 10);
  EXPECT_EQ(L.NSD, 4);
  EXPECT_EQ(L.ZB[1], 50.0);
  EXPECT_EQ(L.SDZ[3], 50.0);
  EXPECT_DOUBLE_EQ(L.SDC[3], 15.0);
  EXPECT_DOUBLE_EQ(L.SDKPY[3], 60.0);
  EXPECT_DOUBLE_EQ(L.SDKPY[2], 50.0);
  EXPECT_EQ(L.KPYTOP[1], 50.0) << "the echo shows the top value";
  // PHI is stored in radians, converted with the single-precision pi.
  EXPECT_DOUBLE_EQ(L.SDPHI[3], 25.0 * kPiSingle / 180.0);
  EXPECT_DOUBLE_EQ(L.DPY[9], 50.0 - 0.10000000149011612);
  ASSERT_EQ(L.NWD, 6);
  // The third layer's weight points are its top and bottom below the excavation, 174 - 94 = 80 and
  // 300 - 94 = 206.
  EXPECT_EQ(L.WDZ[4], 80.0);
  EXPECT_EQ(L.WDZ[5], 206.0);
  EXPECT_EQ(L.WDG[5], 0.08);
}

// Backfill water at X = 110 inside the second layer (100..140 below the
// top): its second weight point moves up to the water table with the total
// weight, and two closing points follow with the effective weight.
TEST(PyLayers, WaterTableInsideTheLastLayer) {
  auto s = soil_wall(1, 20, 12.0, 60.0, 12.0, 12.0);
  s->soil.ZWB = 110.0;
  add_layer(*s, 1, 0, 100, 0.07, 5, 5);
  add_layer(*s, 1, 100, 140, 0.06, 5, 5);
  const PyLayers L = layers_of(*s);
  // GAMW for English units, as set by soil_wall; the effective weight is the layer weight less
  // this.
  const double w = 0.035999998450279236;
  ASSERT_EQ(L.NWD, 6);
  const std::vector<double> z(L.WDZ.begin(), L.WDZ.begin() + 6);
  const std::vector<double> g(L.WDG.begin(), L.WDG.begin() + 6);
  // Layer 1 spans 0..40 and layer 2 spans 40..80 below HF 60; water at 110 lies at 50.
  EXPECT_EQ(z, (std::vector<double>{0, 40, 40, 50, 50, 80}));
  EXPECT_EQ(g, (std::vector<double>{0.07, 0.07, 0.06, 0.06, 0.06 - w, 0.06 - w}));
}

// ZWB equals HF, the top of the only p-y layer, so no total-weight point is added and NWD stays 2.
TEST(PyLayers, WaterAtTheLayerTopMakesBothPointsEffective) {
  auto s = soil_wall(1, 20, 12.0, 60.0, 12.0, 12.0);
  s->soil.ZWB = 60.0;
  add_layer(*s, 1, 0, 100, 0.07, 5, 5);
  const PyLayers L = layers_of(*s);
  ASSERT_EQ(L.NWD, 2);
  EXPECT_EQ(L.WDG[0], 0.07 - 0.035999998450279236);
  EXPECT_EQ(L.WDG[1], 0.07 - 0.035999998450279236);
}

// SI wall whose only layer ends at the excavation at 3: nothing is left below it, so every count
// stays zero.
TEST(PyLayers, SoilAboveTheExcavationGivesNoLayer) {
  auto s = soil_wall(2, 10, 0.5, 3.0, 1.0, 1.0);
  add_layer(*s, 1, 0, 3, 18, 20, 20);
  const PyLayers L = layers_of(*s);
  EXPECT_EQ(L.NPYL, 0);
  EXPECT_EQ(L.NPY, 0);
  EXPECT_EQ(L.NWD, 0);
}

// One soft clay cut two increments below the tip (J = 144), static loading.
// The echo is complete before the first curve.
TEST(PyGen, SoilEchoAndFileHead) {
  auto s = soil_wall(1, 20, 12.0, 120.0, 12.0, 12.0);
  add_layer(*s, 1, 0, 360, 0.07, 5, 10, 0, 0.02);
  s->py.NCURVE = 7;  // curves of an earlier problem are no user curves
  const auto run = testing::run_step(*s, "", PYGEN);
  // The strength points are at the tip depth 144 below the excavation, 10 ft and 22 ft; C at 22 ft
  // is 5 + 5*144/240 = 8, since the layer's top cohesion is placed at the excavation and
  // interpolated over the 240 below it.
  const std::vector<std::string> want = {
      "",
      "",
      "      **************************************************",
      "      *        SOIL LAYERS AND STRENGTH DATA           *",
      "      **************************************************",
      "",
      "",
      "         X AT THE SURFACE OF EXCAVATION SIDE     =      10.00 FT",
      "",
      "         1 LAYER(S) OF SOIL",
      "",
      "         LAYER  1",
      "         THE SOIL IS A SOFT CLAY",
      "",
      "",
      "         DISTRIBUTION OF EFFECTIVE UNIT WEIGHT WITH DEPTH",
      "                            2 POINTS",
      "",
      "                X,FT   WEIGHT,LBS/IN**3",
      "             10.0000     7.0000E-02",
      "             30.0000     7.0000E-02",
      "",
      "",
      "         DISTRIBUTION OF STRENGTH PARAMETERS WITH DEPTH",
      "                            2 POINTS",
      "",
      "                X,FT     C,LBS/IN**2      PHI,DEGREE       E50      KPY,LBS/IN**3  ",
      "               10.00     5.0000E+00          0.000     2.0000E-02     0.0000E+00",
      "               22.00     8.0000E+00          0.000     2.0000E-02     0.0000E+00",
      "",
      "",
      "        P-Y CURVES DATA",
      "",
  };
  const auto got = split_lines(run.report);
  ASSERT_GE(got.size(), want.size()) << run.report;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i;
  const auto file = split_lines(testing::read_file(s->run.py_path));
  ASSERT_FALSE(file.empty());
  // The file opens with the curve count, 5, the generated curves only; the NCURVE of 7 from the
  // store is not counted.
  EXPECT_EQ(file[0] + "\n", free_line({5}));
  // With WA and WP both 12, RWAP comes out as 1.0.
  EXPECT_EQ(s->soil.RWAP, 1.0);
}

// SI wall with cyclic loading (KCYC 0) and NCYC 0, plus two rows of p- and y-multipliers by depth.
TEST(PyGen, CyclicModelLinePyModBlockAndDefaultCycles) {
  auto s = soil_wall(2, 10, 0.5, 2.0, 1.0, 1.0);
  s->soil.KCYC = 0;
  s->soil.NCYC = 0.0;
  s->control.NPYMF = 2;
  s->soil.ZPYMF[0] = 2.0;
  s->soil.PPYMF[0] = 0.5;
  s->soil.YPYMF[0] = 1.0;
  s->soil.ZPYMF[1] = 6.0;
  s->soil.PPYMF[1] = 0.8;
  s->soil.YPYMF[1] = 1.25;
  add_layer(*s, 1, 0, 10, 18, 20, 20);
  const auto run = testing::run_step(*s, "", PYGEN);
  // A cycle count of 0 is replaced by the default of 100.
  EXPECT_EQ(s->soil.NCYC, 100.0);
  const std::string want =
      "         LAYER  1\n"
      "         THE SOIL IS A SOFT CLAY\n"
      "                       CYCLIC MODEL\n";
  EXPECT_NE(run.report.find(want), std::string::npos) << run.report;
  const std::string pymod =
      "\n"
      "         REDUCTION FACTORS FOR CLOSELY-SPACED WALL ELEMENTS\n" +
      std::string(40, ' ') +
      "\n"
      "             DEPTH     P-FACTOR     Y-FACTOR        \n"
      "\n"
      "               2.00      0.50        1.00\n"
      "               6.00      0.80        1.25\n"
      "\n"
      "\n"
      "        P-Y CURVES DATA\n";
  EXPECT_NE(run.report.find(pymod), std::string::npos) << run.report;
  // The weight table heading takes the SI labels chosen by IUNIT 2 in soil_wall.
  EXPECT_NE(run.report.find("X, M   WEIGHT, KN/ M**3"), std::string::npos) << "SI depth label";
}

// Ten p-y layers overflow the one-digit count.
TEST(PyGen, TenLayersPrintAnAsterisk) {
  // HF 0 and a tip at 1200, so all ten 10-thick layers lie below the excavation and become p-y
  // layers.
  auto s = soil_wall(1, 100, 12.0, 0.0, 12.0, 12.0);
  for (int i = 0; i < 10; ++i) add_layer(*s, 1, 10.0 * i, 10.0 * i + 10, 0.06, 5, 5);
  const auto run = testing::run_step(*s, "", PYGEN);
  // The count field is one digit wide, so 10 is printed as an asterisk.
  EXPECT_NE(run.report.find("\n         * LAYER(S) OF SOIL\n"), std::string::npos);
}

TEST(PyGen, NoLayerBelowTheExcavation) {
  auto s = soil_wall(1, 20, 12.0, 120.0, 12.0, 12.0);
  add_layer(*s, 1, 0, 120, 0.07, 5, 5);
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  EXPECT_NE(run.report.find("\n         0 LAYER(S) OF SOIL\n"), std::string::npos);
  EXPECT_EQ(testing::read_file(s->run.py_path), free_line({0}));
}

// The user curves of the table go first, as they are held.
TEST(PyGen, UserCurvesHeadTheFile) {
  // The only layer ends at the excavation, so the file holds just the two user curves.
  auto s = soil_wall(1, 20, 12.0, 120.0, 12.0, 12.0);
  add_layer(*s, 1, 0, 120, 0.07, 5, 5);
  s->control.NUPY = 2;
  PyTable& py = s->py;
  py.STA[0] = 3;
  py.NPTS[0] = 2;
  py.YP[0] = {-1.5, 1.5};
  py.PP[0] = {10.0, -10.0};
  py.STA[1] = 7;
  py.NPTS[1] = 3;
  py.YP[1] = {-1.0, 0.0, 1.0};
  py.PP[1] = {2.5, 0.0, -2.5};
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  // Each curve is a station and point count, then one line per point of index, p, then y, the
  // reverse of the YP and PP order.
  const std::string want = free_line({2}) + free_line({3, 2}) + free_line({1, 10.0, -1.5}) +
                           free_line({2, -10.0, 1.5}) + free_line({7, 3}) +
                           free_line({1, 2.5, -1.0}) + free_line({2, 0.0, 0.0}) +
                           free_line({3, -2.5, 1.0});
  EXPECT_EQ(testing::read_file(s->run.py_path), want);
}

// One failing input: name becomes the test name suffix, hf and wp go to soil_wall, type is the
// second layer's type, and text must appear in the run's message.
struct EndCase {
  const char* name;
  double hf, wp;
  int type;
  const char* text;
};

class PyGenEnds : public ::testing::TestWithParam<EndCase> {};

// The tip is 10*12 = 120 below the top; the second case puts the excavation at 144, below it.
TEST_P(PyGenEnds, EndsWithAClearInputError) {
  const EndCase& e = GetParam();
  auto s = soil_wall(1, 10, 12.0, e.hf, 12.0, e.wp);
  add_layer(*s, 1, 0, 60, 0.07, 5, 5);
  add_layer(*s, e.type, 60, 400, 0.07, 5, 5);
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.kind, RunEnd::Kind::InputError);
  EXPECT_NE(run.message.find(e.text), std::string::npos) << run.message;
}

// The name generator turns each case's name into its test name, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(
    Cases, PyGenEnds,
    ::testing::Values(EndCase{"no_resisting_width", 30, 0, 1, "positive wall width WP"},
                      EndCase{"excavation_below_tip", 144, 12, 1, "below the tip"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korven
