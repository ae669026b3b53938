// Whole-run regression cases: each folder of tests/golden holds an input.dat
// and the expected report.out, plot.out and monitor.out. Text, column
// positions and whole numbers must match exactly; a real number (one with a
// decimal point or an exponent) may differ by a relative 1e-6, by one unit in
// its last printed digit, or by 1e-8 (round-off near zero). Every solved
// problem of a report must also be in global equilibrium, read from its
// station table alone. KORVEN_UPDATE_GOLDEN=1 rewrites the expected files
// from the current engine (check the result by hand).
#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "report_reading.h"
#include "run_case.h"

namespace korven::testing {
namespace {

const std::string kGoldenDir = std::string(KORVEN_SOURCE_DIR) + "/tests/golden";

std::vector<std::string> golden_cases() {
  std::vector<std::string> names;
  if (DIR* d = opendir(kGoldenDir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name[0] != '.' && !read_file(kGoldenDir + "/" + name + "/input.dat").empty()) {
        names.push_back(name);
      }
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A blank-separated word of a line and the column just past its end.
struct Word {
  std::string text;
  size_t end;
};

std::vector<Word> words(const std::string& line) {
  std::vector<Word> out;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    out.push_back({line.substr(i, j - i), j});
    i = j;
  }
  return out;
}

// Value of a printed real and one unit of its last digit; false when the
// text is not a single real. A whole number (digits and a sign only) is an
// integer field and not a real: it must match exactly.
bool parse_number(std::string text, double& value, double& unit) {
  if (text.find_first_of(".EeDd") == std::string::npos) return false;
  std::replace(text.begin(), text.end(), 'D', 'E');
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  if (text.empty() || end == text.c_str() || *end != '\0') return false;
  const size_t e = text.find('E');
  const std::string mant = text.substr(0, e);
  const size_t dot = mant.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mant.size() - dot - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  unit = std::pow(10.0, exponent - decimals);
  return true;
}

// Two reals agree within a relative 1e-6, one unit of their last printed
// digit, or an absolute 1e-8 (round-off around zero).
bool numbers_agree(const std::string& a, const std::string& b) {
  double x = 0, y = 0, ux = 0, uy = 0;
  if (!parse_number(a, x, ux) || !parse_number(b, y, uy)) return false;
  const double tol =
      std::max({1e-6 * std::max(std::fabs(x), std::fabs(y)), 1.001 * std::max(ux, uy), 1e-8});
  return std::fabs(x - y) <= tol;
}

// Lines agree when their words match one for one: numbers within the
// tolerance and ending in the same column, any other word exactly and at
// the same place.
bool lines_agree(const std::string& e, const std::string& a) {
  if (e == a) return true;
  if (e.size() != a.size()) return false;
  const auto we = words(e), wa = words(a);
  if (we.size() != wa.size()) return false;
  for (size_t i = 0; i < we.size(); ++i) {
    if (we[i].end != wa[i].end) return false;
    if (we[i].text == wa[i].text) continue;
    if (!numbers_agree(we[i].text, wa[i].text)) return false;
  }
  return true;
}

// Empty when the texts agree; otherwise the first differing line.
std::string compare(const std::string& expected, const std::string& actual) {
  std::istringstream e(expected), a(actual);
  std::string le, la;
  for (int n = 1;; ++n) {
    const bool he = static_cast<bool>(std::getline(e, le));
    const bool ha = static_cast<bool>(std::getline(a, la));
    if (!he && !ha) return "";
    if (he != ha) return "line " + std::to_string(n) + ": one file ends earlier";
    if (!lines_agree(le, la)) {
      return "line " + std::to_string(n) + ":\n expected |" + le + "|\n actual   |" + la + "|";
    }
  }
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputsMatch) {
  const std::string dir = kGoldenDir + "/" + GetParam();
  const RunOutput out = run_case(read_file(dir + "/input.dat"));
  const bool update = std::getenv("KORVEN_UPDATE_GOLDEN") != nullptr;
  const std::pair<const char*, const std::string*> files[] = {
      {"report.out", &out.report}, {"plot.out", &out.plot}, {"monitor.out", &out.monitor}};
  for (const auto& [name, actual] : files) {
    const std::string path = dir + "/" + name;
    if (update) {
      write_file(path, *actual);
      continue;
    }
    const std::string expected = read_file(path);
    EXPECT_EQ(compare(expected, *actual), "") << GetParam() << "/" << name;
  }
  // Every problem that completed has its station table, and each balances.
  const auto tables = station_tables(out.report);
  size_t completed = 0;
  for (size_t at = out.report.find("***** ANALYSIS COMPLETED *****"); at != std::string::npos;
       at = out.report.find("***** ANALYSIS COMPLETED *****", at + 1)) {
    ++completed;
  }
  EXPECT_EQ(tables.size(), completed) << GetParam();
  for (const auto& table : tables) {
    EXPECT_GT(table.rows.size(), 1u) << GetParam();
    EXPECT_EQ(equilibrium(table), "") << GetParam();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(golden_cases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param;
                           for (char& c : n) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

// A cantilever of 2 stations loaded by 10 at its top and held by 10 and -20
// below balances in force but not in moment about the top; moving the lower
// reaction balances both.
TEST(GoldenCompare, EquilibriumWeighsForcesAndMomentsAboutTheTop) {
  const auto wall = [](double n0, double n1, double n2) {
    StationTable t;
    t.rows.resize(3);
    const double net[] = {n0, n1, n2};
    for (int j = 0; j < 3; ++j) {
      t.rows[j].x = j;
      t.rows[j].net = net[j];
    }
    return t;
  };
  EXPECT_EQ(equilibrium(wall(10.0, -20.0, 10.0)), "");
  EXPECT_NE(equilibrium(wall(10.0, 10.0, -20.0)), "");
  EXPECT_NE(equilibrium(wall(10.0, -19.0, 10.0)), "");
  // Fixed at its foot by a couple of 20 (a moment of -20 left at the end,
  // h = 1): the top load of 10 is held by the force pair -10 at the foot
  // and the couple's own pair of forces beyond it.
  StationTable fixed = wall(10.0, 0.0, -30.0);
  fixed.rows[2].moment = 20.0;
  EXPECT_EQ(equilibrium(fixed), "");
  fixed.rows[2].moment = 0.0;
  EXPECT_NE(equilibrium(fixed), "");
  const std::string report =
      "   STA I      X         DEFL.       SLOPE\n units\n dashes\n"
      "     0   0.000E+00  1 1 1 1 1   1.000E+01 1\n"
      "     1   1.000E+00  1 1 1 1 1  -2.000E+01 1\n"
      "     2   2.000E+00  1 1 1 1 1   1.000E+01 1\n\n";
  const auto tables = station_tables(report);
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_EQ(tables[0].rows.size(), 3u);
  EXPECT_EQ(tables[0].rows[1].x, 1.0);
  EXPECT_EQ(tables[0].rows[1].net, -20.0);
}

TEST(GoldenCompare, RealsWithinTheirLastDigitAgreeWholeNumbersExactly) {
  EXPECT_EQ(compare("  0.123E+02  x\n", "  0.124E+02  x\n"), "");
  EXPECT_EQ(compare("  12.50 x\n", "  12.51 x\n"), "");
  EXPECT_NE(compare("  NUMBER OF ITERATIONS :   3\n", "  NUMBER OF ITERATIONS :   4\n"), "");
  EXPECT_NE(compare("     1      5     5.000E+00\n", "     1      6     5.000E+00\n"), "");
  EXPECT_NE(compare("  = 100\n", "  = 101\n"), "");
  EXPECT_NE(compare("  -1\n", "   0\n"), "");
  EXPECT_NE(compare("  0.123E+02  x\n", "  0.125E+02  x\n"), "");
  EXPECT_NE(compare("  12.5 FT\n", "  12.5 IN\n"), "");
  EXPECT_NE(compare(" 12.5\n", "12.5 \n"), "");
  EXPECT_EQ(compare("  2.574E-10 x\n", " -1.234E-11 x\n"), "");  // round-off near zero
  EXPECT_NE(compare("  2.574E-03 x\n", " -1.234E-03 x\n"), "");
  EXPECT_NE(compare("  1.0  2.0\n", "  1.0 2.0 \n"), "");
}

}  // namespace
}  // namespace korven::testing
