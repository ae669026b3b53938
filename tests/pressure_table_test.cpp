// The earth-pressure table: its rows, as written and read back, and the
// loads it puts on the stations.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/run_end.h"
#include "pressure/pressure_work.h"
#include "pressure_fixture_test.h"

namespace korven {
namespace {

using testing::ep_cell;
using testing::ep_layer;
using testing::ep_wall;
using testing::run_generated;

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Dry sand, FMOD 0.8: each station above the excavation line takes
// FMOD KA gamma z times the width and h; below it the active pressure is
// held at its value at the excavation line. The soil starts 3 ft down: the
// stations not below its top take no load.
TEST(PressureTable, DrySandStationLoadsByHand) {
  auto s = ep_wall(1, 20, 12.0, 120.0, 12.0);
  s->soil.FMOD = 0.8;
  ep_layer(*s, 4, 36.0, 300.0, 0.07, 0.0, 30.0);
  const auto run = run_generated(*s);
  ASSERT_FALSE(run.ended) << run.message;
  const double ka = 1.0 / 3.0, wh = 12.0 * 12.0;
  for (int j = 1; j <= 20; ++j) {
    const double z = std::min(12.0 * j, 120.0);
    const double expected = z <= 36.0 ? 0.0 : 0.8 * ka * 0.07 * (z - 36.0) * wh;
    EXPECT_NEAR(s->stations.Q[j], expected, 1e-4 * std::max(expected, 1.0)) << j;
  }
  EXPECT_EQ(s->stations.Q[21], 0.0);
  for (int r = 1; r <= s->pressure.NR; ++r) EXPECT_EQ(ep_cell(*s, kPWNET, r), 0.0);
}

// Clay with 2c = 10 psi: no load above the tension crack at 2c/gamma, not
// a negative one; below it gamma z - 2c.
TEST(PressureTable, ClayInTensionNearTheSurfaceCarriesNoLoad) {
  auto s = ep_wall(1, 20, 12.0, 240.0, 12.0);
  ep_layer(*s, 1, 0.0, 300.0, 0.07, 5.0, 0.0);
  const auto run = run_generated(*s);
  ASSERT_FALSE(run.ended) << run.message;
  const double crack = 10.0 / 0.07;
  for (int j = 1; j <= 20; ++j) {
    const double z = 12.0 * j;
    const double expected = z < crack ? 0.0 : (0.07 * z - 10.0) * 144.0;
    EXPECT_NEAR(s->stations.Q[j], expected, 1e-4 * std::max(expected, 1.0)) << j;
    EXPECT_GT(s->stations.Q[j], 0.0) << j;
  }
  // In the crack the loading pressure is the tiny positive placeholder.
  EXPECT_GT(ep_cell(*s, kPLOAD, 50), 0.0);
  EXPECT_LT(ep_cell(*s, kPLOAD, 50), 1e-8);
}

// Water at the surface behind the wall and at the excavation line in
// front: below the excavation line the net water pressure is
// gamma_w (ZWE - ZWB), the same at every depth.
TEST(PressureTable, WaterOnBothSidesNetPressureBelowExcavationIsConstant) {
  auto s = ep_wall(1, 20, 12.0, 120.0, 12.0);
  s->soil.ZWB = 0.0;
  s->soil.ZWE = 120.0;
  ep_layer(*s, 4, 0.0, 300.0, 0.07, 0.0, 30.0);
  const auto run = run_generated(*s);
  ASSERT_FALSE(run.ended) << run.message;
  const double gw = 0.036, w = 12.0;
  int below = 0;
  for (int r = 2; r <= s->pressure.NR; ++r) {
    const double z = ep_cell(*s, kDEPTH, r);
    const double expected = (z > 120.0 ? gw * 120.0 : gw * z) * w;
    EXPECT_NEAR(ep_cell(*s, kPWNET, r), expected, 1e-4 * expected) << z;
    below += z > 120.0;
  }
  EXPECT_EQ(below, 120);
  const double ka = 1.0 / 3.0;
  const double deep = (ka * (0.07 - gw) * 120.0 + gw * 120.0) * w * 12.0;
  for (int j = 11; j <= 20; ++j) EXPECT_NEAR(s->stations.Q[j], deep, 1e-4 * deep) << j;
  const double at5 = (ka * (0.07 - gw) * 60.0 + gw * 60.0) * w * 12.0;
  EXPECT_NEAR(s->stations.Q[5], at5, 1e-4 * at5);
}

// Sand, excavation 6 m, both water tables at 8 m, the water switch KWATER
// left off: the water of the two sides cancels at every depth, so at 11 m
// the net water is 0 and the load is the active pressure held from the
// excavation line, KA gamma HF = 36 kPa (not 36 - 9.81 x 3 = 6.6 kPa, as
// when the retained side's water was left out and the front's counted).
TEST(PressureTable, EqualWaterLevelsOnBothSidesCancel) {
  auto s = ep_wall(2, 60, 0.2, 6.0, 1.0);
  s->soil.ZWB = s->soil.ZWE = 8.0;
  s->soil.KWATER = 0;
  ep_layer(*s, 4, 0.0, 15.0, 18.0, 0.0, 30.0);
  const auto run = run_generated(*s);
  ASSERT_FALSE(run.ended) << run.message;
  int at11 = 0;
  for (int r = 2; r <= s->pressure.NR; ++r) {
    const double z = ep_cell(*s, kDEPTH, r);
    EXPECT_NEAR(ep_cell(*s, kPWNET, r), 0.0, 1e-9) << z;
    if (std::fabs(z - 11.0) < 1e-9) {
      at11 = r;
      EXPECT_NEAR(ep_cell(*s, kPLOAD, r), 36.0, 1e-4);
    }
  }
  ASSERT_NE(at11, 0);
  // Station 55 is at 11 m; its load is the pressure times h.
  EXPECT_NEAR(s->stations.Q[55], 36.0 * 0.2, 1e-4);
}

struct Rows {
  const char* name;
  int iunit, ninc;
  double h, bot;
  int nr, shown;
};

// One row per inch or per 0.05 m from the top of the soil to the tip, the
// top row included; the report and the plot file show every sixth (English)
// or fourth (SI) row of a long table, and the last.
TEST(PressureTable, RowCountAndStrideInBothUnitSystems) {
  const Rows cases[] = {
      {"English", 1, 20, 12.0, 300.0, 241, 41},
      {"English short", 1, 4, 10.0, 300.0, 41, 41},
      {"English last row off the stride", 1, 11, 22.0, 300.0, 243, 42},
      {"SI", 2, 30, 0.1, 5.0, 61, 16},
      {"SI soil ending above the tip", 2, 30, 0.1, 2.0, 61, 16},
      {"SI short", 2, 10, 0.2, 5.0, 41, 41},
  };
  for (const Rows& c : cases) {
    const bool si = c.iunit == 2;
    auto s = ep_wall(c.iunit, c.ninc, c.h, si ? 1.0 : 120.0, si ? 1.0 : 12.0);
    ep_layer(*s, 4, 0.0, c.bot, si ? 18.0 : 0.07, 0.0, 30.0);
    s->run.plot.open(testing::ep_scratch("plot.out"));
    const auto run = run_generated(*s);
    s->run.plot.close();
    ASSERT_FALSE(run.ended) << c.name << ": " << run.message;
    EXPECT_EQ(s->pressure.NR, c.nr) << c.name;
    const std::string table = testing::read_file(s->run.ep_path);
    EXPECT_EQ(table.substr(0, table.find('\n')), std::to_string(c.nr)) << c.name;
    EXPECT_EQ(count(table, "\n"), c.nr + 1) << c.name;
    EXPECT_EQ(ep_cell(*s, kDEPTH, c.nr), c.ninc * c.h) << c.name;
    const std::string plot = testing::read_file(testing::ep_scratch("plot.out"));
    EXPECT_EQ(plot.substr(0, plot.find('\n')), std::to_string(c.shown) + " 1") << c.name;
    EXPECT_EQ(count(plot, "\n"), c.shown + 1) << c.name;
    const size_t head = run.report.find("--------       ------------------------");
    ASSERT_NE(head, std::string::npos);
    EXPECT_EQ(count(run.report.substr(head), "\n"), c.shown + 1) << c.name;
    EXPECT_EQ(count(run.report, "EXTENDED TO THE TIP"), c.bot < c.ninc * c.h ? 1 : 0) << c.name;
  }
}

// Soil described below the tip loads no station beyond it, and the tip
// station of an SI wall (29 x 0.1 just above 2.9 in doubles) takes its own
// load from the row read back at 2.9.
TEST(PressureTable, SiTipStationTakesItsOwnLoad) {
  auto s = ep_wall(2, 29, 0.1, 2.9, 1.0);
  ep_layer(*s, 4, 0.0, 6.0, 18.0, 0.0, 30.0);
  const auto run = run_generated(*s);
  ASSERT_FALSE(run.ended) << run.message;
  const double ka = 1.0 / 3.0;
  for (int j : {1, 28, 29}) {
    const double expected = ka * 18.0 * 0.1 * j * 0.1;
    EXPECT_NEAR(s->stations.Q[j], expected, 1e-4 * expected) << j;
  }
  EXPECT_EQ(s->stations.Q[30], 0.0);
}

// Soil that begins below the top of the wall: the station at its top takes
// no load whether j h lands on the top exactly (5 x 0.1 = 0.5) or a rounding
// below it (3 x 0.1 just above 0.3); the station below takes the uniform
// surcharge's active pressure and the soil's.
TEST(PressureTable, StationAtTheTopOfTheSoilTakesNoLoad) {
  for (const int top : {3, 5}) {
    auto s = ep_wall(2, 20, 0.1, 1.5, 1.0);
    s->soil.QUNI = 10.0;
    ep_layer(*s, 4, top * 0.1, 6.0, 18.0, 0.0, 30.0);
    const auto run = run_generated(*s);
    ASSERT_FALSE(run.ended) << run.message;
    const double ka = 1.0 / 3.0;
    EXPECT_EQ(s->stations.Q[top], 0.0) << top;
    EXPECT_NEAR(s->stations.Q[top + 1], ka * (10.0 + 18.0 * 0.1) * 0.1, 1e-5) << top;
  }
}

// SI, HF = 1.3 m: the last step of the sublayer above it lands a rounding
// below 1.3 in doubles. It is the excavation line: the undrained clay's
// gradient there still leaves the water out of the active part, and the
// excavation-side water share keeps the value of the step before.
TEST(PressureTable, StepAtTheExcavationLineWithinTolerance) {
  auto s = ep_wall(2, 20, 0.2, 1.3, 1.0);
  s->soil.ZWB = 0.0;
  s->soil.ZWE = 1.0;
  ep_layer(*s, 1, 0.0, 5.0, 18.0, 5.0, 0.0);
  const auto run = testing::run_epress(*s);
  ASSERT_FALSE(run.ended) << run.message;
  ASSERT_GT(ep_cell(*s, kDEPTH, 27), 1.3);
  ASSERT_LT(ep_cell(*s, kDEPTH, 27), 1.3 + 1e-12);
  const double ka = s->pressure.KA[0], gw = double(9.81f);
  const double active = ka * 18.0 * 1.3 - gw * 1.3 - 10.0 * std::sqrt(ka);
  // Net water: the backfill's 1.3 m less the excavation side's 0.3 m.
  EXPECT_NEAR(ep_cell(*s, kPLOAD, 27), active + gw * 1.0, 1e-9);
  EXPECT_NEAR(ep_cell(*s, kPTOT, 27), ka * 18.0 * 1.3 - 10.0 * std::sqrt(ka) - gw * 0.25, 1e-9);
}

// Below ZWIDTH the table is scaled by WP instead of WA, and stays so.
TEST(PressureTable, WidthSwitchesAtZwidth) {
  auto s = ep_wall(1, 20, 12.0, 120.0, 12.0);
  s->control.ZWIDTH = 60.0;
  s->soil.WP = 6.0;
  ep_layer(*s, 4, 0.0, 300.0, 0.07, 0.0, 30.0);
  const auto run = run_generated(*s);
  ASSERT_FALSE(run.ended) << run.message;
  const double ka = 1.0 / 3.0;
  EXPECT_NEAR(s->stations.Q[5], ka * 0.07 * 60.0 * 12.0 * 12.0, 1e-3);
  EXPECT_NEAR(s->stations.Q[6], ka * 0.07 * 72.0 * 6.0 * 12.0, 1e-3);
  EXPECT_EQ(s->soil.WCUR, 6.0);
}

}  // namespace
}  // namespace korven

namespace korven {
namespace {

// The table's value writers give exactly the general E12.5 and 1PE12.5
// text: halves, carries into the exponent, signs, zero and three-digit
// exponents; the reader gives back what a general conversion reads.
TEST(PressureTable, TableValueWriterMatchesTheGeneralWriter) {
  std::vector<double> values = {
      0.0,     -0.0,    1.0,      -1.0,     9.999995,   9.999994999, 0.999995,  123456.5, 1.234565,
      1.0e-12, -2.5e-7, 99999.5,  1.0e99,   9.99999e98, 1.0e100,     -3.0e-101, 5.0e-324, 1.0e308,
      12345.5, 12344.5, 123456.5, 123455.5, 999999.5,   -0.0625,     1.0e-30,   3.0e30,   0.5};
  unsigned state = 12345u;
  for (int k = 0; k < 20000; ++k) {
    state = state * 1664525u + 1013904223u;
    const double mant = (state >> 8) / double(1u << 24) * 2.0 - 1.0;
    values.push_back(mant * std::pow(10.0, static_cast<int>(state % 30) - 15));
  }
  // Halfway between two five- or six-digit results, and the carry of
  // 9.99995 and 9.999995 into the next decade, over the whole range: the
  // double nearest the half and its neighbours on either side.
  for (int k = 0; k < 20000; ++k) {
    state = state * 1664525u + 1013904223u;
    const int x = static_cast<int>(state % 614) - 307;
    const bool six = (state >> 12) % 2 != 0;
    const double digits = six ? 100000 + (state >> 13) % 900000 : 10000 + (state >> 13) % 90000;
    const int sig = six ? 6 : 5;
    for (double half : {digits + 0.5, std::pow(10.0, sig) - 0.5}) {
      const std::string text = std::to_string(half) + "e" + std::to_string(x - sig + 1);
      const double v = std::strtod(text.c_str(), nullptr);
      for (double u : {v, std::nextafter(v, 0.0), std::nextafter(v, 2 * v)}) {
        values.push_back(k % 2 != 0 ? -u : u);
      }
    }
  }
  for (double v : values) {
    char buf[40];
    ASSERT_EQ(std::string(buf, put_e12_5(buf, v)), edit_E(v, 12, 5)) << v;
    ASSERT_EQ(std::string(buf, put_1pe12_5(buf, v)), edit_E(v, 12, 5, 1)) << v;
    // Read back as any conversion reads the text.
    const std::string text = edit_E(v, 12, 5);
    const char* from = text.c_str() + text.find_first_not_of(' ');
    const char* end = text.c_str() + text.size();
    double back = 0.0;
    const char* next = nullptr;
    if (parse_table_value(from, end, back, next)) {
      ASSERT_EQ(back, std::strtod(text.c_str(), nullptr)) << text;
      ASSERT_EQ(next, end);
    }
  }
}

// Text that is not exactly the table's field form is left to the general
// reader: a wrong character in any place, another form or a longer field.
TEST(PressureTable, TableValueReaderTakesOnlyTheFieldForm) {
  for (const char* text :
       {"0.1234x+01", "0.12/45E+01", "0.12345E+0a", "0.12345E+/1", "0.12345D+01", "1.23450E+01",
        "0.12345E+012", "0.12345E*01", "0,12345E+01", "0.12345E+01x", "0.12345"}) {
    const char* end = text + std::strlen(text);
    double v = 0.0;
    const char* next = nullptr;
    EXPECT_FALSE(parse_table_value(text, end, v, next)) << text;
  }
  const std::string text = "-0.12345E-03 ";
  double v = 0.0;
  const char* next = nullptr;
  ASSERT_TRUE(parse_table_value(text.data(), text.data() + text.size(), v, next));
  EXPECT_EQ(v, -1.2345e-4);
  EXPECT_EQ(next, text.data() + 12);
}

// Every string of five and of six significant digits comes out as the
// digits of the whole number it is, before and after the point as each
// field places them, for either sign.
TEST(PressureTable, TableValueWriterGivesEveryDigitString) {
  char buf[16];
  char want[24];
  for (int m = 10000; m < 1000000; ++m) {
    const double v = m % 3 == 0 ? -m : m;
    const char sign = v < 0 ? '-' : ' ';
    if (m < 100000) {
      std::snprintf(want, sizeof want, "%c0.%dE+05", sign, m);
      ASSERT_EQ(std::string(buf, put_e12_5(buf, v)), want);
    } else {
      std::snprintf(want, sizeof want, "%c%d.%05dE+05", sign, m / 100000, m % 100000);
      ASSERT_EQ(std::string(buf, put_1pe12_5(buf, v)), want);
    }
  }
}

// At the edges of the fast forms: the decades where the exact powers of
// ten run out, values just either side of a decade and of a half below a
// power of two (where adding the half crosses into the next binary
// exponent), and random bit patterns, over all doubles and over those near
// 1, give the general writer's text; the reader takes each E12.5 text back
// exactly when its shown exponent is within -17 to 27, as a general
// conversion reads it.
TEST(PressureTable, TableValueWriterAndReaderAtTheEdgesOfTheirReach) {
  std::vector<double> values;
  for (int x = -26; x <= 34; ++x) {
    for (double m : {1.0, 0.999995, 0.9999949999, 0.99999500001, 0.9999995, 0.12345}) {
      const double u = std::strtod((std::to_string(m) + "e" + std::to_string(x)).c_str(), nullptr);
      values.insert(values.end(), {u, std::nextafter(u, 0.0), std::nextafter(u, 1e300)});
    }
  }
  for (int j = 10; j <= 24; ++j) {
    const double below = std::ldexp(1.0, j) - 0.5;
    double u = below;
    for (int i = 0; i < 3; ++i) u = std::nextafter(u, 0.0);
    for (int i = 0; i < 7; ++i, u = std::nextafter(u, 1e300)) values.push_back(u);
  }
  std::mt19937_64 gen(2024);
  for (int i = 0; i < 40000; ++i) {
    uint64_t bits = gen();
    if (i % 2 == 0) {
      // A binary exponent within 2^-70 .. 2^100 of 1.
      bits = (bits & 0x800fffffffffffffULL) | ((953 + gen() % 171) << 52);
    }
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  for (double v : values) {
    for (double w : {v, -v}) {
      char buf[40];
      ASSERT_EQ(std::string(buf, put_e12_5(buf, w)), edit_E(w, 12, 5)) << w;
      ASSERT_EQ(std::string(buf, put_1pe12_5(buf, w)), edit_E(w, 12, 5, 1)) << w;
      const std::string text = edit_E(w, 12, 5);
      // " 0.DDDDDE+XX": the exponent's letter at 8, or none beyond 99.
      if (!std::isfinite(w) || text[8] != 'E') continue;
      const int shown = std::atoi(text.c_str() + 9);
      const char* from = text.c_str() + (text[0] == '-' ? 0 : 1);
      const char* end = text.c_str() + text.size();
      double back = 0.0;
      const char* next = nullptr;
      ASSERT_EQ(parse_table_value(from, end, back, next), shown >= -17 && shown <= 27) << text;
      if (next != nullptr) {
        const double want = std::strtod(text.c_str(), nullptr);
        ASSERT_EQ(std::memcmp(&back, &want, sizeof back), 0) << text;
      }
    }
  }
}

// Any byte at any place of a field: the reader takes the field only while
// each place still holds what the writer puts there ("0." and digits, "E",
// a sign of the exponent, a shown exponent from -17 to 27) and then reads
// what a general conversion reads; a row reads the same field at each of
// its places, its lead included.
TEST(PressureTable, TableReaderTriesEveryByteAtEveryPlace) {
  const std::string field = " -0.12345E-17";  // the lowest shown exponent of the form
  std::string others;                         // the other fields of a row, at the top of the reach
  for (int col = 1; col < kEpFileColumns; ++col) others += "  0.98765E+27";
  auto is_form = [](const std::string& f) {
    // f holds the 13 characters " SO.DDDDDEsXX".
    if (f[0] != ' ' || (f[1] != ' ' && f[1] != '-') || f[2] != '0' || f[3] != '.' || f[9] != 'E')
      return false;
    if (f[10] != '+' && f[10] != '-') return false;
    for (int i : {4, 5, 6, 7, 8, 11, 12}) {
      if (f[i] < '0' || f[i] > '9') return false;
    }
    const int shown = std::atoi(f.c_str() + 10);
    return shown >= -17 && shown <= 27;
  };
  int taken = 0;
  for (size_t at = 0; at < field.size(); ++at) {
    for (int b = 1; b < 256; ++b) {
      std::string f = field;
      f[at] = static_cast<char>(b);
      SCOPED_TRACE("field: \"" + f + "\"");
      const bool form = is_form(f);
      const double want = std::strtod(f.c_str(), nullptr);
      // One value, after its lead blank.
      const char* from = f.c_str() + (f[1] == '-' ? 1 : 2);
      const char* end = f.c_str() + f.size();
      double v = 0.0;
      const char* next = nullptr;
      if (at >= 2 || (at == 1 && (b == ' ' || b == '-'))) {
        ASSERT_EQ(parse_table_value(from, end, v, next), form);
        if (form) {
          EXPECT_EQ(std::memcmp(&v, &want, sizeof v), 0);
          EXPECT_EQ(next, end);
        }
      }
      // The same field first and last in a row.
      for (bool first : {true, false}) {
        const std::string text = (first ? f + others : others + f) + "\n";
        const char* p = text.data();
        double row[kEpFileColumns] = {};
        ASSERT_EQ(parse_table_row(p, text.data() + text.size(), row), form);
        if (form) {
          const double got = row[first ? 0 : kEpFileColumns - 1];
          EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
          ++taken;
        }
      }
    }
  }
  // Each place keeps the form with its own character only, but for the
  // lead's two signs, ten digits at each of the five places of the number,
  // the exponent's two signs, E-07 and E-17, and E-10 to E-17: 68 fields,
  // each first and last in a row.
  EXPECT_EQ(taken, 2 * 68);
}

// A row as the table writer lays it out is read at once, with the values a
// general conversion gives; a row with anything else in it (a character
// spoilt, a field too far from 1, a line cut or joined) is either left to
// the general scanner, nothing read, or still a row of 13 fields whose
// values are those of a general conversion.
TEST(PressureTable, RowReaderTakesTheWritersRowsOnly) {
  std::mt19937_64 gen(77);
  std::uniform_real_distribution<double> mant(0.1, 1.0);
  const std::string noise = " -+0123456789.EeD,\n\r\tx";
  int taken = 0;
  for (int c = 0; c < 4000; ++c) {
    std::string line;
    bool in_range = true;
    for (int col = 0; col < kEpFileColumns; ++col) {
      const int x = static_cast<int>(gen() % 44) - 19;
      double v = gen() % 9 == 0 ? 0.0 : mant(gen) * std::pow(10.0, x);
      if (gen() % 2 == 0) v = -v;
      char field[16];
      *put_e12_5(field, v) = '\0';
      // 0.DDDDDE+XX: the digits times 10^(XX-5), exact while |XX-5| <= 22.
      const int shown = std::atoi(field + 9);
      in_range = in_range && shown >= -17 && shown <= 27;
      line += ' ';
      line.append(field, 12);
    }
    line += '\n';
    const bool spoilt = gen() % 2 == 0;
    if (spoilt) {
      const size_t at = gen() % line.size();
      if (gen() % 4 == 0) {
        line.resize(at);
      } else {
        line[at] = noise[gen() % noise.size()];
      }
    }
    const std::string text = line + " 0.10000E+01";  // the next row goes on
    SCOPED_TRACE("row: \"" + line + "\"");
    const char* p = text.data();
    double row[kEpFileColumns] = {};
    const bool read = parse_table_row(p, text.data() + text.size(), row);
    if (!spoilt) {
      EXPECT_EQ(read, in_range);
    }
    if (!read) {
      EXPECT_EQ(p, text.data());
      continue;
    }
    ++taken;
    ASSERT_EQ(p, text.data() + kEpFileColumns * 13 + 1);
    ASSERT_EQ(text[kEpFileColumns * 13], '\n');
    const char* q = text.data();
    for (int col = 0; col < kEpFileColumns; ++col) {
      char* after = nullptr;
      const double v = std::strtod(q, &after);
      ASSERT_EQ(after, q + 13) << "field " << col + 1;
      EXPECT_EQ(std::memcmp(&v, &row[col], sizeof v), 0) << "field " << col + 1;
      q = after;
    }
  }
  EXPECT_GT(taken, 500);
}

// Every form the E12.5 writer gives comes back through the field reader,
// the three-digit exponents that drop their letter included, as a general
// conversion reads the same digits with the letter put back; a sign or a
// digit out of place is not a field.
TEST(PressureTable, FieldReaderTakesEveryFormTheWriterWrites) {
  for (double v : {1.0e100, 3.0726e299, 1.7976931348623157e308, 1.0e-100, 2.2250738585072014e-308,
                   4.9406564584124654e-324, 1.2345e-310, 9.99999e99, 1.0e99, 1.0e-99, 0.12345,
                   1.0e27, 1.0e28, 1.0e-18, 0.0}) {
    for (double w : {v, -v}) {
      char field[16];
      const std::string text(field, put_e12_5(field, w));
      // The letter back in before the exponent's sign, where it was dropped.
      std::string lettered = text;
      const size_t sign = lettered.find_last_of("+-");
      if (lettered[sign - 1] != 'E') lettered.insert(sign, "E");
      // The largest doubles show rounded up past the largest and read as it.
      const double want = std::fabs(w) == std::numeric_limits<double>::max()
                              ? w
                              : std::strtod(lettered.c_str(), nullptr);
      const std::string line = text + " ";
      const char* from = line.c_str() + line.find_first_not_of(' ');
      double back = -1.0;
      const char* next = nullptr;
      ASSERT_TRUE(parse_table_field(from, line.c_str() + line.size(), back, next)) << text;
      EXPECT_EQ(std::memcmp(&back, &want, sizeof back), 0) << text;
      EXPECT_EQ(next, line.c_str() + text.size()) << text;
      if (std::fabs(w) >= 1.0e100 || (w != 0.0 && std::fabs(w) < 1.0e-100)) {
        EXPECT_EQ(text.find('E'), std::string::npos) << text;
      }
    }
  }
  for (const char* text : {"0.30726+", "0.30726+30x", "0.30726++30", "0.30726+-30", "0.3072x+300",
                           "+300", "0.30726+3000000", "0.1+500"}) {
    double v = 0.0;
    const char* next = nullptr;
    EXPECT_FALSE(parse_table_field(text, text + std::strlen(text), v, next)) << text;
  }
  double v = -1.0;
  const char* next = nullptr;
  const std::string tiny = "0.10000-400";
  ASSERT_TRUE(parse_table_field(tiny.data(), tiny.data() + tiny.size(), v, next));
  EXPECT_EQ(v, 0.0);
}

// A unit weight of 1e300 gives pressures whose table fields have three
// exponent digits: the table is read back, and the stations take
// KA gamma z times the width and h, as for any other weight.
TEST(PressureTable, TableWithThreeDigitExponentsIsReadBack) {
  auto s = ep_wall(1, 20, 12.0, 240.0, 12.0);
  ep_layer(*s, 4, 0.0, 300.0, 1.0e300, 0.0, 30.0);
  const auto run = run_generated(*s);
  ASSERT_FALSE(run.ended) << run.message;
  const double ka = 1.0 / 3.0, wh = 12.0 * 12.0;
  for (int j = 1; j <= 20; ++j) {
    const double expected = ka * 1.0e300 * 12.0 * j * wh;
    EXPECT_NEAR(s->stations.Q[j], expected, 1e-4 * expected) << j;
  }
}

}  // namespace
}  // namespace korven
