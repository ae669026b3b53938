// The free-format real of the plot-data and p-y curve files: its text is the
// plain shortest round-trip conversion with an upper-case exponent letter and
// ".0" after a whole number. The writer takes a short way for short decimals
// and must give that text byte for byte for every double.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "report/format.h"

namespace korven {
namespace {

// The written real, without the line's end.
std::string written(double x) {
  std::string line = free_line({x});
  line.pop_back();
  return line;
}

// The text by the general conversion alone.
std::string by_general_conversion(double x) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x);
  std::string text(buf, res.ptr);
  bool real_form = false;
  for (char& c : text) {
    if (c == 'e') c = 'E';
    if (c == '.' || c == 'E') real_form = true;
  }
  if (!real_form) text += ".0";
  return text;
}

double from_text(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Counts the mismatches over xs and their negatives, showing the first few.
int mismatches(const std::vector<double>& xs) {
  int bad = 0;
  for (double v : xs) {
    for (double x : {v, -v}) {
      const std::string got = written(x);
      const std::string want = by_general_conversion(x);
      if (got != want && ++bad <= 10) {
        uint64_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        ADD_FAILURE() << "bits " << std::hex << bits << ": wrote " << got << ", expected " << want;
      }
    }
  }
  return bad;
}

// Each switch between fixed point and scientific, exponents of two and three
// digits, whole numbers on either side of 2^53, the decade just below a power
// of ten that reads back as that power.
TEST(FreeRealTest, LayoutOfTheShortestDigits) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {-0.3667, "-0.3667"},
      {414.8, "414.8"},
      {0.1, "0.1"},
      {1.0, "1.0"},
      {-2.0, "-2.0"},
      {10000.0, "10000.0"},  // as long as 1E+04: fixed point wins the tie
      {100000.0, "1E+05"},
      {123000.0, "123000.0"},
      {1.2e-4, "0.00012"},  // as long as 1.2E-04
      {1e-4, "1E-04"},
      {1.5e-5, "1.5E-05"},
      {1e16, "1E+16"},
      {1e22, "1E+22"},
      {1e23, "1E+23"},
      {1.23456e22, "1.23456E+22"},
      {1e-22, "1E-22"},
      {1e100, "1E+100"},
      {1.5e-100, "1.5E-100"},
      {9007199254740991.0, "9007199254740991.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {123456789012345678.0, "123456789012345680.0"},
      {123456789012345680000.0, "123456789012345683968.0"},
      {1234567890123399936.0, "1234567890123399936.0"},
      {0.30000000000000004, "0.30000000000000004"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {5e-324, "5E-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written(c.x), c.text) << c.text;
    EXPECT_EQ(from_text(written(c.x)), c.x) << c.text;
  }
}

TEST(FreeRealTest, AnyBitPatternAsTheGeneralConversion) {
  std::mt19937_64 gen(20261215);
  std::vector<double> xs;
  while (xs.size() < 200000) {
    const uint64_t bits = gen() & 0x7fffffffffffffffULL;
    double x = 0.0;
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) xs.push_back(x);
  }
  EXPECT_EQ(mismatches(xs), 0);
}

// The values of the plot-data file are read back from E10.3 text and so have
// few digits; short decimals of every length up to 17 digits at exponents
// across the whole exact range of powers of ten and beyond it, each also one
// step up and down.
TEST(FreeRealTest, ShortDecimalsAsTheGeneralConversion) {
  std::mt19937_64 gen(4148);
  std::vector<double> xs;
  char text[64];
  for (int i = 0; i < 100000; ++i) {
    const int digits = 1 + static_cast<int>(gen() % 17);
    uint64_t m = 1 + gen() % 9;
    for (int d = 1; d < digits; ++d) m = m * 10 + gen() % 10;
    const int exp = static_cast<int>(gen() % 81) - 40;
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(m), exp);
    const double x = std::strtod(text, nullptr);
    xs.push_back(x);
    if (i % 4 == 0) {
      xs.push_back(std::nextafter(x, 0.0));
      xs.push_back(std::nextafter(x, HUGE_VAL));
    }
  }
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 20000; ++i) {
    std::snprintf(text, sizeof text, "%.3E", unit(gen) * std::pow(10.0, unit(gen) * 12.0));
    xs.push_back(std::strtod(text, nullptr));
  }
  EXPECT_EQ(mismatches(xs), 0);
}

// Powers of ten and their neighbours; the places where fixed point and
// scientific swap; whole numbers up to and past 2^53; halves that look like
// ties at every digit count; the ends of the normal range.
TEST(FreeRealTest, EdgesAsTheGeneralConversion) {
  std::vector<double> xs;
  char text[64];
  for (int e = -330; e <= 310; ++e) {
    for (int lead : {1, 2, 5, 9}) {
      std::snprintf(text, sizeof text, "%de%d", lead, e);
      const double x = std::strtod(text, nullptr);
      if (!std::isfinite(x)) continue;
      double below = x, above = x;
      for (int step = 0; step < 3; ++step) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, HUGE_VAL);
        xs.push_back(below);
        xs.push_back(above);
      }
      xs.push_back(x);
    }
  }
  for (int e = -8; e <= 24; ++e) {
    for (const char* digits : {"1", "12", "123", "1234", "12345", "99", "999999", "1000001",
                               "123456789012345", "999999999999999", "1234567890123456"}) {
      std::snprintf(text, sizeof text, "%se%d", digits, e);
      xs.push_back(std::strtod(text, nullptr));
    }
  }
  const double two53 = 9007199254740992.0;
  for (double x = two53; x > two53 - 64; x = std::nextafter(x, 0.0)) xs.push_back(x);
  for (double x = two53; x < two53 + 64; x = std::nextafter(x, HUGE_VAL)) xs.push_back(x);
  for (int digits = 1; digits <= 17; ++digits) {
    for (int e = -25; e <= 25; ++e) {
      std::string mantissa(static_cast<size_t>(digits), '4');
      mantissa += '5';
      std::snprintf(text, sizeof text, "%se%d", mantissa.c_str(), e);
      xs.push_back(std::strtod(text, nullptr));
      mantissa.back() = '0';
      mantissa += "5000000001";
      std::snprintf(text, sizeof text, "%se%d", mantissa.c_str(), e);
      xs.push_back(std::strtod(text, nullptr));
    }
  }
  for (double x : {0.0, std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                   std::numeric_limits<double>::denorm_min(),
                   std::nextafter(std::numeric_limits<double>::min(), 0.0)}) {
    xs.push_back(x);
  }
  EXPECT_EQ(mismatches(xs), 0);
}

// A line longer than the writer's block, with texts among the numbers, is
// its values' texts one after another.
TEST(FreeRealTest, LongLineIsItsValuesOneByOne) {
  std::mt19937_64 gen(56);
  std::vector<Value> values;
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    if (i > 0) expected += ' ';
    switch (gen() % 5) {
      case 0: {
        const long long v = static_cast<long long>(gen());
        values.emplace_back(v);
        expected += std::to_string(v);
        break;
      }
      case 1: {
        const std::string s(gen() % 300, static_cast<char>('a' + gen() % 26));
        values.emplace_back(s);
        expected += s;
        break;
      }
      case 2: {
        const bool v = gen() % 2 == 0;
        values.emplace_back(v);
        expected += v ? 'T' : 'F';
        break;
      }
      default: {
        const uint64_t bits = gen();
        double x = 0.0;
        std::memcpy(&x, &bits, sizeof x);
        if (i % 7 == 0) x = -std::numeric_limits<double>::denorm_min();
        values.emplace_back(x);
        expected += std::isnan(x)   ? "NaN"
                    : std::isinf(x) ? (x < 0 ? "-Infinity" : "Infinity")
                                    : by_general_conversion(x);
        break;
      }
    }
  }
  for (double x :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -1.7976931348623157e308}) {
    values.emplace_back(x);
    expected += ' ';
    expected += std::isnan(x)   ? "NaN"
                : std::isinf(x) ? (x < 0 ? "-Infinity" : "Infinity")
                                : by_general_conversion(x);
  }
  EXPECT_EQ(free_line(values), expected + "\n");
  std::string appended = "head ";
  free_line_to(appended, {1, 2.5, "x"});
  EXPECT_EQ(appended, "head 1 2.5 x\n");
}

}  // namespace
}  // namespace korven
