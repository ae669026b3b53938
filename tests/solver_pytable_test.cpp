// The p-y curve table: user curves read, echoed and kept; the branches of
// the p-y step; the curves rejected before they reach the solver.
#include <string>

#include "engine/run_end.h"
#include "gtest/gtest.h"
#include "report/format.h"
#include "run_case.h"
#include "solver/solve.h"
#include "solver_fixture_test.h"

namespace korven {
namespace {

using testing::make_wall;

// English wall of 20 increments of 12 in, ZWIDTH 120 in.
std::unique_ptr<Store> english_wall(int kpygen, int nupy) {
  // Twenty increments of 12 in make a wall with stations 0 to 20, so the curve stations 21 and -1
  // in the rejection cases fall outside it.
  auto s = make_wall(20, 12.0, 1e9);
  s->control.IUNIT = 1;
  s->control.labels = unit_labels(1);
  // ZWIDTH 120 in over h = 12 in puts the boundary at station 10, between the curves at stations 5
  // and 12 of kThreeCurves.
  s->control.ZWIDTH = 120.0;
  s->control.KPYGEN = kpygen;
  s->control.NUPY = nupy;
  return s;
}

// Holds the whole report and plot text, read back only after both files are closed.
struct Output {
  std::string report, plot;
};

// Runs the p-y step on the input text with scratch report and plot files.
Output py_step(Store& s, const std::string& input, const std::string& name) {
  const std::string rep = testing::scratch_path(name + ".rep");
  const std::string plot = testing::scratch_path(name + ".plot");
  s.run.input.open_text(input);
  s.run.report.open(rep);
  s.run.plot.open(plot);
  // Both files are closed before the rethrow, so the next case in a loop can reopen the same
  // scratch paths.
  try {
    build_py_curves(s);
  } catch (...) {
    s.run.report.close();
    s.run.plot.close();
    throw;
  }
  s.run.report.close();
  s.run.plot.close();
  return {testing::read_file(rep), testing::read_file(plot)};
}

// Each curve is a header of station, point count, P multiplier and Y multiplier, followed by that
// many y p pairs; the second curve's 2.0 and 0.5 show which multiplier is which in the assertions
// below.
const char* const kThreeCurves =
    "5 2 1.0 1.0\n0 0\n1 -100\n"
    "12 3 2.0 0.5\n0 0\n1 -50\n4 -80\n"
    "20 2 1.0 1.0\n0 0\n2 -300\n";

TEST(SolverPyTable, UserCurvesIntoTheTable) {
  auto s = english_wall(0, 3);
  const Output out = py_step(*s, kThreeCurves, "three");
  const PyTable& py = s->py;
  ASSERT_EQ(py.NCURVE, 3);
  EXPECT_EQ(py.STA[0], 5);
  EXPECT_EQ(py.STA[1], 12);
  EXPECT_EQ(py.STA[2], 20);
  // Below ZWIDTH (station 10) the curves are continued.
  EXPECT_EQ(py.CONTD[0], 0);
  EXPECT_EQ(py.CONTD[1], 1);
  EXPECT_EQ(py.CONTD[2], 1);
  EXPECT_EQ(py.NPTS[1], 3);
  // Deflections times YMULT; resistances times PMULT and h.
  EXPECT_DOUBLE_EQ(py.YP[1][2], 2.0);
  // Third point of the second curve: -80 × 2.0 × 12 = -1920 is stored, while the plot line for the
  // same point below carries -160, without h.
  EXPECT_DOUBLE_EQ(py.PP[1][2], -80.0 * 2.0 * 12.0);
  EXPECT_DOUBLE_EQ(py.PP[0][1], -100.0 * 12.0);
  // The plot starts with IUNIT 1 and the curve count 3, then gives each curve's station and point
  // count and its points scaled by the multipliers, e.g. y 1 × 0.5 = 0.5 and p -50 × 2.0 = -100.
  EXPECT_EQ(out.plot, free_line({1, 3}) + free_line({5, 2}) + free_line({0.0, 0.0}) +
                          free_line({1.0, -100.0}) + free_line({12, 3}) + free_line({0.0, 0.0}) +
                          free_line({0.5, -100.0}) + free_line({2.0, -160.0}) + free_line({20, 2}) +
                          free_line({0.0, 0.0}) + free_line({2.0, -300.0}));
  const std::string stars = "      " + std::string(50, '*') + "\n";
  // The banner is two blank lines, three lines of 57 characters (6 spaces, 50 stars, newline) and
  // one blank line: 2 + 171 + 1 = 174 characters.
  EXPECT_EQ(
      out.report.substr(0, 2 + 3 * 57 + 1),
      "\n\n" + stars + "      *     INPUTTED  SOIL RESISTANCE (P-Y) CURVES     *\n" + stars + "\n");
  const std::string heading =
      "\n\n     FROM TO CONTD      P-MULTIPLIER  Y-MULTIPLIER      POINTS     \n";
  const std::string points_heading =
      "\n" + std::string(18, ' ') + "    Y    " + std::string(12, ' ') + "   P    \n" +
      std::string(20, ' ') + " IN" + std::string(16, ' ') + " LBS/IN\n" + std::string(18, ' ') +
      "---------" + std::string(12, ' ') + "--------\n";
  // A curve that is not continued shows its station under both FROM and TO, with CONTD 0.
  const std::string curve1 =
      heading + "        5   5  0          0.100E+01     0.100E+01           2\n" + points_heading +
      std::string(17, ' ') + " 0.000E+00" + std::string(10, ' ') + " 0.000E+00\n" +
      std::string(17, ' ') + " 1.000E+00" + std::string(10, ' ') + "-1.000E+02\n";
  EXPECT_NE(out.report.find(curve1), std::string::npos) << out.report;
  // The continued range reads FROM on its first line and TO on the next.
  EXPECT_NE(
      out.report.find(heading + "       12      1          2.000E+00     5.000E-01            3\n"),
      std::string::npos);
  EXPECT_NE(
      out.report.find(heading + "           20  1          1.000E+00     1.000E+00            2\n"),
      std::string::npos);
}

TEST(SolverPyTable, RejectedCurves) {
  struct Case {
    const char* name;
    int nupy;
    std::string input;
    RunEnd::Kind kind;
    const char* mentions;
  };
  // With NUPY 201 and empty input the refusal comes before any line is read; the 35-point header
  // is refused before its points are looked for.
  const Case cases[] = {
      {"more curves than the table holds", 201, "", RunEnd::Kind::ErrorStop, kTooMuchData},
      {"more points than a curve holds", 1, "4 35 1 1\n", RunEnd::Kind::ErrorStop, kTooMuchData},
      {"a single point", 1, "4 1 1 1\n0 0\n", RunEnd::Kind::InputError, "p-y curve 1"},
      {"no points", 2, "4 2 1 1\n0 0\n1 -1\n6 0 1 1\n", RunEnd::Kind::InputError, "p-y curve 2"},
      {"below the tip", 1, "21 2 1 1\n0 0\n1 -1\n", RunEnd::Kind::InputError, "station 21"},
      {"above the top", 1, "-1 2 1 1\n0 0\n1 -1\n", RunEnd::Kind::InputError, "station -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = english_wall(0, c.nupy);
    try {
      py_step(*s, c.input, "rejected");
      ADD_FAILURE() << "accepted";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.kind, c.kind);
      EXPECT_NE(end.message.find(c.mentions), std::string::npos) << end.message;
    }
    // A rejected curve never reaches the table the solver walks.
    EXPECT_EQ(s->py.NCURVE, 0);
    // A count over kMaxPyPoints from the 35-point header must not be left behind in NPTS.
    for (int n : s->py.NPTS) EXPECT_LE(n, kMaxPyPoints);
  }
}

TEST(SolverPyTable, GeneratedCurvesAreNotAvailableYet) {
  // KPYGEN 2 is refused whether or not user curves are also asked for.
  for (int nupy : {0, 2}) {
    auto s = english_wall(2, nupy);
    try {
      py_step(*s, kThreeCurves, "generated");
      ADD_FAILURE() << "accepted";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.kind, RunEnd::Kind::InputError);
      EXPECT_NE(end.message.find("generated p-y curves"), std::string::npos) << end.message;
    }
  }
}

TEST(SolverPyTable, ProblemsThatReadNoCurvesKeepTheEarlierOnes) {
  auto s = english_wall(0, 3);
  py_step(*s, kThreeCurves, "first");
  // A copy of the table from a successful read, compared after each run that must read nothing.
  const PyTable before = s->py;
  struct Case {
    int kpygen, nupy;
    bool plot_line;  // one plot-data line IUNIT, 0
  };
  for (const Case& c :
       {Case{0, 0, true}, Case{1, 0, false}, Case{3, 2, false}, Case{0, -1, false}}) {
    // The trace reads KPYGEN × 10 + NUPY, e.g. 32 for KPYGEN 3 with NUPY 2, and -1 for NUPY -1.
    SCOPED_TRACE(c.kpygen * 10 + c.nupy);
    s->control.KPYGEN = c.kpygen;
    s->control.NUPY = c.nupy;
    const Output out = py_step(*s, kThreeCurves, "again");
    EXPECT_EQ(out.report, "");
    // Of these cases only KPYGEN 0 with NUPY 0 writes a plot line, IUNIT 1 and a curve count of 0;
    // the others write no plot at all.
    EXPECT_EQ(out.plot.empty(), !c.plot_line);
    if (c.plot_line) {
      EXPECT_EQ(out.plot, free_line({1, 0}));
    }
    EXPECT_EQ(s->py.NCURVE, 3);
    EXPECT_EQ(s->py.STA, before.STA);
    EXPECT_EQ(s->py.PP, before.PP);
    // The input still holds kThreeCurves, so a line number of 0 shows none of it was consumed.
    EXPECT_EQ(s->run.input.line_number(), 0) << "nothing read";
  }
}

}  // namespace
}  // namespace korven
