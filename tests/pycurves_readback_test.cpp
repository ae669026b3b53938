// The p-y curve file read back into the solver's table: the 34 records of a
// generated curve become 33 points, the station is the nearest one, the
// mixed case keeps the user curves first, and the round trip from the
// generator keeps the curves.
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
#include "solver/pytable.h"
#include "solver/solve.h"

namespace korven {
namespace {

using testing::add_layer;
using testing::soil_wall;
using testing::split_lines;

// One generated curve at depth z whose records give p = 0, 10, 20 ... and
// y = 0, 0.1, 0.2 ... on both sides.
std::string ramp_curve(double z) {
  std::string s = free_line({z, 34});
  for (int side = 0; side < 2; ++side) {
    for (int k = 1; k <= 17; ++k) {
      s += format("I5,2(1X,1PE10.3)", {k, 10.0 * (k - 1), 0.1 * (k - 1)});
    }
  }
  return s;
}

TEST(PyReadBack, GeneratedCurveBecomesThirtyThreePoints) {
  auto s = soil_wall(1, 20, 12.0, 60.0, 12.0, 12.0);
  testing::write_file(s->run.py_path, free_line({2}) + ramp_curve(126.0) + ramp_curve(-18.0));
  const std::string plot = s->run.py_path + ".plot";
  s->run.plot.open(plot);
  const auto run = testing::run_step(*s, "", read_back_py_curves);
  s->run.plot.close();
  ASSERT_FALSE(run.ended) << run.message;
  const PyTable& py = s->py;
  ASSERT_EQ(py.NCURVE, 2);
  EXPECT_EQ(py.STA[0], 11) << "10.5 rounds away from zero";
  EXPECT_EQ(py.STA[1], -2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(py.CONTD[i], 1);
    EXPECT_EQ(py.NPTS[i], 33);
  }
  for (int k = 1; k <= 33; ++k) {
    SCOPED_TRACE(k);
    const int r = k <= 17 ? 35 - k : k == 18 ? 2 : k - 16;  // record of the point
    const int side_k = r > 17 ? r - 17 : r;                 // its k on its side
    const double y = 0.1 * (side_k - 1), p = 10.0 * (side_k - 1);
    EXPECT_NEAR(py.YP[0][k - 1], k <= 17 ? -y : y, 1e-12);
    EXPECT_NEAR(py.PP[0][k - 1], (k <= 17 ? p : -p) * 12.0, 1e-9);
  }
  EXPECT_EQ(py.YP[0][16], 0.0);
  EXPECT_EQ(py.PP[0][16], 0.0);
  EXPECT_NEAR(py.YP[0][0], -1.6, 1e-12);
  EXPECT_NEAR(py.YP[0][17], 0.1, 1e-12);
  const auto lines = split_lines(testing::read_file(plot));
  ASSERT_EQ(lines.size(), 1u + 2u * 34u);
  EXPECT_EQ(lines[0] + "\n", free_line({1, 2}));
  EXPECT_EQ(lines[1], "     126.00    33");
  EXPECT_EQ(lines[2] + "\n", free_line({-1.6, 160.0}));
  EXPECT_EQ(lines[35], "     -18.00    33");
}

TEST(PyReadBack, CountsBeyondTheTableOrNegative) {
  auto s = soil_wall(1, 20, 12.0, 60.0, 12.0, 12.0);
  testing::write_file(s->run.py_path, free_line({201}));
  const auto big = testing::run_step(*s, "", read_back_py_curves);
  ASSERT_TRUE(big.ended);
  EXPECT_EQ(big.kind, RunEnd::Kind::ErrorStop);
  EXPECT_EQ(big.message, kTooMuchData);
  testing::write_file(s->run.py_path, free_line({-1}));
  const auto neg = testing::run_step(*s, "", read_back_py_curves);
  ASSERT_TRUE(neg.ended);
  EXPECT_EQ(neg.kind, RunEnd::Kind::Quiet);
  testing::write_file(s->run.py_path, free_line({1}) + free_line({100.0, 30}));
  const auto bad = testing::run_step(*s, "", read_back_py_curves);
  ASSERT_TRUE(bad.ended);
  EXPECT_EQ(bad.kind, RunEnd::Kind::InputError);
  EXPECT_NE(bad.message.find("curve 1"), std::string::npos) << bad.message;
}

// English soldier-pile wall in one soft clay; the generator's curves come
// back into the table within the precision of the file (4 digits).
std::unique_ptr<Store> clay_wall() {
  auto s = soil_wall(1, 20, 12.0, 120.0, 48.0, 12.0);
  s->control.ZWIDTH = 0.0;
  s->soil.RWAP = 4.0;
  add_layer(*s, 1, 0, 360, 0.07, 5, 5, 0, 0.01);
  build_side_profiles(*s);
  return s;
}

TEST(PyReadBack, RoundTripFromTheGenerator) {
  auto s = clay_wall();
  const auto run = testing::run_step(*s, "", build_py_curves);
  ASSERT_FALSE(run.ended) << run.message;
  const PyTable& py = s->py;
  ASSERT_EQ(py.NCURVE, 5);
  // Curve 2 at D = 36, X = 156: station 13.
  EXPECT_EQ(py.STA[1], 13);
  EXPECT_EQ(py.STA[4], 22) << "the last curve lies two increments below the tip";
  const SoftClaySide e = soft_clay_side(*s, true, 36, 36, 5, 0.07, 0.01);
  const SoftClaySide b = soft_clay_side(*s, false, 156, 156, 5, GAMBAK(*s, 156), 0.01);
  for (int k = 0; k < 17; ++k) {
    SCOPED_TRACE(k);
    // Backfill point 17-k at negative deflection, resistance positive.
    EXPECT_NEAR(py.YP[1][k], -b.curve.y[16 - k], 5e-4 * b.curve.y[16 - k]);
    EXPECT_NEAR(py.PP[1][k], 12.0 * b.curve.p[16 - k], 5e-4 * 12.0 * b.curve.p[16 - k]);
    if (k >= 1) {
      // Excavation point k+1 at positive deflection, resistance negative.
      EXPECT_NEAR(py.YP[1][16 + k], e.curve.y[k], 5e-4 * e.curve.y[k]);
      EXPECT_NEAR(py.PP[1][16 + k], -12.0 * e.curve.p[k], 5e-4 * 12.0 * e.curve.p[k]);
    }
  }
  // The table increases in deflection.
  for (int k = 1; k < 33; ++k) EXPECT_LE(py.YP[1][k - 1], py.YP[1][k]) << k;
}

// Two user curves with their multipliers, then the generated ones: the user
// curves come first with their points as echoed, every curve is continued.
TEST(PyReadBack, MixedUserAndGeneratedCurves) {
  auto s = clay_wall();
  s->control.NUPY = 2;
  s->control.ZWIDTH = 1000.0;  // would give CONTD 0 to a user curve alone
  s->py.CONTD[1] = 0;
  const std::string input = "2 3 2.0 0.5\n-1 5\n0 0\n1 -5\n6 2 1.0 1.0\n-1 7\n1 -7\n";
  const auto run = testing::run_step(*s, input, build_py_curves);
  ASSERT_FALSE(run.ended) << run.message;
  const PyTable& py = s->py;
  ASSERT_EQ(py.NCURVE, 7);
  EXPECT_EQ(py.STA[0], 2);
  EXPECT_EQ(py.STA[1], 6);
  EXPECT_EQ(py.STA[2], 10);
  EXPECT_EQ(py.NPTS[0], 3);
  EXPECT_EQ(py.NPTS[2], 33);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(py.CONTD[i], 1) << i;
  EXPECT_EQ(py.YP[0][0], -0.5);
  EXPECT_EQ(py.PP[0][0], 10.0 * 12.0);
  EXPECT_EQ(py.PP[1][1], -7.0 * 12.0);
  // The echo: the continued layout for every curve, multiplied points.
  EXPECT_NE(run.report.find("            2  1          2.000E+00     5.000E-01            3\n"),
            std::string::npos)
      << run.report;
  EXPECT_NE(run.report.find("            6  1          1.000E+00     1.000E+00            2\n"),
            std::string::npos);
  EXPECT_NE(run.report.find("                 -5.000E-01           1.000E+01\n"),
            std::string::npos);
  // The generator got them with the multipliers.
  const auto file = split_lines(testing::read_file(s->run.py_path));
  ASSERT_GT(file.size(), 8u);
  EXPECT_EQ(file[0] + "\n", free_line({7}));
  EXPECT_EQ(file[1] + "\n", free_line({2, 3}));
  EXPECT_EQ(file[2] + "\n", free_line({1, 10.0, -0.5}));
}

}  // namespace
}  // namespace korven
