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
// continued user p-y curves; DEFMAX and KIT as given.
std::string cantilever(const std::string& defmax, int kit, int kcont = 0) {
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
         "0\n"
         "5 4 1.0 1.0\n-10.0 500.0\n-0.1 100.0\n0.1 -100.0\n10.0 -500.0\n"
         "10 4 1.0 1.0\n-10.0 800.0\n-0.1 400.0\n0.1 -400.0\n10.0 -800.0\n" +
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

TEST(ResultsRun, IterationLimitWritesTheLimitLine) {
  const auto out = run_case(cantilever("10.0", 1));
  ASSERT_TRUE(has(out.report, free_line({"after 7100", 1}))) << out.report;
  EXPECT_TRUE(has(out.report, "     NUMBER OF ITERATIONS :   1\n"));
  const bool closed = has(out.report, kCompleted);
  const std::string not_closed =
      "     ***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****\n";
  EXPECT_NE(closed, has(out.report, not_closed));
  EXPECT_EQ(closed, has(out.report, kStationHead));
  EXPECT_EQ(has(out.monitor, not_closed), !closed);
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

}  // namespace
}  // namespace korven
