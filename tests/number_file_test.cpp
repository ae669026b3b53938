// The reader of the engine's own number files against the free-format
// reader: the same values from the same text, for every form the field
// writers produce, and errors that name the record, the line and the text.
#include "input/number_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/run_end.h"
#include "input/freeformat.h"
#include "report/format.h"

namespace korven {
namespace {

// Bits of a double, so that the two readers must agree exactly (-0 included).
uint64_t bits(double x) {
  uint64_t b = 0;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

TEST(NumberFile, ReadsWhatTheFreeFormatReaderReads) {
  std::mt19937_64 gen(99);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  const char* layouts[] = {"I5,2(1X,1PE10.3)", "I5,2(2X,E10.3)", "I5,2(1X,1PE12.5)",
                           "I5,2(1X,D12.4)", "I5,2(1X,F20.3)"};
  std::string text;
  std::vector<double> expected_p, expected_y;
  for (int r = 0; r < 4000; ++r) {
    double p = mant(gen) * std::pow(10.0, static_cast<int>(gen() % 240) - 120);
    double y = mant(gen) * std::pow(10.0, static_cast<int>(gen() % 30) - 15);
    if (gen() % 2 == 0) p = -p;
    if (gen() % 7 == 0) y = gen() % 2 == 0 ? 0.0 : -0.0;
    const std::string line = format(layouts[gen() % 5], {r, p, y});
    // A value too wide for its field would be asterisks: free form instead.
    text += gen() % 3 == 0 || line.find('*') != std::string::npos ? free_line({r, p, y}) : line;
  }
  InputFile reference;
  reference.open_text(text);
  NumberFile file;
  file.open_text(text);
  for (int r = 0; r < 4000; ++r) {
    int k1 = -1, k2 = -2;
    double p1 = 1.0, y1 = 1.0, p2 = 2.0, y2 = 2.0;
    try {
      reference.read("POINT", {k1, p1, y1});
      file.read("POINT", {k2, p2, y2});
    } catch (const RunEnd& e) {
      FAIL() << e.message;
    }
    ASSERT_EQ(k2, k1);
    EXPECT_EQ(bits(p2), bits(p1)) << "record " << r + 1 << ": " << p1;
    EXPECT_EQ(bits(y2), bits(y1)) << "record " << r + 1 << ": " << y1;
  }
}

TEST(NumberFile, RecordsStartOnNewLinesAndMayGoOnOverLines) {
  NumberFile file;
  file.open_text(
      "3 4.5 rest of the line is skipped\n\n  7,\n -0.25E+01\r\n+8 1.5+3 2.5D-2 0.100-99\n");
  int a = 0, b = 0, c = 0;
  double x = 0.0, y = 0.0, z = 0.0, u = 0.0, v = 0.0;
  file.read("FIRST", {a, x});
  file.read("SECOND", {b, y});
  file.read("THIRD", {c, z, u, v});
  EXPECT_EQ(a, 3);
  EXPECT_EQ(x, 4.5);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(y, -2.5);
  EXPECT_EQ(c, 8);
  EXPECT_EQ(z, 1500.0);
  EXPECT_EQ(u, 0.025);
  EXPECT_EQ(v, 1e-100);
}

TEST(NumberFile, ErrorsNameRecordLineAndText) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"1\n2 **********\n", "record POINT, line 2: cannot read \"**********\" as a real number"},
      {"1\n2.5 3\n", "record POINT, line 2: cannot read \"2.5\" as an integer"},
      {"1\n2 nan\n", "record POINT, line 2: cannot read \"nan\" as a real number"},
      {"1\n2 1.0E+400\n", "record POINT, line 2: cannot read \"1.0E+400\" as a real number"},
      {"1\n2\n", "record POINT, line 3: end of the file before the record was complete"},
      {"1\n99999999999 1.0\n", "record POINT, line 2: cannot read \"99999999999\" as an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NumberFile file;
    file.open_text(c.text);
    int n = 0;
    file.read("COUNT", {n});
    int k = 0;
    double x = 0.0;
    try {
      file.read("POINT", {k, x});
      ADD_FAILURE() << "no error";
    } catch (const RunEnd& e) {
      EXPECT_EQ(e.kind, RunEnd::Kind::InputError);
      EXPECT_EQ(e.message, c.message);
    }
  }
}

// What a reader made of one record: the values, or the message it ended with.
struct Outcome {
  bool ended = false;
  std::string message;
  int k = 0;
  uint64_t a = 0, b = 0;
  bool operator==(const Outcome& o) const {
    return ended == o.ended && message == o.message && k == o.k && a == o.a && b == o.b;
  }
};

template <typename Read>
Outcome read_one(Read read) {
  Outcome out;
  int k = -7;
  double a = 7.0, b = -7.0;  // what an early end leaves behind counts too
  try {
    read(k, a, b);
  } catch (const RunEnd& e) {
    out.ended = true;
    out.message = e.message;
  }
  out.k = k;
  out.a = bits(a);
  out.b = bits(b);
  return out;
}

// Point lines as the generator writes them, and every way of spoiling them:
// a character replaced, dropped or doubled, lines cut or joined, other
// separators, exponents beyond the plain forms. The point reader must give
// what the general reader gives record by record: the same values, or the
// same message with the same line, and afterwards the same next record.
TEST(NumberFile, PointReaderAgreesWithTheGeneralReader) {
  std::mt19937_64 gen(2024);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  const char* layouts[] = {"I5,2(1X,1PE10.3)", "I5,2(2X,E10.3)", "I5,2(1X,1PE12.5)",
                           "I5,2(1X,F9.3)"};
  const std::string noise = "0123456789.+-EeDd ,\t\r\n*x";
  auto value = [&]() {
    const int pick = static_cast<int>(gen() % 8);
    if (pick == 0) return 0.0;
    if (pick == 1) return -0.0;
    const double v = mant(gen) * std::pow(10.0, static_cast<int>(gen() % 60) - 30);
    return gen() % 2 == 0 ? v : -v;
  };
  auto line = [&]() {
    const int k = static_cast<int>(gen() % 40);
    const int form = static_cast<int>(gen() % 6);
    if (form == 5) return free_line({k, value(), value()});
    return format(layouts[form % 4], {k, value(), value()});
  };
  int complete = 0;  // records read whole, so that the cases are not all spoilt
  for (int c = 0; c < 10000; ++c) {
    std::string text;
    const int lines = 1 + static_cast<int>(gen() % 3);
    for (int i = 0; i < lines; ++i) text += line();
    const int spoils = static_cast<int>(gen() % 3);
    for (int i = 0; i < spoils && !text.empty(); ++i) {
      const size_t at = gen() % text.size();
      switch (gen() % 4) {
        case 0:
          text[at] = noise[gen() % noise.size()];
          break;
        case 1:
          text.erase(at, 1);
          break;
        case 2:
          text.insert(at, 1, text[at]);
          break;
        default:
          text.resize(at);
      }
    }
    SCOPED_TRACE("text: \"" + text + "\"");
    NumberFile fast, general;
    fast.open_text(text);
    general.open_text(text);
    for (int r = 0; r <= lines; ++r) {
      const Outcome want = read_one([&](int& k, double& a, double& b) {
        general.read("POINT", {k, a, b});
      });
      const Outcome got =
          read_one([&](int& k, double& a, double& b) { fast.read_point("POINT", k, a, b); });
      ASSERT_TRUE(got == want) << "record " << r + 1 << ": " << (got.ended ? got.message : "read")
                               << " / " << (want.ended ? want.message : "read");
      if (want.ended) break;
      ++complete;
    }
  }
  EXPECT_GT(complete, 10000);
}

}  // namespace
}  // namespace korven
