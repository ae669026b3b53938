// Soil-movement springs (KEP 4) on an earth-pressure table built by hand:
// the six points of each spring, the layer modulus and its caps, the rows
// the stations read, the deflections of continuous and soldier-pile walls in
// both unit systems, the limits, and the springs' way through the p-y curve
// file into the solver's table.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/run_end.h"
#include "engine/store.h"
#include "gtest/gtest.h"
#include "pressure/pressure.h"
#include "pycurves/pycurves.h"
#include "pycurves_fixture_test.h"
#include "report/format.h"
#include "run_case.h"
#include "solver/pytable.h"
#include "solver/solve.h"

namespace korven {
namespace {

using testing::add_layer;
using testing::split_lines;

// Table columns as functions of the depth z, distinct in every row.
double ppas(double z) { return 10.0 + z; }
double prest(double z) { return 2.0 + 0.1 * z; }
double psoil(double z) { return 0.5 + 0.01 * z; }
constexpr double kSurcharge = 0.25;  // PSURT of every row

// A KEP 4 wall of ninc increments of h with springs above zwidth and an
// earth-pressure table with a row every dz from 0 to the tip, its depths as
// the table file holds them (five significant digits).
std::unique_ptr<Store> spring_wall(int iunit, int ninc, double h, double zwidth, double dz) {
  auto s = testing::soil_wall(iunit, ninc, h, 0.5 * ninc * h, 12.0, 12.0);
  ControlTables& c = s->control;
  c.KEP = 4;
  c.ZWIDTH = zwidth;
  c.WREF = iunit == 1 ? 96.0 : 2.4384;
  PressureTables& t = s->pressure;
  t.NR = static_cast<int>(std::lround(ninc * h / dz)) + 1;
  s->run.work.assign(kEpWorkColumns, std::vector<double>(t.NR, 0.0));
  auto& w = s->run.work;
  for (int r = 1; r <= t.NR; ++r) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4e", (r - 1) * dz);
    const double z = std::stod(text);
    w[kDEPTH][r - 1] = z;
    w[kPPAS][r - 1] = ppas(z);
    w[kPREST][r - 1] = prest(z);
    w[kPSOIL][r - 1] = psoil(z);
    w[kPSURT][r - 1] = kSurcharge;
  }
  return s;
}

// Springs of stations 1..N as the station-load loop builds them.
testing::StepRun build_springs(Store& s) {
  return testing::run_step(s, "", [](Store& st) {
    const int n = spring_count(st);
    for (int j = 1; j <= n; ++j) SPRING(st, j);
    finish_springs(st);
  });
}

TEST(SoilSprings, StationCountRoundsHalfAway) {
  auto s = spring_wall(1, 30, 12.0, 120.0, 1.0);
  const struct {
    double zwidth;
    int n;
  } cases[] = {{120.0, 10}, {126.0, 11}, {125.9, 10},    {5.9, 0},
               {6.0, 1},    {-30.0, 0},  {1e30, 1000000}};
  for (const auto& k : cases) {
    s->control.ZWIDTH = k.zwidth;
    EXPECT_EQ(spring_count(*s), k.n) << k.zwidth;
  }
}

// The deflections depend only on the wall: a continuous wall scales them by
// one foot whatever WREF is, a soldier-pile wall by WREF; the ends lie at
// 40 in or 1 m.
TEST(SoilSprings, DeflectionsOfTheWalls) {
  const double w1 = 0.30479999631643295;  // one foot in metres, single precision
  const struct {
    int iunit;
    double wa, wp, b, ymax;
  } cases[] = {{1, 12.0, 12.0, 12.0, 40.0},  // sheet pile, WREF = 96 in
               {1, 48.0, 12.0, 96.0, 40.0},  // soldier pile, WA/WP = 4
               {1, 12.0, 48.0, 12.0, 40.0},  // WA below WP: RWAP is 1
               {2, 1.0, 1.0, w1, 1.0},       // SI sheet pile
               {2, 2.0, 0.5, 2.4384, 1.0}};  // SI soldier pile, WREF = 8 ft
  for (const auto& k : cases) {
    SCOPED_TRACE(k.wa / k.wp);
    const double h = k.iunit == 1 ? 12.0 : 0.3;
    auto s = spring_wall(k.iunit, 20, h, 4 * h, h / 12);
    s->soil.WA = k.wa;
    s->soil.WP = k.wp;
    ASSERT_FALSE(build_springs(*s).ended);
    const double y[6] = {-k.ymax, -3 * k.b / 80, -k.b / 10667, 0.0, k.b / 357, k.ymax};
    for (int i = 0; i < 4; ++i) {
      for (int p = 0; p < 6; ++p) EXPECT_DOUBLE_EQ(s->py.YP[i][p], y[p]) << i << " " << p;
    }
  }
  auto s = spring_wall(1, 20, 12.0, 48.0, 1.0);
  ASSERT_FALSE(build_springs(*s).ended);
  EXPECT_DOUBLE_EQ(s->py.YP[0][1], -0.45);
  s->soil.WA = 48.0;
  ASSERT_FALSE(build_springs(*s).ended);
  EXPECT_DOUBLE_EQ(s->py.YP[0][1], -3.6);
  EXPECT_DOUBLE_EQ(s->soil.RWAP, 4.0);
  // Without a resisting width the ratio of the problem before stays.
  s->soil.WA = 12.0;
  s->soil.WP = 0.0;
  ASSERT_FALSE(build_springs(*s).ended);
  EXPECT_DOUBLE_EQ(s->soil.RWAP, 4.0);
  EXPECT_DOUBLE_EQ(s->py.YP[0][1], -3.6);
}

// Points of the springs from the row at each station's depth, with the
// layer modulus (KPY at the layer top, truncated) setting the third point
// and its two caps. English, h = 12 in, ZWIDTH = 15 ft: 15 springs.
TEST(SoilSprings, PointsFromTheTableAndTheLayerModulus) {
  // The third point is k z WREF/10667 + PREST for a continuous wall and a
  // soldier-pile wall alike.
  for (const double wa : {12.0, 48.0}) {
    SCOPED_TRACE(wa);
    auto s = spring_wall(1, 30, 12.0, 180.0, 1.0);
    s->soil.WA = wa;
    add_layer(*s, 4, 0, 60, 0.07, 0, 0, 30, 0, 90.7);     // k = 90
    add_layer(*s, 1, 60, 120, 0.07, 2, 2, 0, 0.01, 0.0);  // clay: k = 0
    add_layer(*s, 4, 120, 360, 0.07, 0, 0, 35, 0, 1000);  // stiff: k z WREF/10667 > PPAS - PREST
    const auto run = build_springs(*s);
    ASSERT_FALSE(run.ended) << run.message;
    EXPECT_EQ(s->control.NUPY, 15);
    const PyTable& py = s->py;
    const struct {
      int j;
      double p3;
    } cases[] = {
        {3, 90 * 36.0 * 96 / 10667 + prest(36)},  // sand
        {5, 90 * 60.0 * 96 / 10667 + prest(60)},  // on the boundary: the upper layer
        {7, 1.5 * prest(84)},                     // clay: no stiffness, capped
        {10, 1.5 * prest(120)},                   // on the boundary: clay
        {12, 1.5 * prest(144)},                   // above the passive: capped
    };
    for (const auto& k : cases) {
      SCOPED_TRACE(k.j);
      const int i = k.j - 1;
      const double z = 12.0 * k.j;
      EXPECT_EQ(py.STA[i], k.j);
      EXPECT_EQ(py.NPTS[i], 6);
      EXPECT_EQ(py.CONTD[i], 1);
      const double p[6] = {
          ppas(z), ppas(z), k.p3, prest(z), psoil(z) + kSurcharge, psoil(z) + kSurcharge};
      for (int q = 0; q < 6; ++q) EXPECT_NEAR(py.PP[i][q], p[q], 1e-12) << q;
    }
  }
}

// A station between two rows takes the deeper row as it stands; a
// station below the last layer keeps the modulus of the station above, but
// the first station of a problem never takes one from an earlier problem.
TEST(SoilSprings, RowsAndModulusCarriedOver) {
  auto s = spring_wall(1, 20, 12.0, 120.0, 5.0);
  add_layer(*s, 4, 0, 60, 0.07, 0, 0, 30, 0, 90.0);
  add_layer(*s, 4, 60, 100, 0.07, 0, 0, 30, 0, 50.0);
  s->pressure.KSPRING = 77.0;
  ASSERT_FALSE(build_springs(*s).ended);
  EXPECT_NEAR(s->py.PP[0][0], ppas(15.0), 1e-12) << "station 1 at 12 in reads the row at 15 in";
  EXPECT_NEAR(s->py.PP[0][3], prest(15.0), 1e-12);
  for (int j : {9, 10}) {
    const double z = 12.0 * j;
    const double zr = 5.0 * std::ceil(z / 5.0);
    EXPECT_NEAR(s->py.PP[j - 1][2], 50.0 * z * 96 / 10667 + prest(zr), 1e-12) << j;
  }
  // Soil 6 in deep: station 1 lies below every layer, in a fresh problem.
  auto t = spring_wall(1, 20, 12.0, 24.0, 1.0);
  add_layer(*t, 4, 0, 6, 0.07, 0, 0, 30, 0, 90.0);
  t->pressure.KSPRING = 77.0;
  ASSERT_FALSE(build_springs(*t).ended);
  EXPECT_EQ(t->pressure.KSPRING, 0.0);
  EXPECT_NEAR(t->py.PP[0][2], 1.5 * prest(12.0), 1e-12);
}

// SI, h = 0.1 m: station 29 at 29 x 0.1 m lies a rounding below the row and
// the layer bottom at 2.9 m and still belongs to both.
TEST(SoilSprings, StationDepthTolerance) {
  auto s = spring_wall(2, 40, 0.1, 2.9, 0.05);
  add_layer(*s, 4, 0, 2.9, 18.0, 0, 0, 30, 0, 2000.0);
  add_layer(*s, 4, 2.9, 5.0, 18.0, 0, 0, 30, 0, 4000.0);
  ASSERT_GT(29 * 0.1, 2.9);
  ASSERT_FALSE(build_springs(*s).ended);
  ASSERT_EQ(s->control.NUPY, 29);
  const double z = 29 * 0.1;
  EXPECT_NEAR(s->py.PP[28][0], ppas(2.9), 1e-12);
  EXPECT_NEAR(s->py.PP[28][2], 2000.0 * z * 2.4384 / 10667 + prest(2.9), 1e-9);
  EXPECT_EQ(s->py.YP[28][5], 1.0);
}

// ZWIDTH below the wall tip, or more springs than the table holds.
TEST(SoilSprings, Limits) {
  auto s = spring_wall(1, 10, 12.0, 132.0, 1.0);
  const auto below = build_springs(*s);
  ASSERT_TRUE(below.ended);
  EXPECT_EQ(below.kind, RunEnd::Kind::InputError);
  EXPECT_NE(
      below.message.find(
          "record WALL, field 5 `ZWIDTH` (depth where the wall width changes from WA to WP): "),
      std::string::npos)
      << below.message;
  EXPECT_NE(below.message.find("station 11"), std::string::npos) << below.message;
  auto big = spring_wall(1, 300, 12.0, 12.0 * 201, 12.0);
  const auto many = build_springs(*big);
  ASSERT_TRUE(many.ended);
  EXPECT_EQ(many.kind, RunEnd::Kind::ErrorStop);
  EXPECT_EQ(many.message, kTooMuchData);
  auto tip = spring_wall(1, 10, 12.0, 120.0, 1.0);  // the last spring at the tip
  const auto at_tip = build_springs(*tip);
  EXPECT_FALSE(at_tip.ended) << at_tip.message;
  EXPECT_EQ(tip->control.NUPY, 10);
}

// The springs lead the p-y curve file and come back first in the table with
// their points, resistances times h; the plot data count only the generated
// curves, and no user curve is read from the input.
TEST(SoilSprings, ThroughThePyCurveFile) {
  auto s = spring_wall(1, 20, 12.0, 24.0, 1.0);
  s->soil.HF = 120.0;
  s->soil.WA = 48.0;
  add_layer(*s, 1, 0, 360, 0.07, 5, 5, 0, 0.01);
  build_side_profiles(*s);
  const std::string plot = s->run.py_path + ".plot";
  s->run.plot.open(plot);
  ASSERT_FALSE(build_springs(*s).ended);
  const auto run = testing::run_step(*s, "", build_py_curves);
  s->run.plot.close();
  ASSERT_FALSE(run.ended) << run.message;
  EXPECT_EQ(run.report.find("INPUTTED"), std::string::npos);
  const PyTable& py = s->py;
  ASSERT_EQ(py.NCURVE, 7);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const double z = 12.0 * (i + 1);
    EXPECT_EQ(py.STA[i], i + 1);
    EXPECT_EQ(py.NPTS[i], 6);
    EXPECT_EQ(py.CONTD[i], 1);
    EXPECT_DOUBLE_EQ(py.YP[i][1], -3.6);
    EXPECT_NEAR(py.PP[i][0], 12.0 * ppas(z), 1e-9);
    EXPECT_NEAR(py.PP[i][5], 12.0 * (psoil(z) + kSurcharge), 1e-9);
  }
  EXPECT_EQ(py.NPTS[2], 33);
  EXPECT_EQ(py.STA[2], 10);
  const auto file = split_lines(testing::read_file(s->run.py_path));
  EXPECT_EQ(file[0] + "\n", free_line({7}));
  EXPECT_EQ(file[1] + "\n", free_line({1, 6}));
  EXPECT_EQ(file[2] + "\n", free_line({1, ppas(12.0), -40.0}));
  const auto lines = split_lines(testing::read_file(plot));
  ASSERT_EQ(lines.size(), 1u + 5u * 34u);
  EXPECT_EQ(lines[0] + "\n", free_line({1, 5}));
}

TEST(SoilSprings, NeedGeneratedCurves) {
  const std::string input =
      "SOIL MOVEMENT WITH USER CURVES\n1 0 1 1 0 4 1 0 0 0 0 0 0 0 0\n"
      "10 12.0 10.0 0.0001 60.0 12.0 120.0 100 0 0 0\n";
  const auto out = testing::run_case(input);
  EXPECT_NE(out.report.find("record CONTROL"), std::string::npos) << out.report;
  EXPECT_NE(out.report.find("KPYGEN = 2"), std::string::npos);
  EXPECT_NE(out.report.find("END OF ANALYSIS"), std::string::npos);
}

}  // namespace
}  // namespace korven
