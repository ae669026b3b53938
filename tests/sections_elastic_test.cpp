// Elastic cross sections: reading, the CROSS SECTIONS lines of each shape,
// the properties table, the stiffness table and the analysis diameter.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/run_end.h"
#include "engine/store.h"
#include "gtest/gtest.h"
#include "run_case.h"
#include "sections/sections.h"

namespace korven {
namespace {

using SectionRun = testing::StepRun;

// Runs the cross-section step alone on the given records.
SectionRun run_sections(Store& store, const std::string& input, int iunit, int nxsec) {
  // unit_labels gives the unit strings of the echo, MM and KN/ M**2 in SI, IN and LBS/IN**2 in
  // English, so it must match iunit.
  store.control.IUNIT = iunit;
  store.control.NXSEC = nxsec;
  store.control.labels = unit_labels(iunit);
  return testing::run_step(store, input, read_sections);
}

std::string lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

// An elastic section: XSHEAD, XSNAME, the top records (and the bottom
// records when bottom is not empty), XSCAT, XSCATNAME, then its GEIHEAD.
std::string elastic(int kshape, const std::string& name, const std::string& top1,
                    const std::string& top2, const std::string& xscat = "0 0 0 0 0 0 0 0 0",
                    const std::string& catname = "", const std::string& bottom = "") {
  // Records in order: XSHEAD with kshape in its third field, XSNAME, the two top records, the
  // bottom records (already newline-terminated, so an empty bottom adds nothing), XSCAT and
  // XSCATNAME. Callers append the GEIHEAD, such as kNoTable.
  return "0 0 " + std::to_string(kshape) + " 0\n" + name + "\n" + top1 + "\n" + top2 + "\n" +
         bottom + xscat + "\n" + catname + "\n";
}

const std::string kNoTable = "0 0\n";  // GEIHEAD of a section without levels

// Pads to the 32 columns of the echoed name; names passed here stay within 32 characters.
std::string name32(const std::string& name) { return name + std::string(32 - name.size(), ' '); }

// In SI the echo shows 600.000 MM and 2.00000E+08 KN/ M**2, and the properties row prints the
// inertia as read, 2.50000E+09. The stored ITOP is that value divided by the factor asserted
// below. Without EI tables the report ends on that row.
TEST(ElasticSections, GeneralSectionInSiDividesTheInertiaAndPrintsBothBlocks) {
  auto store = std::make_unique<Store>();
  const auto out = run_sections(
      *store,
      elastic(0, "GENERAL WALL", "600 0 0 0 0 0 0 0", "0 0 0 2.5E9 0 0 0 0 2.0E8 0 0 0") + kNoTable,
      2, 1);
  ASSERT_FALSE(out.ended) << out.message;
  EXPECT_EQ(
      out.report,
      lines({"", "     * CROSS SECTIONS *", "", "      CROSS SECTION       :     1",
             "      SECTION NAME        : " + name32("GENERAL WALL"),
             "      TYPE                :  ELASTIC",
             "      CROSS SECTION TYPE  : GENERAL SECTION  ",
             "      EQUIVALENT DIAMETER :       600.000 MM",
             "      YOUNG MODULUS       :   2.00000E+08  KN/ M**2", "", "",
             "     * CROSS SECTIONS PROPERTIES *", "", "              ELASTIC SECTIONS         ",
             "", "       SECT           DIAM,MM       I,MM**4",
             "         1" + std::string(13, ' ') + "600.000   2.50000E+09 "}));
  const SectionTables& xs = store->sections;
  // Without taper, the bottom inertia and modulus equal the top ones, and DSEC is the first top
  // field, 600.
  EXPECT_EQ(xs.ITOP[0], 2.5E9 / 999999995904.0);
  EXPECT_EQ(xs.IBOT[0], xs.ITOP[0]);
  EXPECT_EQ(xs.ETOP[0], 2.0E8);
  EXPECT_EQ(xs.EBOT[0], 2.0E8);
  EXPECT_EQ(xs.KNONL[0], 0);
  EXPECT_EQ(xs.DSEC[0], 600.0);
}

TEST(ElasticSections, NucorSheetPileWithFlangeAndEnglishUnits) {
  auto store = std::make_unique<Store>();
  const auto out =
      run_sections(*store,
                   elastic(6, "SHEET PILE", "14 0 24 12 0 0 0.5 0.4",
                           "0 0 0 500 0 0 0 0 29000000 0 0 0", "0 0 0 0 0 0 1 0 0", "NZ 26") +
                       kNoTable,
                   1, 1);
  ASSERT_FALSE(out.ended) << out.message;
  const std::string expected =
      lines({"      TYPE                :  ELASTIC",
             "      CROSS SECTION TYPE  : SHEET PILING     ", "      SOURCE              : NUCOR",
             "      TYPE                : NZ", "      SECTION NAME        : " + name32("NZ 26"),
             "      WIDTH               :       24.0000 IN",
             "      DEPTH               :       12.0000 IN",
             "      WEB THICKNESS       :       0.40000 IN",
             "      FLANGE THICKNESS    :       0.50000 IN",
             "      YOUNG MODULUS       :   2.90000E+07 LBS/IN**2"});
  EXPECT_NE(out.report.find(expected), std::string::npos) << out.report;
  EXPECT_EQ(store->sections.DSEC[0], 24.0);  // the width
  EXPECT_EQ(store->sections.ITOP[0], 500.0);
}

// Which sheet piles print their flange thickness, and their type line.
TEST(ElasticSections, SheetPileSourceTypeAndFlangeLines) {
  // Source and type are the seventh and eighth XSCAT fields, and type_line lists the expected text
  // after the label.
  struct Case {
    int source, type;
    const char* type_line;  // null: no type line
    bool flange;
  };
  const Case cases[] = {{0, 2, nullptr, false}, {1, 3, "SCZ/SKZ", false}, {1, 6, "U_PILES", true},
                        {1, 9, nullptr, true},  {2, 0, "FLAT", false},    {2, 3, " U", true},
                        {3, 1, " Z", false}};
  for (const Case& c : cases) {
    auto store = std::make_unique<Store>();
    const std::string xscat =
        "0 0 0 0 0 0 " + std::to_string(c.source) + " " + std::to_string(c.type) + " 0";
    const auto out = run_sections(
        *store,
        elastic(6, "SP", "14 0 24 12 0 0 0.5 0.4", "0 0 0 500 0 0 0 0 1 0 0 0", xscat, "X") +
            kNoTable,
        1, 1);
    SCOPED_TRACE(std::to_string(c.source) + "/" + std::to_string(c.type));
    // The search starts at SOURCE because an earlier TYPE line (ELASTIC) always precedes it; when
    // SOURCE is missing, find from npos yields npos and counts as no type line.
    const bool has_type = out.report.find("      TYPE                : ",
                                          out.report.find("SOURCE")) != std::string::npos;
    EXPECT_EQ(has_type, c.type_line != nullptr);
    if (c.type_line != nullptr) {
      // The leading space in " U" and " Z" is part of the printed text, and the trailing newline
      // keeps the match from being a prefix of a longer type.
      EXPECT_NE(out.report.find(std::string("      TYPE                : ") + c.type_line + "\n"),
                std::string::npos);
    }
    EXPECT_EQ(out.report.find("FLANGE THICKNESS") != std::string::npos, c.flange);
  }
}

// With a nonzero XSCAT under kshape 5 the echo is a pipe: external 12.75 and internal 12.0 from
// the top record, thickness 0.375 from the third XSCAT field, and DSEC is the external diameter.
TEST(ElasticSections, AiscPipeWithExternalDiameter) {
  auto store = std::make_unique<Store>();
  const auto out = run_sections(
      *store,
      elastic(5, "PIPE PILE", "12.75 12.0 0 0 0 0 0 0", "0 0 0 279 0 0 0 0 29000000 0 0 0",
              "12 0 0.375 1 0 0 0 0 0", "PIPE12STD") +
          kNoTable,
      1, 1);
  const std::string expected = lines({"      CROSS SECTION TYPE  : AISC SECTION (PIPE)",
                                      "      AISC SECTION NAME   : " + name32("PIPE12STD"),
                                      "      EXTERNAL DIAMETER   :       12.7500 IN",
                                      "      INTERNAL DIAMETER   :       12.0000 IN",
                                      "      THICKNESS           :       0.37500 IN",
                                      "      YOUNG MODULUS       :   2.90000E+07 LBS/IN**2"});
  EXPECT_NE(out.report.find(expected), std::string::npos) << out.report;
  EXPECT_EQ(store->sections.DSEC[0], 12.75);
}

// The same kshape 5 with an all-zero XSCAT echoes as a W shape: equivalent diameter 14 from the
// first field, width 14.5 and depth 14, then flange 0.71 before web 0.44.
TEST(ElasticSections, AiscRolledSectionWithEquivalentDiameter) {
  auto store = std::make_unique<Store>();
  const auto out =
      run_sections(*store,
                   elastic(5, "SOLDIER", "14 0 14.5 14 0 0 0.71 0.44",
                           "0 0 0 999 0 0 0 0 29000000 0 0 0", "0 0 0 0 0 0 0 0 0", "W14X90") +
                       kNoTable,
                   1, 1);
  const std::string expected = lines({"      CROSS SECTION TYPE  : AISC SECTION (W) ",
                                      "      AISC SECTION NAME   : " + name32("W14X90"),
                                      "      EQUIVALENT DIAMETER :       14.0000 IN",
                                      "      EXTERNAL WIDTH      :       14.5000 IN",
                                      "      EXTERNAL DEPTH      :       14.0000 IN",
                                      "      FLANGE THICKNESS    :       0.71000 IN",
                                      "      WEB THICKNESS       :       0.44000 IN"});
  EXPECT_NE(out.report.find(expected), std::string::npos) << out.report;
}

// KTAPER, the last field of the second top record, is 1, so two bottom records follow; the second
// has eleven fields, one fewer than the top record. The echo and the properties table then show
// top and bottom side by side, with DSEC from the top, 24.
TEST(ElasticSections, TaperedSectionReadsItsBottomAndPrintsTwoColumns) {
  auto store = std::make_unique<Store>();
  const auto out = run_sections(
      *store,
      elastic(1, "TAPERED PIPE", "24 22 0 0 0 0 0 0", "0 0 0 2000 0 0 0 0 29000000 0 0 1",
              "0 0 0 0 0 0 0 0 0", "", "18 16 0 0 0 0 0 0\n0 0 0 800 0 0 0 0 30000000 0 0\n") +
          kNoTable,
      1, 1);
  ASSERT_FALSE(out.ended) << out.message;
  const std::string echo = lines({
      "      TYPE                :  ELASTIC",
      "      CROSS SECTION TYPE  : CIRCULAR PIPE    ",
      "      TAPERED SECTION                TOP                  BOTTOM",
      "      EXTERNAL DIAMETER   :       24.0000 IN             18.0000 IN",
      "      INTERNAL DIAMETER   :       22.0000 IN             16.0000 IN",
      "      YOUNG MODULUS       :   2.90000E+07 LBS/IN**2  3.00000E+07 LBS/IN**2",
  });
  EXPECT_NE(out.report.find(echo), std::string::npos) << out.report;
  const std::string rows = lines({"         1  TOP        24.0000       2000.00 ",
                                  "            BOT        18.0000       800.000 "});
  EXPECT_NE(out.report.find(rows), std::string::npos) << out.report;
  const SectionTables& xs = store->sections;
  EXPECT_EQ(xs.ITOP[0], 2000.0);
  EXPECT_EQ(xs.IBOT[0], 800.0);
  EXPECT_EQ(xs.ETOP[0], 29000000.0);
  EXPECT_EQ(xs.EBOT[0], 30000000.0);
  EXPECT_EQ(xs.DSEC[0], 24.0);
}

// KTAPER 2 under kshape 5 echoes as an H SECTION in two columns with no AISC lines, unlike the
// untapered W case.
TEST(ElasticSections, TaperedRolledShapeIsEchoedAsAnHSection) {
  auto store = std::make_unique<Store>();
  const auto out = run_sections(
      *store,
      elastic(5, "TAPERED W", "14 0 14.5 14 0 0 0.71 0.44", "0 0 0 999 0 0 0 0 29000000 0 0 2",
              "0 0 0 0 0 0 0 0 0", "", "12 0 12 12 0 0 0.6 0.4\n0 0 0 700 0 0 0 0 29000000 0 0\n") +
          kNoTable,
      1, 1);
  EXPECT_NE(
      out.report.find("      CROSS SECTION TYPE  : H SECTION        \n"
                      "      TAPERED SECTION                TOP                  BOTTOM\n"
                      "      EQUIVALENT DIAMETER :       14.0000 IN             12.0000 IN\n"
                      "      EXTERNAL WIDTH      :       14.5000 IN             12.0000 IN\n"),
      std::string::npos)
      << out.report;
  EXPECT_NE(
      out.report.find("      WEB THICKNESS       :       0.44000 IN             0.40000 IN\n"),
      std::string::npos);
  EXPECT_EQ(out.report.find("AISC"), std::string::npos);
}

// A negative KTAPER is a uniform section: no bottom records, one column, and
// a plain properties row.
TEST(ElasticSections, NegativeTaperIsUniformEverywhere) {
  auto store = std::make_unique<Store>();
  const auto out = run_sections(
      *store,
      elastic(0, "UNIFORM", "24 0 0 0 0 0 0 0", "0 0 0 2000 0 0 0 0 29000000 0 0 -1") + kNoTable, 1,
      1);
  ASSERT_FALSE(out.ended) << out.message;
  EXPECT_EQ(out.report.find("TAPERED"), std::string::npos);
  EXPECT_NE(out.report.find("      EQUIVALENT DIAMETER :       24.0000 IN\n"), std::string::npos);
  EXPECT_NE(out.report.find("         1             24.0000       2000.00 \n"), std::string::npos)
      << out.report;
  EXPECT_EQ(out.report.find("BOT"), std::string::npos);
  // The uniform section copies its top values to the bottom, so IBOT is 2000 and BOT equals TOP.
  EXPECT_EQ(store->sections.IBOT[0], 2000.0);
  EXPECT_EQ(store->sections.BOT[0], store->sections.TOP[0]);
}

// The analysis diameter and type line of each shape.
TEST(ElasticSections, AnalysisDiameterAndTypeLineByShape) {
  struct Case {
    int kshape;
    double dsec;
    const char* type_text;  // null: no type line
  };
  // All shapes read the same top record "10 8 20 30 4 5 1 2". Shapes 0 to 5 take the first field,
  // 10, as DSEC, sheet piling takes the third, 20, and kshape 7 gets 0 and prints no type line.
  // The type texts are padded to the printed width.
  const Case cases[] = {{0, 10, " GENERAL SECTION  "}, {1, 10, " CIRCULAR PIPE    "},
                        {2, 10, " RECTANGULAR PIPE "}, {3, 10, " I SECTION        "},
                        {4, 10, " H SECTION        "}, {5, 10, " AISC SECTION (W) "},
                        {6, 20, " SHEET PILING     "}, {7, 0, nullptr}};
  for (const Case& c : cases) {
    auto store = std::make_unique<Store>();
    const auto out = run_sections(
        *store, elastic(c.kshape, "S", "10 8 20 30 4 5 1 2", "0 0 0 50 0 0 0 0 3 0 0 0") + kNoTable,
        1, 1);
    SCOPED_TRACE(c.kshape);
    ASSERT_FALSE(out.ended) << out.message;
    EXPECT_EQ(store->sections.DSEC[0], c.dsec);
    if (c.type_text != nullptr) {
      EXPECT_NE(out.report.find(std::string("      CROSS SECTION TYPE  :") + c.type_text + "\n"),
                std::string::npos)
          << out.report;
    } else {
      EXPECT_EQ(out.report.find("CROSS SECTION TYPE"), std::string::npos);
      EXPECT_NE(out.report.find("      TYPE                :  ELASTIC\n"
                                "      YOUNG MODULUS       : "),
                std::string::npos);
    }
  }
}

TEST(ElasticSections, NoCrossSectionsLeavesTheHeadingsAndReadsNothing) {
  auto store = std::make_unique<Store>();
  // With no sections, only the two headings and their blank lines are written and no input is
  // consumed.
  const auto out = run_sections(*store, "", 1, 0);
  ASSERT_FALSE(out.ended) << out.message;
  EXPECT_EQ(out.report,
            lines({"", "     * CROSS SECTIONS *", "", "", "     * CROSS SECTIONS PROPERTIES *"}));
}

TEST(ElasticSections, MoreThanAHundredSectionsIsTooMuchData) {
  auto store = std::make_unique<Store>();
  // 101 sections exceed the limit before anything is read or written, so the report stays empty.
  const auto out = run_sections(*store, "", 1, 101);
  ASSERT_TRUE(out.ended);
  EXPECT_EQ(out.kind, RunEnd::Kind::ErrorStop);
  EXPECT_EQ(out.message, kTooMuchData);
  EXPECT_EQ(out.report, "");
}

// Every wall section must name a cross section of the problem.
TEST(ElasticSections, WallSectionNamingNoCrossSectionEndsTheRun) {
  // One cross section. Wall section 2 names 0 or 2, both outside 1..1, and the message is matched
  // by its prefix; the last run, with only the valid wall section, completes.
  const std::string one =
      elastic(0, "S", "10 0 0 0 0 0 0 0", "0 0 0 50 0 0 0 0 3 0 0 0") + kNoTable;
  for (int isect : {0, 2}) {
    auto store = std::make_unique<Store>();
    store->control.NWSEC = 2;
    store->control.ISECT[0] = 1;
    store->control.ISECT[1] = isect;
    const auto out = run_sections(*store, one, 1, 1);
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.kind, RunEnd::Kind::InputError);
    EXPECT_NE(out.message.find("wall section 2 uses cross section " + std::to_string(isect)),
              std::string::npos)
        << out.message;
  }
  auto store = std::make_unique<Store>();
  store->control.NWSEC = 1;
  store->control.ISECT[0] = 1;
  EXPECT_FALSE(run_sections(*store, one, 1, 1).ended);
}

}  // namespace
}  // namespace korven
