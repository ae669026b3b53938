// Values with units of the named input: reading, converting into a field's
// unit across systems, the messages on a wrong value, and display.
#include "model/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace korven::model {
namespace {

// The system flag passed as si to every call here: false selects the English system, true selects
// SI.
constexpr bool kEn = false;
constexpr bool kSi = true;

// Every kind, used by the loops that must hold for all kinds. The factors test below checks that
// its table has as many rows as this list, so a new kind has to be added in both places.
const std::vector<UnitKind> kAllKinds = {
    UnitKind::None,           UnitKind::Count,           UnitKind::Switch,
    UnitKind::Station,        UnitKind::Length,          UnitKind::Depth,
    UnitKind::SectionLength,  UnitKind::SurchargeLength, UnitKind::Area,
    UnitKind::SectionArea,    UnitKind::Inertia,         UnitKind::Force,
    UnitKind::ForcePerLength, UnitKind::Pressure,        UnitKind::Modulus,
    UnitKind::UnitWeight,     UnitKind::SubgradeModulus, UnitKind::Moment,
    UnitKind::Curvature,      UnitKind::Angle,           UnitKind::Slope};

// One row of the reading test: text that must read without error into a field of the given kind
// and system.
struct Case {
  const char* text;  // value as written
  UnitKind kind;     // kind of the field it goes into
  bool si;           // the problem's system
  // The comparison is EXPECT_DOUBLE_EQ, so this may differ from the result by a few units in the
  // last place. For example, "30 ft" into an English length field is 30 × 12 = 360 in, and into an
  // SI length field it is 30 × 0.3048 = 9.144 m.
  double expected;   // hand-computed value in the field's unit (exact factors)
};

// Expected values from 1 in = 0.0254 m, 1 ft = 0.3048 m, 1 lb = 4.4482216152605 N,
// 1 kip = 1000 lb, worked out in exact fractions.
const std::vector<Case> kCases = {
    // a bare number is in the field's own unit
    {"12", UnitKind::Length, kSi, 12.0},
    {"12", UnitKind::Length, kEn, 12.0},
    {"  7.5  ", UnitKind::SectionLength, kSi, 7.5},
    {"3", UnitKind::Count, kEn, 3.0},
    {"-1", UnitKind::Station, kSi, -1.0},
    // lengths and depths
    {"30 ft", UnitKind::Length, kSi, 9.144},
    {"30 ft", UnitKind::Length, kEn, 360.0},
    {"30 ft", UnitKind::Depth, kEn, 30.0},
    {"30 feet", UnitKind::Depth, kSi, 9.144},
    {"9.5 m", UnitKind::Depth, kEn, 31.167979002624673},
    {"9.5 m", UnitKind::Length, kEn, 374.01574803149606},
    {"0.5in", UnitKind::Length, kSi, 0.0127},
    {"-3 in", UnitKind::Length, kEn, -3.0},
    {"+2 ft", UnitKind::Length, kEn, 24.0},
    {".5 ft", UnitKind::Depth, kEn, 0.5},
    {"3 IN", UnitKind::Length, kEn, 3.0},
    {"250 mm", UnitKind::Length, kSi, 0.25},
    {"25 cm", UnitKind::SectionLength, kSi, 250.0},
    {"10 inches", UnitKind::SectionLength, kSi, 254.0},
    {"1500 mm", UnitKind::SurchargeLength, kEn, 59.05511811023622},
    {"2 metres", UnitKind::Depth, kSi, 2.0},
    // areas and inertia
    {"2 in2", UnitKind::Area, kSi, 0.00129032},
    {"2 in^2", UnitKind::Area, kSi, 0.00129032},
    {"2 in\xC2\xB2", UnitKind::Area, kSi, 0.00129032},
    {"100 cm2", UnitKind::SectionArea, kSi, 10000.0},
    {"1 ft2", UnitKind::SectionArea, kEn, 144.0},
    {"1 ft4", UnitKind::Inertia, kEn, 20736.0},
    {"1e8 mm4", UnitKind::Inertia, kEn, 240.250961002883},
    {"1 m\xE2\x81\xB4", UnitKind::Inertia, kSi, 1e12},
    // forces, loads, moments
    {"2 kip", UnitKind::Force, kEn, 2000.0},
    {"2 kips", UnitKind::Force, kSi, 8.896443230521},
    {"5 kN", UnitKind::Force, kEn, 1124.0447154985525},
    {"1.5E3 lbf", UnitKind::Force, kEn, 1500.0},
    {"2 MN", UnitKind::Force, kSi, 2000.0},
    {"100 lb/ft", UnitKind::ForcePerLength, kEn, 100.0 / 12.0},
    {"14.6 kN/m", UnitKind::ForcePerLength, kEn, 83.36814845909663},
    {"3 kip/ft", UnitKind::ForcePerLength, kEn, 250.0},
    {"500 N/m", UnitKind::ForcePerLength, kSi, 0.5},
    {"10 kip-ft", UnitKind::Moment, kEn, 120000.0},
    {"10 kip-ft", UnitKind::Moment, kSi, 13.558179483314005},
    {"10 ft-lb", UnitKind::Moment, kEn, 120.0},
    {"2 kip-in", UnitKind::Moment, kEn, 2000.0},
    {"1 kN\xC2\xB7m", UnitKind::Moment, kSi, 1.0},
    {"1 kN*m", UnitKind::Moment, kSi, 1.0},
    {"1000 N-m", UnitKind::Moment, kSi, 1.0},
    {"1 kN - m", UnitKind::Moment, kSi, 1.0},
    // pressures, moduli, unit weights
    {"1.2e6 psi", UnitKind::Modulus, kSi, 8273708.751802034},
    {"29000 ksi", UnitKind::Modulus, kEn, 2.9e7},
    {"200 MPa", UnitKind::Modulus, kSi, 200000.0},
    {"0.2 GPa", UnitKind::Modulus, kSi, 200000.0},
    {"100 N/mm2", UnitKind::Pressure, kSi, 100000.0},
    {"2 ksf", UnitKind::Pressure, kSi, 95.76051796067169},
    {"144 psf", UnitKind::Pressure, kEn, 1.0},
    {"144 lb/ft2", UnitKind::Pressure, kEn, 1.0},
    {"1 lb/in2", UnitKind::Pressure, kEn, 1.0},
    {"5000 Pa", UnitKind::Pressure, kSi, 5.0},
    {"20 kN/m2", UnitKind::Pressure, kSi, 20.0},
    {"120 pcf", UnitKind::UnitWeight, kEn, 120.0 / 1728.0},
    {"120 lb/ft3", UnitKind::UnitWeight, kEn, 120.0 / 1728.0},
    {"120 PCF", UnitKind::UnitWeight, kSi, 18.850495661549544},
    {"18 kN/m3", UnitKind::UnitWeight, kEn, 0.06631125369025165},
    {"18000 N/m\xC2\xB3", UnitKind::UnitWeight, kSi, 18.0},
    {"0.1 lb/in3", UnitKind::UnitWeight, kEn, 0.1},
    {"50 pci", UnitKind::SubgradeModulus, kSi, 13572.356876315673},
    // angles, slopes and curvature
    {"25 deg", UnitKind::Angle, kSi, 25.0},
    {"25 degrees", UnitKind::Angle, kEn, 25.0},
    {"0.5 rad", UnitKind::Angle, kEn, 28.64788975654116},
    {"1 deg", UnitKind::Slope, kSi, 0.017453292519943295},
    {"0.002 rad", UnitKind::Slope, kEn, 0.002},
    {"0.01 1/ft", UnitKind::Curvature, kEn, 0.01 / 12.0},
    {"1 1/in", UnitKind::Curvature, kSi, 39.37007874015748},
    {"3 1 / m", UnitKind::Curvature, kSi, 3.0},
};

TEST(UnitValues, ReadsValuesIntoTheFieldsUnit) {
  for (const Case& c : kCases) {
    // With this many rows, the trace names the text, the kind's description and the system, so a
    // failing row can be found.
    SCOPED_TRACE(std::string(c.text) + " into " + kind_description(c.kind) +
                 (c.si ? " SI" : " English"));
    // read_quantity both parses the text and converts it into the field's unit, so one call covers
    // a whole row.
    EXPECT_DOUBLE_EQ(read_quantity(c.text, c.kind, c.si), c.expected);
  }
}

TEST(UnitValues, KeepsTheNumberAndUnitAsWritten) {
  // Spaces around the number and inside the unit are allowed. The unit is kept with its spaces
  // removed, while the text is kept exactly as given.
  const Quantity q = parse_quantity(" -1.25e2  kN / m3 ");
  EXPECT_EQ(q.value, -125.0);
  EXPECT_EQ(q.unit, "kN/m3");
  EXPECT_EQ(q.text, " -1.25e2  kN / m3 ");
  // A bare number has an empty unit, which the reading test treats as the field's own unit.
  EXPECT_EQ(parse_quantity("42").unit, "");
}

// EXPECT_EQ here is an exact comparison. A value already in the field's unit must keep every bit,
// for example 0.1 + 0.2, which is not 0.3, so no scaling by a factor of one and back may touch it.
TEST(UnitValues, AValueInTheFieldsOwnUnitComesBackUnchanged) {
  const std::vector<double> values = {0.1 + 0.2, 9.144, -3.0, 1.0 / 3.0, 123456.789e-11};
  for (UnitKind kind : kAllKinds) {
    for (bool si : {kEn, kSi}) {
      const std::string unit = unit_text(kind, si);
      // Plain-number kinds have no unit text, so no quantity with a unit can be built for them.
      if (unit.empty()) continue;
      for (double v : values) {
        Quantity q{"", v, unit};
        EXPECT_EQ(to_field_unit(q, kind, si), v) << unit;
      }
    }
  }
}

// One row of the refusal test. says only needs to occur somewhere in the message, so a row pins
// down just part of it.
struct Bad {
  const char* text;  // value as written
  UnitKind kind;     // kind of the field
  const char* says;  // a part of the message
};

// Each row is read with the English system. Some rows test the kind mismatch, some the unit's
// spelling and its near misses in letter case, and some the number's form and range.
const std::vector<Bad> kBad = {
    {"120 pcf", UnitKind::Length, "\"120 pcf\" is a unit weight; this field is a length (in or m)"},
    {"25 deg", UnitKind::Depth, "is an angle; this field is a depth (ft or m)"},
    {"10 psi", UnitKind::UnitWeight, "is a pressure"},
    {"3 kN", UnitKind::Moment, "is a force"},
    {"5 kN-m2", UnitKind::Length, "measures nothing a field takes"},
    {"3 ft", UnitKind::Count, "\"3 ft\" has a unit; this field is a count"},
    {"2 m", UnitKind::Switch, "plain number without unit"},
    {"0 deg", UnitKind::None, "has a unit"},
    {"30 furlong", UnitKind::Length, "unknown unit \"furlong\" in \"30 furlong\""},
    {"30 furlong", UnitKind::Length, "the units taken are in, ft, m"},
    {"5 kn", UnitKind::Force, "(did you mean \"kN\"?)"},
    {"1 M", UnitKind::Length, "(did you mean \"m\"?)"},
    {"2 Kpa", UnitKind::Pressure, "(did you mean \"kPa\"?)"},
    {"abc", UnitKind::Length, "\"abc\" is not a number"},
    {"", UnitKind::Length, "is not a number"},
    {"- 5 ft", UnitKind::Length, "is not a number"},
    {"inf", UnitKind::Length, "is not a number"},
    {"nan", UnitKind::None, "is not a number"},
    {"1,200 lb", UnitKind::Force, "without thousands separators"},
    {"2,5 m", UnitKind::Length, "with a decimal point"},
    {"1e999 ft", UnitKind::Length, "out of range"},
    {"1e305 GPa", UnitKind::Pressure, "out of range"},
    {"5 kN//m", UnitKind::ForcePerLength,
     "unit \"kN//m\" of \"5 kN//m\": a unit name was expected at \"/m\""},
    {"5 kN/m/m", UnitKind::Pressure, "only one / is taken"},
    {"5 kN/", UnitKind::ForcePerLength, "a unit name was expected at its end"},
    {"5 /m", UnitKind::Curvature, "a unit name was expected at \"/m\""},
    {"5 in^", UnitKind::Length, "a power 1 to 4 must follow ^"},
    {"5 in5", UnitKind::Inertia, "powers 1 to 4 are taken"},
    {"5 in12", UnitKind::Inertia, "powers 1 to 4 are taken"},
    {"5 kN m", UnitKind::Moment, "join unit names with -, *"},
    {"5 ft ft", UnitKind::Area, "join unit names"},
    {"5 ft!", UnitKind::Length, "unexpected \"!\""},
    {"5 ft-", UnitKind::Length, "a unit name was expected at its end"},
    {"5 2 ft", UnitKind::Length, "a unit name was expected"},
};

// Success is a UnitError being thrown. A value that is returned is reported as "taken", and any
// other exception leaves the test and fails it.
TEST(UnitValues, RefusesWhatItCannotTakeAndSaysWhy) {
  for (const Bad& b : kBad) {
    SCOPED_TRACE(b.text);
    try {
      read_quantity(b.text, b.kind, kEn);
      ADD_FAILURE() << "taken";
    } catch (const UnitError& e) {
      // The whole message is printed when the expected part is missing, so the message can be
      // compared by eye.
      EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
    }
  }
}

TEST(UnitValues, DisplaysWithTheUnitOfTheSystem) {
  // The display uses the unit of the given system for the kind, which is ft for an English depth
  // and m for an SI depth.
  EXPECT_EQ(format_quantity(30.0, UnitKind::Depth, kEn), "30 ft");
  EXPECT_EQ(format_quantity(9.144, UnitKind::Depth, kSi), "9.144 m");
  // The number is printed with as many digits as it needs to be exact, not rounded to a fixed
  // count.
  EXPECT_EQ(format_quantity(0.1 + 0.2, UnitKind::Length, kEn), "0.30000000000000004 in");
  EXPECT_EQ(format_quantity(18.5, UnitKind::UnitWeight, kSi), "18.5 kN/m3");
  // Plain-number kinds are shown without a unit, whatever the system.
  EXPECT_EQ(format_quantity(12.0, UnitKind::Count, kSi), "12");
  EXPECT_EQ(format_quantity(-2.5, UnitKind::None, kEn), "-2.5");
}

// This test compares exactly: for every kind, system and value, including 1e-7, -2.5e-300 and
// 6.02e23, the shown text must read back to the same bits.
TEST(UnitValues, DisplayReadsBackToTheSameValue) {
  const std::vector<double> values = {0.0,       1.0,           -3.0,      9.144,     1.2e6,  1e-7,
                                      0.1 + 0.2, 123456789.123, 1.0 / 3.0, -2.5e-300, 6.02e23};
  for (UnitKind kind : kAllKinds) {
    for (bool si : {kEn, kSi}) {
      for (double v : values) {
        const std::string text = format_quantity(v, kind, si);
        EXPECT_EQ(read_quantity(text, kind, si), v) << text;
      }
    }
  }
}

TEST(UnitValues, FactorsBetweenTheSystems) {
  // factor is the number of SI field units in one English field unit. For example, a section
  // length goes from in to mm, giving 25.4, and inertia goes from in⁴ to mm⁴, giving 25.4⁴ =
  // 416231.4256.
  const struct {
    UnitKind kind;  // kind
    double factor;  // SI units in one English unit
  } factors[] = {
      {UnitKind::Length, 0.0254},
      {UnitKind::Depth, 0.3048},
      {UnitKind::SectionLength, 25.4},
      {UnitKind::SurchargeLength, 25.4},
      {UnitKind::Area, 0.00064516},
      {UnitKind::SectionArea, 645.16},
      {UnitKind::Inertia, 416231.4256},
      {UnitKind::Force, 0.0044482216152605},
      {UnitKind::ForcePerLength, 0.0044482216152605 / 0.0254},
      {UnitKind::Pressure, 6.894757293168361},
      {UnitKind::Modulus, 6.894757293168361},
      {UnitKind::UnitWeight, 271.44713752631344},
      {UnitKind::SubgradeModulus, 271.44713752631344},
      {UnitKind::Moment, 0.0001129848290276167},
      {UnitKind::Curvature, 39.37007874015748},
      {UnitKind::Angle, 1.0},
      {UnitKind::Slope, 1.0},
      {UnitKind::None, 1.0},
      {UnitKind::Count, 1.0},
      {UnitKind::Switch, 1.0},
      {UnitKind::Station, 1.0},
  };
  // This checks only the count, so a kind left out of the table makes the test fail, but a
  // repeated row with a missing one would not.
  EXPECT_EQ(std::size(factors), kAllKinds.size());
  for (const auto& f : factors) {
    SCOPED_TRACE(kind_description(f.kind));
    EXPECT_DOUBLE_EQ(si_per_english(f.kind), f.factor);
    // A conversion is checked in both directions, within the EXPECT_DOUBLE_EQ tolerance.
    EXPECT_DOUBLE_EQ(convert_system(2.0, f.kind, kEn, kSi), 2.0 * f.factor);
    EXPECT_DOUBLE_EQ(convert_system(2.0 * f.factor, f.kind, kSi, kEn), 2.0);
    // Converting within one system must give back the exact value, as in the unchanged-value test.
    EXPECT_EQ(convert_system(0.1 + 0.2, f.kind, kSi, kSi), 0.1 + 0.2);
    EXPECT_EQ(convert_system(0.1 + 0.2, f.kind, kEn, kEn), 0.1 + 0.2);
  }
}

TEST(UnitValues, ConversionAgreesWithReadingTheDisplayedValue) {
  // 20 ft of an English depth shown in SI and read back into English
  const double si = convert_system(20.0, UnitKind::Depth, kEn, kSi);
  // 20 ft × 0.3048 m/ft = 6.096 m.
  EXPECT_DOUBLE_EQ(si, 6.096);
  // The displayed SI text "6.096 m" is read into an English depth field and must give back 20 ft,
  // so display, reading and conversion agree.
  EXPECT_DOUBLE_EQ(read_quantity(format_quantity(si, UnitKind::Depth, kSi), UnitKind::Depth, kEn),
                   20.0);
}

TEST(UnitValues, DescribesWhatAKindTakes) {
  // These descriptions appear in the refusal messages after "this field is", as in the first row
  // of kBad.
  EXPECT_EQ(kind_description(UnitKind::Length), "a length (in or m)");
  EXPECT_EQ(kind_description(UnitKind::Angle), "an angle (deg)");
  EXPECT_EQ(kind_description(UnitKind::Count), "a count (a plain number without unit)");
}

TEST(UnitValues, ListsTheNamesItTakesByQuantity) {
  // The unit names are grouped by quantity, and the groups come in a fixed order.
  const std::vector<UnitGroup> groups = unit_names();
  std::vector<std::string> quantities;
  for (const UnitGroup& g : groups) {
    quantities.emplace_back(g.quantity);
    for (const std::string& n : g.names) {
      // parse_quantity does not check a name against a kind, so this only checks that each listed
      // name is a unit it can read.
      EXPECT_NO_THROW(parse_quantity("1 " + n)) << n;
    }
  }
  EXPECT_EQ(quantities,
            (std::vector<std::string>{"length", "force", "pressure", "unit weight", "angle"}));
}

}  // namespace
}  // namespace korven::model
