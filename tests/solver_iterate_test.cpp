// The nonlinear iteration: end states, monitoring records, relaxation of
// oscillations, and solved walls checked against closed forms and
// equilibrium.
#include <cmath>
#include <string>
#include <vector>

#include "engine/run_end.h"
#include "gtest/gtest.h"
#include "report/format.h"
#include "run_case.h"
#include "solver/bcsolve.h"
#include "solver/iterate.h"
#include "solver/pytable.h"
#include "solver_fixture_test.h"

namespace korven {
namespace {

using testing::add_curve;
using testing::add_point;
using testing::line_curve;
using testing::make_wall;
using testing::max_abs;

const char* const kMonitorHeading =
    "\n\n     ITERATION MONITORING\n     --------------------\n\n"
    "    ITER     NODES      MAX. CHANGE     DEF.        DEF.        DEF.        DEF. \n"
    "            EXC. TOL.    DEFLECTION    NODE 0      NODE 1      NODE 2      NODE 3\n"
    "    ----    ---------   -----------    ------      ------      ------      ------\n";

// Runs the iteration and the derived results with the report and the
// monitoring file in scratch files; returns the monitoring text.
std::string iterate(Store& s, const std::string& name, std::string* report = nullptr) {
  const std::string mon = testing::scratch_path(name + ".mon");
  const std::string rep = testing::scratch_path(name + ".rep");
  s.run.monitor.open(mon);
  s.run.report.open(rep);
  ITERATE(s);
  BCDERIV(s);
  s.run.monitor.close();
  s.run.report.close();
  if (report != nullptr) *report = testing::read_file(rep);
  return testing::read_file(mon);
}

// A cantilever wall held at its top, on linear springs below station 6,
// loaded along its upper part: linear, so it closes at the third iteration.
std::unique_ptr<Store> linear_wall(int kit) {
  auto s = make_wall(12, 0.5, 2e4);
  for (int j = 0; j <= 6; ++j) s->stations.Q[j] = 3.0;
  for (int j = 6; j <= 12; ++j) s->stations.S[j] = 4000.0;
  s->control.KIT = kit;
  s->control.TOLDEF = 1e-7;
  return s;
}

TEST(SolverIterate, EndStatesByIterationLimit) {
  struct Case {
    int kit;
    IterationEnd end;
    int niter;
    bool closed;  // the not-closed count of the last solve is 0
    int lines;    // monitoring lines of the iterations
  };
  const Case cases[] = {
      {0, IterationEnd::Completed, 0, false, 0},
      {1, IterationEnd::Limit, 1, false, 1},
      {2, IterationEnd::Limit, 2, true, 2},
      {10, IterationEnd::Closed, 3, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kit);
    auto s = linear_wall(c.kit);
    const std::string mon = iterate(*s, "limit" + std::to_string(c.kit));
    EXPECT_EQ(s->results.END_STATE, c.end);
    EXPECT_EQ(s->results.NITER, c.niter);
    EXPECT_EQ(s->results.NOTCLOSED == 0, c.closed);
    EXPECT_EQ(s->results.NEXCEEDED, 0);
    EXPECT_GT(s->stations.Y[0], 0.0);
    const testing::Balance b = testing::balance(*s);
    EXPECT_NEAR(b.force, 0.0, 1e-10);
    EXPECT_NEAR(b.moment, 0.0, 1e-10);
    std::string expected = kMonitorHeading;
    if (c.kit == 0) expected += "\n" + std::string(20, ' ') + "\n";
    EXPECT_EQ(mon.substr(0, expected.size()), expected);
    EXPECT_EQ(mon.size() - expected.size(), c.lines * 84u) << mon;
  }
}

TEST(SolverIterate, MonitoringLineShowsStationsOneToFour) {
  auto s = linear_wall(1);
  const std::string mon = iterate(*s, "line");
  const StationArray<double>& y = s->stations.Y;
  const std::string line =
      format("3X,I4,6X,I4,6X,1P,5E12.3",
             {1, s->results.NOTCLOSED, max_abs(y, 0, 12), y[1], y[2], y[3], y[4]});
  EXPECT_EQ(mon, kMonitorHeading + line);
  EXPECT_EQ(s->results.MAXCHANGE, max_abs(y, 0, 12));
  EXPECT_EQ(s->results.NOTCLOSED, 13);
}

TEST(SolverIterate, MonitoringLineOfAShortWallShowsZeroBelowTheTip) {
  auto s = make_wall(2, 1.0, 1e4);
  s->stations.Q[0] = 5.0;
  add_point(*s, 3, 2, 0.0, 0.0);
  s->control.KIT = 1;
  const std::string mon = iterate(*s, "short");
  const StationArray<double>& y = s->stations.Y;
  EXPECT_NE(y[3], 0.0);  // the fictitious station below the tip moves
  const std::string line = format("3X,I4,6X,I4,6X,1P,5E12.3",
                                  {1, s->results.NOTCLOSED, max_abs(y, 0, 2), y[1], 0.0, 0.0, 0.0});
  EXPECT_EQ(mon, kMonitorHeading + line);
}

TEST(SolverIterate, ExceededDeflectionEndsAfterItsMonitoringLine) {
  auto s = linear_wall(10);
  s->control.DEFMAX = 1e-4;
  const std::string mon = iterate(*s, "exceeded");
  EXPECT_EQ(s->results.END_STATE, IterationEnd::Exceeded);
  EXPECT_EQ(s->results.NITER, 1);
  int beyond = 0;
  for (int j = 0; j <= 12; ++j) beyond += std::fabs(s->stations.Y[j]) > 1e-4;
  EXPECT_GT(beyond, 0);
  EXPECT_EQ(s->results.NEXCEEDED, beyond);
  EXPECT_EQ(mon.size(), std::string(kMonitorHeading).size() + 84);
}

TEST(SolverIterate, StageHeadingOfTheProblem) {
  struct Case {
    int nstage, nprob;
    std::string expected;
  };
  const std::string title = "RETAINED CUT" + std::string(58, ' ');
  const std::string first = "FIRST STAGE" + std::string(59, ' ');
  const Case cases[] = {
      {0, 1, "\n      " + title + "\n"},
      {1, 2, "\n      Long Term :  " + first + "\n"},
      {3, 2, "\n      Stage No : 2  " + first + "\n"},
  };
  for (const Case& c : cases) {
    auto s = linear_wall(0);
    s->control.TITLE = title;
    s->control.NSTAGE = c.nstage;
    s->run.nprob = c.nprob;
    s->run.first_title = first;
    std::string report;
    iterate(*s, "stage", &report);
    EXPECT_EQ(report, c.expected);
  }
}

// A long wall on uniform linear springs (user p-y curves at the top and the
// tip, one continued range) with a load at its top: the semi-infinite beam
// on an elastic foundation, y0 = 2 P beta / k and Mmax = 0.3224 P / beta.
TEST(SolverIterate, LongWallOnLinearSpringsMatchesTheSemiInfiniteBeam) {
  const double ei = 1e5, beta = 0.5, load = 100.0;
  const double k = 4 * ei * std::pow(beta, 4);  // subgrade modulus (kN/m^2)
  const double h = 0.02 / beta;                 // beta*h = 0.02
  const int ninc = 400;                         // beta*L = 8
  auto s = make_wall(ninc, h, ei);
  s->stations.Q[0] = load;
  add_curve(*s, 0, 1, line_curve(0.0, k * h));
  add_curve(*s, ninc, 1, line_curve(0.0, k * h));
  s->control.TOLDEF = 1e-10;
  iterate(*s, "bef");
  EXPECT_EQ(s->results.END_STATE, IterationEnd::Closed);
  EXPECT_EQ(s->results.NITER, 3);
  const double y0 = 2 * load * beta / k;
  const double mmax = 0.3224 * load / beta;
  EXPECT_NEAR(s->results.DEFL[0], y0, 0.01 * y0);
  EXPECT_NEAR(max_abs(s->results.XMOM, 0, ninc), mmax, 0.01 * mmax);
  // Station 0 carries half a spring, while its soil reaction is the curve's.
  EXPECT_NEAR(s->stations.SW[0], 0.5 * k * h, 1e-9 * k * h);
  EXPECT_NEAR(s->results.SOILR[0], -k * s->results.DEFL[0], 1e-9 * k * y0);
  const testing::Balance b = testing::balance(*s);
  EXPECT_NEAR(b.force, 0.0, 1e-9);
  EXPECT_NEAR(b.moment, 0.0, 1e-9);
}

// Elastic-plastic curves: the closed solution lies on the curves, not only
// on the lines it was solved with.
TEST(SolverIterate, ClosedSolutionLiesOnTheCurves) {
  auto s = make_wall(20, 0.5, 5e3);
  for (int j = 0; j <= 7; ++j) s->stations.Q[j] = 2.0;
  for (int sta = 8; sta <= 20; ++sta) {
    add_curve(*s, sta, 0,
              {{-0.02, 20.0}, {-0.004, 20.0}, {0.0, 0.0}, {0.004, -20.0}, {0.02, -20.0}});
  }
  s->control.TOLDEF = 1e-9;
  iterate(*s, "plastic");
  ASSERT_EQ(s->results.END_STATE, IterationEnd::Closed);
  int yielded = 0;
  for (int sta = 8; sta <= 20; ++sta) {
    const double y = s->stations.Y[sta];
    yielded += std::fabs(y) > 0.004;
    const double p = std::fabs(y) >= 0.004 ? (y > 0 ? -20.0 : 20.0) : -5000.0 * y;
    EXPECT_NEAR(s->stations.QW[sta] - s->stations.SW[sta] * y, p, 1e-6) << "station " << sta;
    EXPECT_NEAR(s->results.SOILR[sta], p / 0.5, 2e-6) << "station " << sta;
  }
  EXPECT_GT(yielded, 0) << s->results.NITER;
  EXPECT_LT(yielded, 13);
  const testing::Balance b = testing::balance(*s);
  EXPECT_NEAR(b.force, 0.0, 1e-9);
  EXPECT_NEAR(b.moment, 0.0, 1e-9);
}

TEST(SolverIterate, RelaxationWeights) {
  int divisor = 0;
  std::vector<double> w;
  for (int c = 0; c < 130; ++c) w.push_back(relaxation_weight(c, divisor));
  const std::vector<double> first{0.5, 0.25, 0.75, 0.125, 0.375, 0.625, 0.875, 1.0 / 16};
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(w[i], first[i]) << i;
  EXPECT_EQ(w[126], 127.0 / 128);
  EXPECT_EQ(w[127], 1.0 + 1.0 / 128);
  EXPECT_EQ(w[128], w[127] + 1.0 / 64);
  EXPECT_EQ(divisor, 64);
}

// A curve with a sudden drop after its first segment: the linearisation on
// one segment gives a deflection on the other and back, every second
// iteration alike. From iteration 41 on the iteration relaxes the
// deflections toward the previous ones, first with weight 1/2, then 1/4.
TEST(SolverIterate, TwoIterationOscillationIsRelaxed) {
  auto tip = [](int kit) {
    auto s = make_wall(4, 1.0, 64.0);
    add_point(*s, 3, 0, 0.0, 0.0);
    s->stations.Q[4] = 50.0;
    add_curve(*s, 4, 0, {{0.0, 0.0}, {1.0, -10.0}, {1.001, -1000.0}, {2.0, -1010.0}});
    s->control.KIT = kit;
    s->control.TOLDEF = 1e-6;
    iterate(*s, "oscillation");
    EXPECT_EQ(s->results.END_STATE, IterationEnd::Limit);
    EXPECT_GT(s->results.NOTCLOSED, 0);
    std::vector<double> y;
    for (int j = 0; j <= 4; ++j) y.push_back(s->stations.Y[j]);
    return y;
  };
  const std::vector<double> y39 = tip(39), y40 = tip(40), y41 = tip(41), y45 = tip(45);
  EXPECT_GT(y39[4], 1.001);
  EXPECT_LT(y40[4], 0.0);
  for (int j = 0; j <= 4; ++j) {
    EXPECT_DOUBLE_EQ(y41[j], 0.5 * y39[j] + 0.5 * y40[j]) << j;
    EXPECT_DOUBLE_EQ(y45[j], 0.25 * y40[j] + 0.75 * y39[j]) << j;
  }
}

}  // namespace
}  // namespace korven
