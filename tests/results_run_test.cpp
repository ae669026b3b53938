// The results of whole problems: how each end state of the iteration shows
// in the report, the monitoring file and the plot-data file.
#include <algorithm>
#include <string>

#include "gtest/gtest.h"
#include "report/format.h"
#include "run_case.h"

namespace korven {
namespace {

using testing::run_case;

// A 10-ft cantilever in English units loaded at its top and held by two
// continued user p-y curves, nonlinear or straight lines; DEFMAX and KIT as
// given.
std::string cantilever(const std::string& defmax, int kit, int kcont = 0, bool linear = false) {
  return "CANTILEVER RESULTS TEST\n"
         "1 0 1 1 0 0 0 2 0 0 0 0 0 0 0\n"
         "10 12.0 " +
         defmax + " 0.0001 0.0 12.0 120.0 " + std::to_string(kit) +
         " 0 0 0\n"
         "0.0 10.0 1\n"
         "0 0 0 0\nGENERAL SECTION\n"
         "10.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
         "0.0 0.0 0.0 500.0 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0\n"
         "0 0 0.0 0 0 0 0 0 0 0\nNONE\n0 0\n"
         "1\n1 0 0 2000.0 0.0 0.0\n"
         "0\n" +
         std::string(linear ? "5 2 1.0 1.0\n-10.0 5000.0\n10.0 -5000.0\n"
                              "10 2 1.0 1.0\n-10.0 8000.0\n10.0 -8000.0\n"
                            : "5 4 1.0 1.0\n-10.0 500.0\n-0.1 100.0\n0.1 -100.0\n10.0 -500.0\n"
                              "10 4 1.0 1.0\n-10.0 800.0\n-0.1 400.0\n0.1 -400.0\n10.0 -800.0\n") +
         std::to_string(kcont) + "\n";
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The last line of a text that ends in a newline.
std::string last_line(const std::string& text) {
  const size_t end = text.size() - 1;
  return text.substr(text.rfind('\n', end - 1) + 1);
}

const std::string kCompleted = "\n     ***** ANALYSIS COMPLETED *****\n";
const std::string kStationHead = "   STA I      X         DEFL.";

TEST(ResultsRun, ClosedProblemPrintsItsTablesAndPlotBlock) {
  const auto out = run_case(cantilever("10.0", 50));
  ASSERT_TRUE(has(out.report, kCompleted)) << out.report;
  EXPECT_TRUE(has(out.report, kStationHead));
  EXPECT_TRUE(has(out.monitor, kCompleted));
  EXPECT_FALSE(has(out.report, "after 7100"));
  // Header, 11 station lines, no tie backs, no struts.
  const size_t head = out.plot.rfind("\n" + free_line({0, 11, 1}));
  ASSERT_NE(head, std::string::npos) << out.plot;
  const std::string block = out.plot.substr(head + 1);
  EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 1 + 11 + 2);
  EXPECT_EQ(last_line(block), free_line({0}));
}

TEST(ResultsRun, ExceededDeflectionEndsTheResultsWithItsMessage) {
  const auto out = run_case(cantilever("1.0E-6", 50));
  const std::string message = "     ***** MAX ALLOWABLE DEFLECTION EXCEEDED AT ***";
  ASSERT_TRUE(has(out.report, message)) << out.report;
  EXPECT_TRUE(has(out.monitor, "\n" + message));
  EXPECT_FALSE(has(out.report, kStationHead));
  EXPECT_FALSE(has(out.report, kCompleted));
  EXPECT_EQ(last_line(out.plot), free_line({0, 11, 1}));
}

// At the iteration limit the limit line and the count KIT are written; the
// results follow only when the last solve closed. One solve always moves
// the wall from rest, so KIT 1 cannot close; on straight-line curves the
// second solve repeats the first, so KIT 2 closes at the limit.
TEST(ResultsRun, IterationLimitWritesTheLimitLine) {
  const std::string not_closed =
      "     ***** MAXIMUM NUMBER OF ITERATIONS  REACHED *****\n"
      "     ***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****\n";
  struct Case {
    int kit;
    bool linear;
    bool closed;
  };
  for (const Case& c : {Case{1, false, false}, Case{2, true, true}}) {
    SCOPED_TRACE(c.kit);
    const auto out = run_case(cantilever("10.0", c.kit, 0, c.linear));
    ASSERT_TRUE(has(out.report, free_line({"after 7100", c.kit}))) << out.report;
    EXPECT_TRUE(has(out.report, "     NUMBER OF ITERATIONS :   " + std::to_string(c.kit) + "\n"));
    EXPECT_EQ(has(out.report, kCompleted), c.closed);
    EXPECT_EQ(has(out.report, kStationHead), c.closed);
    EXPECT_EQ(has(out.report, not_closed), !c.closed);
    EXPECT_EQ(has(out.monitor, not_closed), !c.closed);
  }
}

// Two problems: the first block at step 14, the last at the end of the run.
TEST(ResultsRun, LongTermProblemGetsItsOwnBlock) {
  const auto out = run_case(cantilever("10.0", 50, 1) + cantilever("10.0", 50, 0));
  size_t blocks = 0;
  const std::string head = "\n" + free_line({0, 11, 1});
  for (size_t at = out.plot.find(head); at != std::string::npos; at = out.plot.find(head, at + 1)) {
    ++blocks;
  }
  EXPECT_EQ(blocks, 2u) << out.plot;
  EXPECT_TRUE(has(out.report, "      Long Term :  CANTILEVER RESULTS TEST"));
}

// The cantilever with the given load rows; user curves read (NUPY 2) or
// kept from the problem before (NUPY 0).
std::string cantilever_rows(const std::string& rows, int nrow, bool curves, int kcont) {
  return "CARRY-OVER TEST\n"
         "1 0 1 1 0 0 0 " +
         std::string(curves ? "2" : "0") +
         " 0 0 0 0 0 0 0\n"
         "10 12.0 10.0 0.0001 0.0 12.0 120.0 50 0 0 0\n"
         "0.0 10.0 1\n"
         "0 0 0 0\nGENERAL SECTION\n"
         "10.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
         "0.0 0.0 0.0 500.0 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0\n"
         "0 0 0.0 0 0 0 0 0 0 0\nNONE\n0 0\n" +
         std::to_string(nrow) + "\n" + rows + "0\n" +
         (curves ? "5 4 1.0 1.0\n-10.0 500.0\n-0.1 100.0\n0.1 -100.0\n10.0 -500.0\n"
                   "10 4 1.0 1.0\n-10.0 800.0\n-0.1 400.0\n0.1 -400.0\n10.0 -800.0\n"
                 : "") +
         std::to_string(kcont) + "\n";
}

// The station table of the n-th problem of a report that printed one, up to
// the empty line or the next problem's header after it.
std::string results(const std::string& report, int n) {
  size_t at = 0;
  for (int i = 0; i <= n; ++i) at = report.find(kStationHead, i == 0 ? 0 : at + 1);
  if (at == std::string::npos) return "";
  const size_t end = std::min(report.find("\n\n", at), report.find("\n     ===", at));
  return report.substr(at, end - at);
}

// A second problem keeps the p-y curves of the first when it reads none,
// but not the first problem's station loads: its axial load, carried by a
// load row of the first problem only, is cleared with the other station
// arrays. Its results are those of the same wall solved alone.
TEST(ResultsRun, SecondProblemKeepsTheCurvesButNotTheStationLoads) {
  const std::string top = "1 0 0 2000.0 0.0 0.0\n";
  const std::string axial = "1 0 10 0.0 0.0 30000.0\n";
  const auto alone = run_case(cantilever_rows(top, 1, true, 0));
  const auto loaded = run_case(cantilever_rows(top + axial, 2, true, 0));
  const auto both =
      run_case(cantilever_rows(top + axial, 2, true, 1) + cantilever_rows(top, 1, false, 0));
  ASSERT_TRUE(has(alone.report, kCompleted)) << alone.report;
  const std::string one = results(alone.report, 0);
  ASSERT_FALSE(one.empty());
  EXPECT_NE(results(loaded.report, 0), one) << "the axial load must change the results";
  EXPECT_EQ(results(both.report, 0), results(loaded.report, 0));
  EXPECT_EQ(results(both.report, 1), one);
}

}  // namespace
}  // namespace korven
