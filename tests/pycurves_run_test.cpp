// Whole runs with generated p-y curves: the stops of the generator end the
// run from inside, and a later problem without curves of its own keeps the
// generated ones.
#include <string>

#include "gtest/gtest.h"
#include "korven.h"
#include "report/format.h"
#include "run_case.h"

namespace korven {
namespace {

// The soft-clay cantilever of the golden case with the given layer records
// (LAYERCOUNT onwards) and continuation.
std::string problem(const std::string& layers, int kcont = 0, int kpygen = 2) {
  return "SOFT CLAY RUN\n1 0 1 1 0 1 " + std::to_string(kpygen) +
         " 0 0 0 0 0 0 0 0\n"
         "30 12.0 10.0 0.0001 0.0 12.0 360.0 100 0 0 0\n0.0 30.0 1\n0 0 6 0\nPZ27 SHEET PILE\n"
         "18.0 0.0 18.0 12.0 0.0 0.0 0.375 0.375\n"
         "0.0 0.0 0.0 184.2 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0\n0 0 0.0 0 0 0 0 1 2 0\nPZ27\n"
         "0 0\n0\n0\n3\n0.0 0.0\n180.0 30.0\n360.0 30.0\n" +
         (kpygen == 2 ? "180.0 12.0 12.0 600.0 600.0 1.0 0 0.0 0.0\n0 0 0 0 0 0\n0\n" + layers
                      : std::string()) +
         std::to_string(kcont) + "\n";
}

const std::string kClay = "1 1 0\n1 0.0 480.0\n0.065 6 0 0.01 0 0\n0.065 6 0 0.01 0 0\n";

// Overlapping layers make the p-y layers reach below the soil of the side
// profiles: the curve at 90 below the excavation (X = 270) lies below the
// excavation profile, which ends at 260; the run stops with code 4.
TEST(PyCurvesRun, DepthBelowTheSideProfileStopsWithCodeFour) {
  const auto out =
      testing::run_case(problem("2 1 0\n1 0 240\n0.065 6 0 0.01 0 0\n0.065 6 0 0.01 0 0\n"
                                "1 200 260\n0.065 6 0 0.01 0 0\n0.065 6 0 0.01 0 0\n"));
  EXPECT_EQ(out.status, KORVEN_STOP_CODE) << out.message;
  EXPECT_EQ(out.message, "4");
  EXPECT_NE(out.err.find(" READ SOIL DATA....\n"), std::string::npos);
  const std::string tail =
      "\n                             **** WARNING ****\n"
      "     THE VALUE OF X = 0.27E+03IS BEYOND THE EXTENT OF\n"
      "     THE INPUT CURVE FOR UNIT WEIGHT\n";
  ASSERT_GE(out.report.size(), tail.size());
  EXPECT_EQ(out.report.substr(out.report.size() - tail.size()), tail);
  EXPECT_EQ(out.report.find("END OF ANALYSIS"), std::string::npos);
}

// A second problem that neither reads nor generates curves keeps the
// generated ones and gives the same results.
TEST(PyCurvesRun, LaterProblemKeepsTheGeneratedCurves) {
  const auto one = testing::run_case(problem(kClay));
  ASSERT_EQ(one.status, KORVEN_COMPLETED) << one.message;
  const auto two = testing::run_case(problem(kClay, 1) + problem("", 0, 0));
  ASSERT_EQ(two.status, KORVEN_COMPLETED) << two.message;
  const auto results = [](const std::string& r, size_t from) {
    const size_t a = r.find("   STA I", from);
    return r.substr(a, r.find("END OF ANALYSIS", a) - a);
  };
  const std::string first = results(one.report, 0);
  const size_t second_start = two.report.find("   STA I");
  EXPECT_EQ(results(two.report, second_start + 1), first);
  // The second problem neither generates nor reads back: standard error
  // holds the generator's line and the curve count of the first problem only.
  EXPECT_EQ(one.err, " READ SOIL DATA....\n" + free_line({5}));
  EXPECT_EQ(two.err, one.err);
}

// A p-y curve file in a folder that does not exist cannot be created: the
// run ends with that message before the generator writes anything.
TEST(PyCurvesRun, CurveFileThatCannotBeCreatedEndsTheRun) {
  const std::string input = problem(kClay);
  const auto out = testing::run_with_names(
      "1.0\nline 2\nline 3\n0\ninput.dat\nreport.out\nplot.out\nmonitor.out\n"
      "no-such-folder/pycurves.out\neptable.out\n",
      &input);
  EXPECT_EQ(out.status, KORVEN_INPUT_ERROR);
  EXPECT_EQ(out.message, "cannot create the p-y curve file 'no-such-folder/pycurves.out'");
  EXPECT_EQ(out.err.find("READ SOIL DATA"), std::string::npos);
  EXPECT_EQ(out.report.find("SOIL LAYERS AND STRENGTH DATA"), std::string::npos);
}

}  // namespace
}  // namespace korven
