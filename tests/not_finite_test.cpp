// Inputs whose values are each finite but whose pressures, loads or curves
// are not: each ends the run as an input error naming the record and the
// field behind it, and no output file holds NaN or Infinity.
#include <cctype>
#include <ostream>
#include <string>

#include "gtest/gtest.h"
#include "korven.h"
#include "run_case.h"

namespace korven {
namespace {

// The first word of the text that a real field shows for a value that is
// not a finite number ("NaN", "Inf", "Infinity" in any case), or "".
std::string non_finite_word(const std::string& text) {
  size_t k = 0;
  while (k < text.size()) {
    if (!std::isalpha(static_cast<unsigned char>(text[k]))) {
      ++k;
      continue;
    }
    size_t e = k;
    std::string word;
    while (e < text.size() && std::isalpha(static_cast<unsigned char>(text[e]))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(text[e++])));
    }
    if (word == "nan" || word == "inf" || word == "infinity") return text.substr(k, e - k);
    k = e;
  }
  return "";
}

std::string golden(const std::string& name) {
  return testing::read_file(std::string(KORVEN_SOURCE_DIR) + "/tests/golden/" + name +
                            "/input.dat");
}

// The input with the first `from` replaced by `to`.
std::string replaced(std::string input, const std::string& from, const std::string& to) {
  const size_t at = input.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no line " << from;
    return input;
  }
  return input.replace(at, from.size(), to);
}

// The golden input with its first line `from` replaced by `to`.
std::string edited(const std::string& name, const std::string& from, const std::string& to) {
  return replaced(golden(name), from, to);
}

struct NotFinite {
  const char* name;
  std::string input;
  const char* message;  // the start of the run's closing message
};

void PrintTo(const NotFinite& c, std::ostream* os) { *os << c.name; }

class NotFiniteInput : public ::testing::TestWithParam<NotFinite> {};

TEST_P(NotFiniteInput, IsAnInputErrorAndNoOutputHoldsNaN) {
  const NotFinite& c = GetParam();
  const auto out = testing::run_case(c.input);
  EXPECT_EQ(out.status, KORVEN_INPUT_ERROR) << out.message;
  EXPECT_EQ(out.message.rfind(c.message, 0), 0u) << out.message;
  EXPECT_NE(out.message.find("beyond what the engine can compute"), std::string::npos)
      << out.message;
  EXPECT_EQ(out.report.find("ANALYSIS COMPLETED"), std::string::npos);
  for (const char* file :
       {"report.out", "plot.out", "monitor.out", "pycurves.out", "eptable.out"}) {
    const std::string text = testing::read_file(out.dir + "/" + file);
    EXPECT_EQ(non_finite_word(text), "") << file;
  }
}

const char* const kFhwa = "fhwa-anchored";
const char* const kSurcharge = "1.0 0.0 0.0 0.0 0.0 0.0\n0\n";
const char* const kSoilWall = "240.0 12.0 12.0 180.0 240.0 1.0 0 0.0 0.0";
const char* const kSand = "0.066 0.0 32.0 0.0 90.0 0.0";

INSTANTIATE_TEST_SUITE_P(
    Sources, NotFiniteInput,
    ::testing::Values(
        // A line load far away: m^2 overflows and the pressure is inf/inf.
        NotFinite{
            "LineLoadFarAway",
            edited(kFhwa, kSurcharge, "1.0 0.0 0.0 0.0 0.0 0.0\n1\n2 100.0 1e160 0.0 0.0 1.0\n"),
            "record SURLOAD 1, field 3 `SX`"},
        // A load whose own pressure overflows, beside one that does not.
        NotFinite{"LoadOfTheListOverflows",
                  edited(kFhwa, kSurcharge,
                         "1.0 0.0 0.0 0.0 0.0 0.0\n2\n2 1e300 1e300 0.0 0.0 1.0\n"
                         "1 10.0 10.0 0.0 0.0 1.0\n"),
                  "record SURLOAD 1, field 2 `SLOAD`"},
        NotFinite{"UniformSurfacePressure",
                  edited(kFhwa, kSurcharge, "1e308 0.0 0.0 0.0 0.0 0.0\n0\n"),
                  "record SURCHARGE, field 1 `QUNI`"},
        NotFinite{"UnitWeight", edited(kFhwa, kSand, "1e308 0.0 32.0 0.0 90.0 0.0"),
                  "record LAYERTOP 1, field 1 `GAM`"},
        NotFinite{"ExcavationWaterTable",
                  edited(kFhwa, kSoilWall, "240.0 12.0 12.0 180.0 -1.7e308 1.0 0 0.0 0.0"),
                  "record SOILWALL, field 5 `ZWE`"},
        NotFinite{"ResistingWidth",
                  edited(kFhwa, kSoilWall, "240.0 12.0 4.9e-324 180.0 240.0 1.0 0 0.0 0.0"),
                  "record SOILWALL, field 3 `WP`"},
        // Under soil movement the springs and curves come after the pressure.
        NotFinite{"SoilMovement",
                  edited("soil-movement", "0.0 0.0 0.0 0.0 0.0 0.0\n0\n",
                         "0.0 0.0 0.0 0.0 0.0 0.0\n1\n2 100.0 1e160 0.0 0.0 1.0\n"),
                  "record SURLOAD 1, field 3 `SX`"},
        NotFinite{"Cantilever",
                  edited("generated-cantilever-si", "2 20.0 1500.0 0.0 0.0 1.0",
                         "2 20.0 1e160 0.0 0.0 1.0"),
                  "record SURLOAD 1, field 3 `SX`"},
        // Generated p-y curves without generated pressure: the soil's
        // overburden is the first value made of the weight.
        NotFinite{"CurvesOfAnOverweightSoil",
                  replaced(edited(kFhwa, kSand, "1e308 0.0 32.0 0.0 90.0 0.0"),
                           "1 0 1 1 0 3 2 0 0 0 2 0 0 0 0", "1 0 1 1 0 0 2 0 0 0 2 0 0 0 0"),
                  "record LAYERTOP 1, field 1 `GAM`"},
        // A tie back of no length is a spring of infinite stiffness.
        NotFinite{"TieBackOfNoLength",
                  edited(kFhwa, "13.0 1.5 29000000.0 20.0 15.0 8.0 40000.0",
                         "13.0 1.5 29000000.0 4.9e-324 15.0 8.0 40000.0"),
                  "record TIEBACK 2, field 4 `ULEN`"},
        // A modulus whose product with the moment of inertia leaves a double:
        // the stiffness echo would print it before any row is spread.
        NotFinite{"SectionRigidity",
                  edited(kFhwa, "0.0 0.0 0.0 184.2 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0",
                         "0.0 0.0 0.0 184.2 0.0 0.0 0.0 0.0 1e308 0.0 0.0 0"),
                  "record XSTOP2 1, field 9 `YMOD`"},
        // Finite station loads the equations cannot hold.
        NotFinite{
            "StationLoadsPastTheEquations",
            edited(kFhwa, kSurcharge, "1.0 0.0 0.0 0.0 0.0 0.0\n1\n1 1e306 100.0 0.0 0.0 1.0\n"),
            "the equations of the wall at station"}),
    [](const auto& info) { return std::string(info.param.name); });

// The scan above finds the words a real field shows, and not words that
// merely hold them.
TEST(NotFiniteWords, AreFoundAsWholeWordsOnly) {
  EXPECT_EQ(non_finite_word("  1.0  NaN\n"), "NaN");
  EXPECT_EQ(non_finite_word(" -Infinity"), "Infinity");
  EXPECT_EQ(non_finite_word("1.0,-inf"), "inf");
  EXPECT_EQ(non_finite_word("SOIL INFORMATION, INFINITE, NANO"), "");
}

}  // namespace
}  // namespace korven

namespace korven {
namespace {

// The force of one support divides by the reference width: none (or -0)
// is an input error naming WREF, not a NaN in the support tables.
TEST(ReferenceWidth, OfNoneIsAnInputErrorBeforeTheSupportForces) {
  for (const char* width : {"0.0", "-0.0", "-12.0"}) {
    SCOPED_TRACE(width);
    const std::string input = edited("fhwa-anchored", "40 12.0 6.0 0.0001 0.0 12.0 480.0",
                                     std::string("40 12.0 6.0 0.0001 0.0 ") + width + " 480.0");
    ASSERT_NE(input, testing::read_file(std::string(KORVEN_SOURCE_DIR) +
                                        "/tests/golden/fhwa-anchored/input.dat"));
    const auto out = testing::run_case(input);
    EXPECT_EQ(out.status, KORVEN_INPUT_ERROR) << out.message;
    EXPECT_NE(out.message.find("field 6 `WREF`"), std::string::npos) << out.message;
    EXPECT_EQ(non_finite_word(out.report), "");
    EXPECT_EQ(non_finite_word(out.plot), "");
  }
}

}  // namespace
}  // namespace korven

namespace korven {
namespace {

// A ground slope of a right angle or more is no slope: an input error naming
// the field, before the slope formulas make NaN of it.
TEST(GroundSlope, OfARightAngleOrMoreIsAnInputError) {
  const std::string soilwall = "240.0 12.0 12.0 180.0 240.0 1.0 0";
  for (const char* slopes : {" 90.0 0.0", " 0.0 -90.0", " 0.0 -1e308", " 1e300 0.0"}) {
    SCOPED_TRACE(slopes);
    const std::string input = edited("fhwa-anchored", soilwall + " 0.0 0.0", soilwall + slopes);
    const auto out = testing::run_case(input);
    EXPECT_EQ(out.status, KORVEN_INPUT_ERROR) << out.message;
    EXPECT_NE(out.message.find("record SOILWALL, field "), std::string::npos) << out.message;
    EXPECT_NE(out.message.find("between -90 and 90 degrees"), std::string::npos) << out.message;
    EXPECT_EQ(non_finite_word(out.report), "");
  }
}

}  // namespace
}  // namespace korven

namespace korven {
namespace {

// A moment over a curvature too small for it has no rigidity to print: an
// input error naming the point, not "Infinity" in the EI table.
TEST(MomentCurvature, ACurvatureTooSmallForItsMomentIsAnInputError) {
  const std::string input = edited("nonlinear-cantilever", "1.0E6 1.0E-5", "1.0E6 4.9e-324");
  const auto out = testing::run_case(input);
  EXPECT_EQ(out.status, KORVEN_INPUT_ERROR) << out.message;
  EXPECT_EQ(out.message.rfind("record GEIPOINT 1, point 2, field 2", 0), 0u) << out.message;
  EXPECT_EQ(non_finite_word(out.report), "");
}

}  // namespace
}  // namespace korven

namespace korven {
namespace {

// Rock and weak rock curves are checked before their points are printed, as
// every other criterion's are.
TEST(RockCurves, WhosePointsAreNotFiniteAreAnInputError) {
  const std::string input = edited("weak-rock", "0.08 1000.0 0.0 0.0005 100000.0 50.0\n0.08",
                                   "0.08 1000.0 0.0 1e308 100000.0 50.0\n0.08");
  const auto out = testing::run_case(input);
  EXPECT_EQ(out.status, KORVEN_INPUT_ERROR) << out.message;
  EXPECT_NE(out.message.find("p-y curve at depth"), std::string::npos) << out.message;
  EXPECT_EQ(non_finite_word(out.report), "");
}

}  // namespace
}  // namespace korven

namespace korven {
namespace {

// A specified pressure whose load on a station leaves a double is refused
// where it is read, before its plot-data block prints it.
TEST(SpecifiedPressure, WhoseStationLoadIsNotFiniteIsAnInputError) {
  const std::string input = edited("anchored", "360.0 0.0\n18 9", "360.0 1e308\n18 9");
  const auto out = testing::run_case(input);
  EXPECT_EQ(out.status, KORVEN_INPUT_ERROR) << out.message;
  EXPECT_EQ(out.message.rfind("record EPPOINT 5, field 2 `PEP`", 0), 0u) << out.message;
  EXPECT_EQ(non_finite_word(out.plot), "");
  EXPECT_EQ(non_finite_word(out.report), "");
}

}  // namespace
}  // namespace korven

namespace korven {
namespace {

// The last guard: a value no check foresaw that is not a number ends the run
// before a file holds it (here a silt's cohesion in the p-y echo).
TEST(OutputFiles, NeverHoldAValueThatIsNotANumber) {
  const std::string input =
      edited("silt", "0.066 3.0 30.0 0.0 0.0 0.0", "0.066 1e308 30.0 0.01 0.0 0.0");
  const auto out = testing::run_case(input);
  EXPECT_EQ(out.status, KORVEN_INPUT_ERROR) << out.message;
  EXPECT_NE(out.message.find("beyond what the engine can compute"), std::string::npos)
      << out.message;
  for (const std::string* text : {&out.report, &out.plot, &out.monitor}) {
    EXPECT_EQ(non_finite_word(*text), "");
  }
}

}  // namespace
}  // namespace korven
