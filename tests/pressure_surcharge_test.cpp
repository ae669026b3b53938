// Lateral pressure of the listed surcharge loads (Boussinesq solutions as
// modified for a rigid wall) and where it enters the loads.
#include <cmath>
#include <string>

#include "engine/run_end.h"
#include "input/soil.h"
#include "pressure_fixture_test.h"

namespace korven {
namespace {

using testing::ep_cell;
using testing::ep_layer;
using testing::ep_surload;
using testing::ep_wall;

constexpr double kPi = 3.14159265358979;

// Closed forms at z below the load level, free height H, offset x.
double point_closed(double P, double H, double x, double z) {
  const double m = x / H, n = z / H;
  return m <= 0.4 ? 0.28 * P / (H * H) * n * n / std::pow(0.16 + n * n, 3)
                  : 1.77 * P / (H * H) * m * m * n * n / std::pow(m * m + n * n, 3);
}
double line_closed(double Q, double H, double x, double z) {
  const double m = x / H, n = z / H;
  return m <= 0.4 ? 0.203 * Q / H * n / std::pow(0.16 + n * n, 2)
                  : 4.0 * Q / (kPi * H) * m * m * n / std::pow(m * m + n * n, 2);
}
// A strip of pressure q and width B centred x from the wall: with beta the
// angle the strip subtends at the point and alpha the angle of its bisector
// from the vertical, 2q/pi (beta - sin beta cos 2 alpha).
double strip_closed(double q, double B, double x, double z) {
  const double near = std::atan2(x - B / 2.0, z), far = std::atan2(x + B / 2.0, z);
  const double beta = far - near, alpha = near + beta / 2.0;
  return 2.0 * q / kPi * (beta - std::sin(beta) * std::cos(2.0 * alpha));
}

struct Load {
  const char* name;
  int type;
  double load, x, width;
  double (*closed)(double, double, double, double);
};

// Wall 240 in, H = 120 in: slices of 1.2 in. A depth d just below a slice
// point z (d = z + 0.6) takes the pressure at z. The engine's constants
// are single precision (pi as 3.1416): agreement to 1e-5.
TEST(Surcharge, EachFormulaAgainstItsClosedForm) {
  const Load loads[] = {
      {"point near", 1, 1000.0, 24.0, 0.0,
       [](double P, double H, double x, double z) { return point_closed(P, H, x, z); }},
      {"point far", 1, 1000.0, 90.0, 0.0,
       [](double P, double H, double x, double z) { return point_closed(P, H, x, z); }},
      {"line near", 2, 50.0, 36.0, 0.0,
       [](double Q, double H, double x, double z) { return line_closed(Q, H, x, z); }},
      {"line far", 2, 50.0, 120.0, 0.0,
       [](double Q, double H, double x, double z) { return line_closed(Q, H, x, z); }},
  };
  for (const Load& l : loads) {
    auto s = ep_wall(1, 20, 12.0, 120.0, 12.0);
    ep_surload(*s, l.type, l.load, l.x, 0.0, 0.0);
    for (int k : {10, 50, 150}) {
      const double z = 1.2 * k;
      const double expected = l.closed(l.load, 120.0, l.x, z);
      EXPECT_NEAR(SURPRS(*s, z + 0.6), expected, 1e-5 * expected) << l.name << " " << z;
      EXPECT_EQ(s->pressure.QSUR, SURPRS(*s, z + 0.6));
    }
  }
  for (double x : {0.0, 60.0}) {
    auto s = ep_wall(1, 20, 12.0, 120.0, 12.0);
    ep_surload(*s, 3, 5.0, x, 48.0, 0.0);
    for (int k : {10, 50, 150}) {
      const double z = 1.2 * k;
      const double expected = strip_closed(5.0, 48.0, x, z);
      EXPECT_NEAR(SURPRS(*s, z + 0.6), expected, 1e-5 * expected) << "strip " << x << " " << z;
    }
  }
}

// The pressure is taken at the deepest slice point strictly above the load
// level: on a slice point itself, at the one above; the vertical distance
// SY deepens the level; nothing above the first slice.
TEST(Surcharge, SlicePointsStrictlyAboveTheLevel) {
  auto s = ep_wall(1, 20, 12.0, 120.0, 12.0);
  ep_surload(*s, 1, 1000.0, 24.0, 0.0, 0.0);
  EXPECT_NEAR(SURPRS(*s, 60.0), point_closed(1000.0, 120.0, 24.0, 58.8), 1e-7);
  EXPECT_EQ(SURPRS(*s, 1.2), 0.0);
  s->soil.SY[0] = 12.0;
  EXPECT_NEAR(SURPRS(*s, 48.0), point_closed(1000.0, 120.0, 24.0, 58.8), 1e-7);
  // SI, slices of 0.015 m: the 30th lands a rounding above 0.45 and is not
  // above it; the 29th is.
  auto si = ep_wall(2, 15, 0.2, 1.0, 1.0);
  ep_surload(*si, 1, 10.0, 0.2, 0.0, 0.0);
  ASSERT_LT(30 * (15 * 0.2 / 200.0), 0.45);
  EXPECT_NEAR(SURPRS(*si, 0.45), point_closed(10.0, 1.0, 0.2, 29 * 0.015), 1e-6);
}

// Loads add; a factor scales a load (0 removes it); a type code other than
// 1 to 3 acts as a point load.
TEST(Surcharge, LoadsAddWithTheirFactors) {
  auto s = ep_wall(1, 20, 12.0, 120.0, 12.0);
  ep_surload(*s, 1, 1000.0, 24.0, 0.0, 0.0, 0.5);
  ep_surload(*s, 2, 50.0, 36.0, 0.0, 0.0, 2.0);
  ep_surload(*s, 4, 800.0, 90.0, 0.0, 0.0);
  ep_surload(*s, 3, 5.0, 60.0, 48.0, 0.0, 0.0);
  const double z = 60.0;
  const double expected = point_closed(500.0, 120.0, 24.0, z) + line_closed(100.0, 120.0, 36.0, z) +
                          point_closed(800.0, 120.0, 90.0, z);
  EXPECT_NEAR(SURPRS(*s, z + 0.6), expected, 1e-5 * expected);
}

// In the table the surcharge pressure is its own column and part of the
// loading pressure; each station takes it with the earth pressure.
TEST(Surcharge, EntersTheTableAndTheStationLoads) {
  auto s = ep_wall(1, 20, 12.0, 120.0, 12.0);
  ep_layer(*s, 4, 0.0, 300.0, 0.07, 0.0, 30.0);
  ep_surload(*s, 2, 50.0, 36.0, 0.0, 0.0);
  const auto run = testing::run_generated(*s);
  ASSERT_FALSE(run.ended) << run.message;
  const double z = 61.0;  // row 62
  ASSERT_EQ(ep_cell(*s, kDEPTH, 62), z);
  const double q = line_closed(50.0, 120.0, 36.0, 60.0);
  EXPECT_NEAR(ep_cell(*s, kPQS, 62), q * 12.0, 1e-4 * q * 12.0);
  const double load = (0.07 * z / 3.0 + q) * 12.0;
  EXPECT_NEAR(ep_cell(*s, kPLOAD, 62), load, 1e-4 * load);
  EXPECT_NE(run.report.find("LINE LOAD                    =  0.500E+02 LBS/IN"), std::string::npos);
}

// A specified diagram (KEP = 1) with listed surcharges: each point's load
// per station is (PEP + pressure times the wall width) h.
TEST(Surcharge, SpecifiedDiagramTakesTheListedLoads) {
  auto s = ep_wall(1, 20, 12.0, 120.0, 12.0, 1);
  ep_surload(*s, 1, 1000.0, 24.0, 0.0, 0.0);
  SoilTables& t = s->soil;
  t.NEP = 2;
  t.ZEP[0] = 0.0;
  t.PEP[0] = 0.0;
  t.ZEP[1] = 60.6;
  t.PEP[1] = 30.0;
  load_specified_surcharges(*s);
  EXPECT_EQ(t.EPLOAD[0], 0.0);
  const double q = point_closed(1000.0, 120.0, 24.0, 60.0);
  EXPECT_NEAR(t.EPLOAD[1], (30.0 + q * 12.0) * 12.0, 1e-6);
}

// The whole KEP = 1 step: the points, the soil records with a listed line
// load, the station loads and the plot rows, whose PQS column holds the
// surcharge share of each point.
TEST(Surcharge, SpecifiedDiagramStepLoadsStationsAndPlotsTheShare) {
  auto s = ep_wall(1, 20, 12.0, 120.0, 12.0, 1);
  s->control.KPYGEN = 2;
  const std::string input =
      "2\n0 0\n120.6 30\n"
      "120 12 12 1000 1000 1 0 0 0\n0 0 0 0 0 0\n1\n2 50 36 0 0 1\n1 1 0\n4 0 300\n"
      "0.07 0 30 0 90 0\n0.07 0 30 0 90 0\n";
  const std::string plot_path = testing::ep_scratch("plot.out");
  s->run.plot.open(plot_path);
  const auto run = testing::run_step(*s, input, read_earth_pressure);
  s->run.plot.close();
  ASSERT_FALSE(run.ended) << run.message;
  const double q = line_closed(50.0, 120.0, 36.0, 120.0) * 12.0;  // per length of wall
  EXPECT_NEAR(s->soil.EPLOAD[1], (30.0 + q) * 12.0, 1e-6);
  // Station 10 at 120 in lies between the points: 120/120.6 of the way.
  EXPECT_NEAR(s->stations.Q[10], (30.0 + q) * 12.0 * 120.0 / 120.6, 1e-6);
  const std::string plot = testing::read_file(plot_path);
  const std::string last = plot.substr(plot.rfind('\n', plot.size() - 2) + 1);
  EXPECT_NE(last.find(edit_E(q, 12, 5)), std::string::npos) << last;
  EXPECT_EQ(plot.substr(0, plot.find('\n')), "2 1");
}

// A specified-diagram problem that reads no soil records has no listed
// surcharges, whatever an earlier problem listed.
TEST(Surcharge, SpecifiedDiagramWithoutSoilRecordsHasNoSurcharges) {
  auto s = ep_wall(1, 20, 12.0, 120.0, 12.0, 0);
  s->control.KPYGEN = 2;
  const std::string soil =
      "120 12 12 1000 1000 1 0 0 0\n0 0 0 0 0 0\n1\n1 1000 24 0 0 1\n1 0 0\n4 0 300\n"
      "0.07 0 30 0 90 0\n0.07 0 30 0 90 0\n";
  ASSERT_FALSE(testing::run_step(*s, soil, read_earth_pressure).ended);
  EXPECT_EQ(s->soil.NSUR, 1);
  s->control.KEP = 1;
  s->control.KPYGEN = 0;
  const auto run = testing::run_step(*s, "1\n60 30\n", read_earth_pressure);
  ASSERT_FALSE(run.ended) << run.message;
  EXPECT_EQ(s->soil.NSUR, 0);
  EXPECT_EQ(s->soil.EPLOAD[0], 30.0 * 12.0);
}

}  // namespace
}  // namespace korven
