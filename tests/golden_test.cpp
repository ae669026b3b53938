// Whole-run regression cases: each folder of tests/golden holds an input.dat
// and the expected report.out, plot.out and monitor.out. Text and column
// positions must match exactly; numbers may differ by a relative 1e-6, by
// one unit in their last printed digit, or by 1e-8 (round-off near zero). KORVEN_UPDATE_GOLDEN=1
// rewrites the expected files from the current engine (check the result by hand).
#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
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

// Value of a printed number and one unit of its last digit; false when the
// text is not a single number.
bool parse_number(std::string text, double& value, double& unit) {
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

// Two numbers agree within a relative 1e-6, one unit of their last printed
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

TEST(GoldenCompare, NumbersWithinTheirLastDigitAgree) {
  EXPECT_EQ(compare("  0.123E+02  x\n", "  0.124E+02  x\n"), "");
  EXPECT_NE(compare("  0.123E+02  x\n", "  0.125E+02  x\n"), "");
  EXPECT_NE(compare("  12.5 FT\n", "  12.5 IN\n"), "");
  EXPECT_NE(compare(" 12.5\n", "12.5 \n"), "");
  EXPECT_EQ(compare("  2.574E-10 x\n", " -1.234E-11 x\n"), "");  // round-off near zero
  EXPECT_NE(compare("  2.574E-03 x\n", " -1.234E-03 x\n"), "");
  EXPECT_NE(compare("  1.0  2.0\n", "  1.0 2.0 \n"), "");
}

}  // namespace
}  // namespace korven::testing
