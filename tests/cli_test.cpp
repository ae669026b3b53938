// The korven program: usage, run, output folder and exit codes.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gtest/gtest.h"
#include "run_case.h"

namespace {

struct Result {
  int code = -1;    // exit code
  std::string out;  // standard output and standard error together
};

Result korven(const std::string& args) {
  Result r;
  const std::string cmd = std::string(KORVEN_CLI_PATH) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string scratch() {
  char dir[] = "/tmp/korven-cli-XXXXXX";
  return mkdtemp(dir) ? dir : "/tmp";
}

using korven::testing::read_file;
using korven::testing::write_file;

TEST(Cli, HelpVersionAndUsageErrors) {
  EXPECT_EQ(korven("--help").code, 0);
  EXPECT_NE(korven("--help").out.find("korven run INPUT [--out DIR]"), std::string::npos);
  const Result v = korven("--version");
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out.rfind("korven ", 0), 0u);
  EXPECT_EQ(korven("").code, 2);
  EXPECT_EQ(korven("frobnicate").code, 2);
  EXPECT_EQ(korven("run").code, 2);
  EXPECT_EQ(korven("run a.dat --out").code, 2);
}

TEST(Cli, ExampleWallPrintsItsHeadlineResults) {
  const std::string dir = scratch();
  const Result r =
      korven("run " + std::string(KORVEN_SOURCE_DIR) + "/examples/anchored-wall.dat --out " + dir);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("problem 1: ANCHORED SHEET-PILE WALL"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  ANALYSIS COMPLETED\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  largest deflection       0.2403 in    at    14.00 ft\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  largest moment       -1.676e+05 in-lb at    13.00 ft\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  tie back 1   force   -4.457e+04 lb per tie back\n"), std::string::npos)
      << r.out;
}

TEST(Cli, RunWritesFilesBesideTheInputAndReportsTheEnding) {
  const std::string dir = scratch();
  write_file(dir + "/wall.dat",
             "CLI WALL\n1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n20 12 1 0.001 0 12 240 -1 0 0 0\n");
  Result r = korven(dir + "/wall.dat");
  EXPECT_EQ(r.code, 2);  // no command
  r = korven("run " + dir + "/wall.dat");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("problem 1: CLI WALL"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(dir + "/wall/wall.out"), std::string::npos) << r.out;
  EXPECT_NE(read_file(dir + "/wall/wall.out").find("END OF ANALYSIS"), std::string::npos);
  EXPECT_NE(read_file(dir + "/wall/NAMES.dat").find(dir + "/wall.dat\n"), std::string::npos);

  // Bad input: non-zero exit and a one-line reason on standard error.
  write_file(dir + "/bad.dat", "BAD\n1 0 0 zero\n");
  r = korven("run " + dir + "/bad.dat --out " + dir + "/elsewhere");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("korven: ended on unreadable input"), std::string::npos) << r.out;
  EXPECT_FALSE(read_file(dir + "/elsewhere/bad.out").empty());

  r = korven("run " + dir + "/missing.dat");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("cannot read the input data file"), std::string::npos);
}

// Runs that end early exit non-zero and say in words why.
TEST(Cli, EarlyEndsSayWhyInWords) {
  const std::string dir = scratch();
  const std::string wall =
      "0 0 0 0 0 0 0 0\n10 12.0 1.0 0.001 0 12 120 0 0 0 0\n0 10 1\n0 0 0 0\nSTEEL\n"
      "12 0 0 0 0 0 0 0\n0 0 0 1000 0 0 0 0 29000000 0 0 0\n0 0 0 0 0 0 0 0 0\nCAT\n0 0\n";
  // A load on a wall without supports, springs or soil.
  write_file(dir + "/free.dat", "FREE\n1 0 1 1 0 0 0 " + wall + "1\n1 0 0 100 0 0\n0\n0\n");
  Result r = korven("run " + dir + "/free.dat");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("korven: ended without a solution: the wall is not held"), std::string::npos)
      << r.out;
  // Soft clay whose second layer ends above the deepest curve: stop code 4.
  write_file(dir + "/short.dat", "SHORT\n1 0 1 1 0 0 2 " + wall +
                                     "0\n0\n36 12 12 600 600 1 0 0 0\n0 0 0 0 0 0\n0\n2 1 0\n"
                                     "1 0 80\n0.065 6 0 0.01 0 0\n0.065 6 0 0.01 0 0\n"
                                     "1 60 100\n0.065 6 0 0.01 0 0\n0.065 6 0 0.01 0 0\n0\n");
  r = korven("run " + dir + "/short.dat");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("korven: ended on stop code 4: a depth lies below a side's soil profile"),
            std::string::npos)
      << r.out;
}

}  // namespace
