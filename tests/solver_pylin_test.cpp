// Linearisation of the p-y curves at the current deflections: segments,
// single curves, continued ranges and their ends.
#include <cmath>
#include <random>
#include <vector>

#include "engine/run_end.h"
#include "gtest/gtest.h"
#include "solver/iterate.h"
#include "solver/pytable.h"
#include "solver_fixture_test.h"

namespace korven {
namespace {

using testing::add_curve;
using testing::line_curve;
using testing::make_wall;

TEST(SolverPyCurve, LineOfTheSegmentOfTheDeflection) {
  PyTable py;
  py.NPTS[0] = 3;
  py.YP[0] = {0.0, 1.0, 2.0};
  py.PP[0] = {0.0, -10.0, -15.0};
  py.NPTS[1] = 3;
  py.YP[1] = {0.0, 0.0, 1.0};
  py.PP[1] = {0.0, -5.0, -10.0};
  struct Case {
    int curve;
    double y, I, K, p;
  };
  const Case cases[] = {
      {0, 0.5, 0.0, 10.0, -5.0},   // first segment
      {0, 1.0, 0.0, 10.0, -10.0},  // at a point: the segment that ends there
      {0, 1.5, -5.0, 5.0, -12.5},  // second segment
      {0, 3.0, -5.0, 5.0, -20.0},  // beyond the last point: the last segment goes on
      {0, -1.0, 0.0, 10.0, 10.0},  // before the first point: the first segment goes on
      {1, -0.5, 0.0, 0.0, 0.0},    // a vertical segment gives nothing
      {1, 0.5, -5.0, 5.0, -7.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    const PyLine l = eval_py_curve(py, c.curve, c.y);
    EXPECT_DOUBLE_EQ(l.I, c.I);
    EXPECT_DOUBLE_EQ(l.K, c.K);
    EXPECT_DOUBLE_EQ(l.p, c.p);
    // The soil seen by the solve, I - K*y, is the curve's resistance.
    EXPECT_DOUBLE_EQ(l.I - l.K * c.y, l.p);
  }
}

// A search started from any segment finds the line that a search from the
// first point finds, for curves whose deflections increase (vertical
// segments included); the start moves to the segment found.
TEST(SolverPyCurve, SearchFromAnySegmentFindsTheSameLine) {
  std::mt19937_64 gen(77);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  PyTable py;
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 2 + trial % 33;
    py.NPTS[0] = n;
    double y = -2.0;
    for (int k = 0; k < n; ++k) {
      if (k == 0 || u(gen) > -0.7) y += 0.1 + u(gen) * 0.1;  // some points repeat a deflection
      py.YP[0][k] = y;
      py.PP[0][k] = 50.0 * u(gen);
    }
    for (int probe = 0; probe < 20; ++probe) {
      const int at = static_cast<int>(gen() % static_cast<unsigned>(n));
      const double yv = probe % 4 == 0 ? py.YP[0][at] : py.YP[0][0] - 0.5 + 5.0 * (u(gen) + 1.0);
      const PyLine first = eval_py_curve(py, 0, yv);
      for (int start = 1; start < n; ++start) {
        int seg = start;
        const PyLine l = eval_py_curve(py, 0, yv, seg);
        EXPECT_EQ(l.I, first.I);
        EXPECT_EQ(l.K, first.K);
        EXPECT_EQ(l.p, first.p);
        EXPECT_TRUE(seg >= 1 && seg < n);
      }
    }
  }
}

// PYLIN gives the same bits whatever segments its last call left behind,
// also for a curve whose points are out of order, which is searched from its
// first point every time.
TEST(SolverPylin, SameResultsWhateverTheLastCallFound) {
  auto build = [] {
    auto s = make_wall(16, 0.5, 1e4);
    add_curve(*s, 2, 1, {{-0.2, 40.0}, {-0.05, 30.0}, {0.0, 0.0}, {0.05, -30.0}, {0.2, -40.0}});
    add_curve(*s, 9, 1, {{-0.3, 60.0}, {-0.1, 50.0}, {0.0, 0.0}, {0.1, -50.0}, {0.3, -60.0}});
    add_curve(*s, 16, 0, {{-0.1, 20.0}, {0.3, -20.0}, {0.0, 0.0}, {0.4, -30.0}});
    return s;
  };
  auto cold = build();
  auto warm = build();
  for (int j = -1; j <= 17; ++j) warm->stations.Y[j] = -0.25 + 0.03 * j;
  warm->stations.Y[16] = 0.35;  // beyond the third point of the tip curve
  PYLIN(*warm);
  for (auto* s : {cold.get(), warm.get()}) {
    for (int j = -1; j <= 17; ++j) {
      s->stations.Y[j] = 0.2 * std::sin(0.7 * j);
      s->stations.QW[j] = s->stations.SW[j] = s->stations.SOIL_REACT[j] = 0.0;
    }
    s->stations.Y[16] = 0.2;
    PYLIN(*s);
  }
  for (int j = -1; j <= 17; ++j) {
    EXPECT_EQ(warm->stations.QW[j], cold->stations.QW[j]) << "station " << j;
    EXPECT_EQ(warm->stations.SW[j], cold->stations.SW[j]) << "station " << j;
    EXPECT_EQ(warm->stations.SOIL_REACT[j], cold->stations.SOIL_REACT[j]) << "station " << j;
  }
  // The out-of-order curve at the tip takes the first segment whose end
  // lies at or beyond y = 0.2, from (-0.1, 20) to (0.3, -20): slope -100, so
  // K = 100 and I = 20 - 100 * 0.1 = 10.
  EXPECT_DOUBLE_EQ(cold->stations.QW[16], 10.0);
  EXPECT_DOUBLE_EQ(cold->stations.SW[16], 100.0);
}

// A wall of 16 increments of 0.5 with deflections 0.01*j, linearised once.
std::unique_ptr<Store> linearise(const std::vector<std::vector<double>>& curves, int ninc = 16) {
  auto s = make_wall(ninc, 0.5, 1e4);
  for (int j = -1; j <= ninc + 1; ++j) s->stations.Y[j] = 0.01 * j;
  for (const auto& c : curves) {
    add_curve(*s, static_cast<int>(c[0]), static_cast<int>(c[1]), line_curve(c[2], c[3]));
  }
  PYLIN(*s);
  return s;
}

// Expected share at station j of curves (p0a, ka) and (p0b, kb) at position t,
// times mult.
struct Share {
  int sta;
  double mult, t, p0a, ka, p0b, kb;
  bool soil;  // the soil reaction takes the share
};

void expect_shares(const Store& s, const std::vector<Share>& shares, int ninc) {
  std::vector<double> qw(ninc + 3, 0.0), sw(ninc + 3, 0.0), sr(ninc + 3, 0.0);
  const double h = s.control.DX;
  for (const Share& e : shares) {
    const double y = s.stations.Y[e.sta];
    const double i = e.p0a + (e.p0b - e.p0a) * e.t;
    const double k = e.ka + (e.kb - e.ka) * e.t;
    qw[e.sta + 1] += e.mult * i;
    sw[e.sta + 1] += e.mult * k;
    if (e.soil) sr[e.sta + 1] += e.mult * (i - k * y) / h;
  }
  for (int j = -1; j <= ninc + 1; ++j) {
    EXPECT_NEAR(s.stations.QW[j], qw[j + 1], 1e-12) << "QW at station " << j;
    EXPECT_NEAR(s.stations.SW[j], sw[j + 1], 1e-12) << "SW at station " << j;
    EXPECT_NEAR(s.stations.SOIL_REACT[j], sr[j + 1], 1e-12) << "soil reaction at station " << j;
  }
}

TEST(SolverPylin, TwoContinuedCurvesAndAThird) {
  auto s = linearise({{4, 1, 1, 10}, {8, 1, 2, 20}, {12, 1, 4, 40}});
  std::vector<Share> e;
  for (int j = 4; j <= 8; ++j) e.push_back({j, 1.0, (j - 4) / 4.0, 1, 10, 2, 20, true});
  for (int j = 8; j <= 12; ++j) e.push_back({j, 1.0, (j - 8) / 4.0, 2, 20, 4, 40, true});
  e.push_back({4, -0.5, 0.0, 1, 10, 2, 20, true});
  e.push_back({8, -0.5, 1.0, 1, 10, 2, 20, true});
  e.push_back({8, -0.5, 0.0, 2, 20, 4, 40, true});
  e.push_back({12, -0.5, 1.0, 2, 20, 4, 40, true});
  expect_shares(*s, e, 16);
  // Station 8 carries the full curve, the outer ends half of theirs.
  EXPECT_NEAR(s->stations.SW[8], 20.0, 1e-12);
  EXPECT_NEAR(s->stations.SW[4], 5.0, 1e-12);
  EXPECT_NEAR(s->stations.SW[12], 20.0, 1e-12);
}

TEST(SolverPylin, RangeEndingAtTheTipKeepsTheFullValueThere) {
  auto s = linearise({{4, 1, 1, 10}, {16, 1, 3, 30}});
  EXPECT_NEAR(s->stations.SW[16], 30.0, 1e-12);
  EXPECT_NEAR(s->stations.QW[16], 3.0, 1e-12);
  EXPECT_NEAR(s->stations.SW[4], 5.0, 1e-12);
  EXPECT_NEAR(s->stations.SW[10], 20.0, 1e-12);
  EXPECT_NEAR(s->stations.SOIL_REACT[16], (3.0 - 30.0 * 0.16) / 0.5, 1e-12);
}

TEST(SolverPylin, RangeFromTheTopCarriesHalfASpringAndTheFullSoilReaction) {
  auto s = linearise({{0, 1, 2, 10}, {8, 1, 2, 10}});
  EXPECT_NEAR(s->stations.SW[0], 5.0, 1e-12);
  EXPECT_NEAR(s->stations.QW[0], 1.0, 1e-12);
  EXPECT_NEAR(s->stations.SOIL_REACT[0], 2.0 / 0.5, 1e-12);
  // At the lower end the half taken back leaves the soil reaction equal to
  // the force the half spring applies.
  const double p8 = (2.0 - 10.0 * 0.08) / 0.5;
  EXPECT_NEAR(s->stations.SW[8], 5.0, 1e-12);
  EXPECT_NEAR(s->stations.SOIL_REACT[8], 0.5 * p8, 1e-12);

  // Where the next range joins, the two halves give the curve's full value.
  s = linearise({{0, 1, 2, 10}, {8, 1, 2, 10}, {16, 1, 2, 10}});
  EXPECT_NEAR(s->stations.SW[8], 10.0, 1e-12);
  EXPECT_NEAR(s->stations.SOIL_REACT[8], p8, 1e-12);
}

TEST(SolverPylin, SingleCurves) {
  // At station 0 the curve acts but leaves the soil reaction alone; a curve
  // below the tip (from a longer wall of an earlier problem) acts nowhere.
  auto s = linearise({{0, 0, 1, 10}, {5, 0, 2, 20}, {20, 0, 4, 40}});
  expect_shares(*s, {{0, 1.0, 0.0, 1, 10, 1, 10, false}, {5, 1.0, 0.0, 2, 20, 2, 20, true}}, 16);
}

TEST(SolverPylin, ContinuedCurvesWithNothingToContinueToContributeNothing) {
  for (const auto& curves : std::vector<std::vector<std::vector<double>>>{
           {{6, 1, 1, 10}},                   // one continued curve
           {{6, 1, 1, 10}, {6, 1, 2, 20}},    // the only partner at the same station
           {{16, 1, 1, 10}, {20, 1, 2, 20}},  // a range from the tip down
       }) {
    auto s = linearise(curves);
    expect_shares(*s, {}, 16);
  }
}

TEST(SolverPylin, SecondCurveAtTheSameStationIsSkipped) {
  auto s = linearise({{4, 1, 1, 10}, {4, 1, 99, 990}, {8, 1, 2, 20}});
  std::vector<Share> e;
  for (int j = 4; j <= 8; ++j) e.push_back({j, 1.0, (j - 4) / 4.0, 1, 10, 2, 20, true});
  e.push_back({4, -0.5, 0.0, 1, 10, 2, 20, true});
  e.push_back({8, -0.5, 1.0, 1, 10, 2, 20, true});
  expect_shares(*s, e, 16);
}

TEST(SolverPylin, RangeEndedByASingleCurveThenASingleCurve) {
  auto s = linearise({{2, 0, 1, 10}, {6, 1, 2, 20}, {10, 0, 3, 30}, {14, 0, 4, 40}});
  std::vector<Share> e{{2, 1.0, 0.0, 1, 10, 1, 10, true}, {14, 1.0, 0.0, 4, 40, 4, 40, true}};
  for (int j = 6; j <= 10; ++j) e.push_back({j, 1.0, (j - 6) / 4.0, 2, 20, 3, 30, true});
  e.push_back({6, -0.5, 0.0, 2, 20, 3, 30, true});
  e.push_back({10, -0.5, 1.0, 2, 20, 3, 30, true});
  expect_shares(*s, e, 16);
}

TEST(SolverPylin, ContinuedCurvesOutOfStationOrderStopTheRun) {
  try {
    linearise({{8, 1, 1, 10}, {4, 1, 2, 20}});
    FAIL() << "accepted";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.kind, RunEnd::Kind::ErrorStop);
    EXPECT_STREQ(end.message.c_str(), kStationsNotInOrder);
  }
}

// Generated curves reach two increments below the tip: a range from station
// 10 to 20 on a wall of 16 acts on stations 10..16 with the fractions of its
// whole span, the tip keeps its full value and nothing lands beyond it.
TEST(SolverPylin, ContinuedRangeBelowTheTipStopsAtTheTip) {
  auto s = linearise({{10, 1, 1, 10}, {20, 1, 2, 20}});
  std::vector<Share> e;
  for (int j = 10; j <= 16; ++j) e.push_back({j, 1.0, (j - 10) / 10.0, 1, 10, 2, 20, true});
  e.push_back({10, -0.5, 0.0, 1, 10, 2, 20, true});
  expect_shares(*s, e, 16);
  EXPECT_NEAR(s->stations.SW[16], 16.0, 1e-12);
}

TEST(SolverPylin, AddsToTheWorkingLoadsAndSprings) {
  auto s = make_wall(8, 1.0, 1e4);
  s->stations.QW[3] = 7.0;
  s->stations.SW[3] = 70.0;
  s->stations.Y[3] = 0.5;
  add_curve(*s, 3, 0, line_curve(1.0, 10.0));
  PYLIN(*s);
  EXPECT_DOUBLE_EQ(s->stations.QW[3], 8.0);
  EXPECT_DOUBLE_EQ(s->stations.SW[3], 80.0);
  EXPECT_DOUBLE_EQ(s->stations.SOIL_REACT[3], -4.0);
}

}  // namespace
}  // namespace korven
