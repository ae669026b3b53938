// Moment-curvature tables: user-defined EI sets, generated tables, their
// report blocks and the replacement of a user-defined section's table.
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

// Runs the cross-section step alone on the given records, English units.
SectionRun run_sections(Store& store, const std::string& input, int nxsec, int neiset) {
  // English units give the LBS and RAD/IN labels the expected blocks contain; NXSEC and NEISET are
  // set before the step runs because they decide how many section records and user EI sets
  // read_sections reads.
  store.control.IUNIT = 1;
  store.control.NXSEC = nxsec;
  store.control.NEISET = neiset;
  store.control.labels = unit_labels(1);
  return testing::run_step(store, input, read_sections);
}

// Each string becomes one newline-terminated line, so an empty string is a blank line of the
// expected report.
std::string lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

// A nonlinear section of type knlt (records only; no bars or strands).
std::string nonlinear(int knlt, int keiset = 0) {
  // keiset goes in the fourth field of the next-to-last record. In these tests knlt 10 with keiset
  // 2 makes the section take user set 2, while knlt 2 keeps its generated levels.
  return "0 0 0 1\nPILE\n30 0 0 0 0 0 0 0 3600000\n" + std::to_string(knlt) +
         " 0 0 30 0 0 0 0 0 0 0\n0 4000 0 0 0 0 0 0 0 0\nNONE\n0 0 0 0 0 0 0 0 0 0 0\n"
         "0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0\n0 0 0 " +
         std::to_string(keiset) + " 0 0 0 0 0 0 0\n0 0 0 0 0 0\n";
}

const std::string kElastic =
    "0 0 0 0\nWALL\n24 0 0 0 0 0 0 0\n0 0 0 2000 0 0 0 0 29000000 0 0 0\n0 0 0 0 0 0 0 0 0\nX\n";

// Two user sets: set 1 of two points with thrust 100, set 2 of three points
// with thrust 250.
const std::string kUserSets =
    "0\n"
    "100\n0 2\n0 0\n1.0E6 1.0E-5\n"
    "250\n0 3\n0 0\n2.0E6 1.0E-5\n3.0E6 4.0E-5\n";

// A generated table of two levels: level 1 of three points, level 2 of two.
const std::string kTwoLevels =
    "0 2\n"
    "50 0\n0 3\n0 0\n5.0E5 2.0E-5\n7.5E5 6.0E-5\n"
    "80 5\n0 2\n0 0\n6.0E5 2.0E-5\n";

// Three sections: elastic, generated (knlt 2) and user-defined (knlt 10, set 2). The user sets
// follow, then one GEIHEAD per section: "0 0" for the elastic one and kTwoLevels for each
// nonlinear one, so section 3 reads a table that its user set then replaces. The EI column is
// moment over curvature: 1.0E6 / 1.0E-5 = 1.0E11 and 3.0E6 / 4.0E-5 = 7.5E10; the zero-curvature
// first point prints no EI.
TEST(EiTables, UserSetsAndGeneratedTablesAreEchoedAndTheUserSectionTakesItsSet) {
  auto store = std::make_unique<Store>();
  const std::string input =
      kElastic + nonlinear(2) + nonlinear(10, 2) + kUserSets + "0 0\n" + kTwoLevels + kTwoLevels;
  const auto out = run_sections(*store, input, 3, 2);
  ASSERT_FALSE(out.ended) << out.message;
  const std::string heading =
      lines({"", "        N            CURVATURE         MOMENT           EI   ",
             "                      RAD/IN          LBS-IN          LBS-IN**2"});
  const std::string user =
      lines({"", "     * USER DEFINED NONLINEAR EI *", "", "        SET          =      1", "",
             "        AXIAL THRUST =    100.0000   LBS"}) +
      heading +
      lines({"         1           0.00000           0.00000     ",
             "         2       1.00000E-05       1.00000E+06       1.00000E+11 ", "",
             "        SET          =      2", "", "        AXIAL THRUST =    250.0000   LBS"}) +
      heading +
      lines({"         1           0.00000           0.00000     ",
             "         2       1.00000E-05       2.00000E+06       2.00000E+11 ",
             "         3       4.00000E-05       3.00000E+06       7.50000E+10 ", " "});
  const std::string generated =
      lines({"", "     * INTERNALLY GENERATED NONLINEAR EI *", "", "        SET          =      2",
             "", "        AXIAL THRUST =     50.0000   LBS"}) +
      heading +
      lines({"         1           0.00000           0.00000     ",
             "         2       2.00000E-05       5.00000E+05       2.50000E+10 ",
             "         3       6.00000E-05       7.50000E+05       1.25000E+10 ", " "});
  // Starting one character before the heading includes its preceding blank line. Comparing up to
  // the end of the report proves that only the generated block, level 1 with thrust 50, follows
  // the user sets.
  const size_t at = out.report.find("     * USER DEFINED");
  ASSERT_NE(at, std::string::npos) << out.report;
  EXPECT_EQ(out.report.substr(at - 1), user + generated);

  const SectionTables& xs = store->sections;
  // Section 2 keeps its generated level 1.
  EXPECT_EQ(xs.MCPTS[1], 3);
  EXPECT_EQ(xs.MCMOM[1][2], 7.5E5);
  EXPECT_EQ(xs.MCPHI[1][2], 6.0E-5);
  EXPECT_EQ(xs.NLEV[1], 2);
  EXPECT_EQ(xs.THRUST1[1][1], 80.0);
  EXPECT_EQ(xs.UPPERMOM[1][1], 6.0E5);
  // Section 3 now has user set 2 as its only level.
  EXPECT_EQ(xs.NLEV[2], 1);
  EXPECT_EQ(xs.THRUST1[2][0], 250.0);
  EXPECT_EQ(xs.THRUST2[2][0], 0.0);
  EXPECT_EQ(xs.MCPTS[2], 3);
  EXPECT_EQ(xs.MCMOM[2][1], 2.0E6);
  EXPECT_EQ(xs.MCPHI[2][2], 4.0E-5);
}

TEST(EiTables, WithoutUserSetsNoHeadIsReadAndNoBlankLineWritten) {
  auto store = std::make_unique<Store>();
  const auto out = run_sections(*store, kElastic + "0 0\n", 1, 0);
  ASSERT_FALSE(out.ended) << out.message;
  EXPECT_EQ(out.report.find("NONLINEAR EI"), std::string::npos);
  // With no user sets and no EI tables, the report ends on the elastic properties row.
  EXPECT_EQ(out.report.substr(out.report.size() - 9), "2000.00 \n");
}

TEST(EiTables, UserSetsWithoutUserDefinedSectionsGiveOnlyTheBlankLine) {
  auto store = std::make_unique<Store>();
  const auto out = run_sections(*store, kElastic + kUserSets + "0 0\n", 1, 2);
  ASSERT_FALSE(out.ended) << out.message;
  EXPECT_EQ(out.report.find("NONLINEAR EI"), std::string::npos);
  // The two sets are still read (set 2 stores 3 points) and one line holding a single space is
  // written, although no section uses them.
  EXPECT_EQ(out.report.substr(out.report.size() - 11), "2000.00 \n \n");
  EXPECT_EQ(store->sections.UNEIPT[1], 3);
}

TEST(EiTables, UserSectionNamingNoSetEndsTheRun) {
  for (int keiset : {0, 3}) {
    auto store = std::make_unique<Store>();
    // Both 0 and 3 fall outside the sets 1..2, so the same InputError names the offending number.
    const auto out = run_sections(*store, nonlinear(10, keiset) + kUserSets + "0 0\n", 1, 2);
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.kind, RunEnd::Kind::InputError);
    EXPECT_EQ(out.message, "cross section 1 uses user EI set " + std::to_string(keiset) +
                               ", but the problem has 2 user EI sets");
  }
}

TEST(EiTables, CountsAboveTheTableSizesAreTooMuchData) {
  struct Case {
    const char* name;
    std::string input;
    int neiset;
  };
  // Each case puts one count just past its limit (21 sets, 101 points, 101 levels, 201 points);
  // TheLargestTablesFit shows that 200 points still fit.
  const Case cases[] = {
      {"21 user sets", kElastic, 21},
      {"101 points in a user set", kElastic + "0\n1\n0 101\n", 1},
      {"101 levels", kElastic + "0 101\n", 0},
      {"201 points in a level", kElastic + "0 1\n0 0\n0 201\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = std::make_unique<Store>();
    const auto out = run_sections(*store, c.input, 1, c.neiset);
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.kind, RunEnd::Kind::ErrorStop);
    EXPECT_EQ(out.message, kTooMuchData);
  }
}

// A table left by an earlier problem does not show through a section that
// now has no levels.
TEST(EiTables, ASectionWithoutLevelsHasNoTable) {
  auto store = std::make_unique<Store>();
  // The second run reuses the store, so MCPTS going from 3 to 0 shows that reading "0 0" clears
  // the earlier table.
  ASSERT_FALSE(run_sections(*store, nonlinear(2) + kTwoLevels, 1, 0).ended);
  EXPECT_EQ(store->sections.MCPTS[0], 3);
  const auto out = run_sections(*store, nonlinear(2) + "0 0\n", 1, 0);
  ASSERT_FALSE(out.ended) << out.message;
  EXPECT_EQ(store->sections.MCPTS[0], 0);
}

TEST(EiTables, TheLargestTablesFit) {
  // One level of 200 points with moments p*10 and curvatures p*1E-6, so the last moment, at index
  // 199, is 200*10 = 2000.
  std::string input = kElastic + "0 1\n0 0\n0 200\n";
  for (int p = 1; p <= 200; ++p)
    input += std::to_string(p * 10) + " " + std::to_string(p) + "E-6\n";
  auto store = std::make_unique<Store>();
  const auto out = run_sections(*store, input, 1, 0);
  ASSERT_FALSE(out.ended) << out.message;
  EXPECT_EQ(store->sections.MCPTS[0], 200);
  EXPECT_EQ(store->sections.MCMOM[0][199], 2000.0);
}

}  // namespace
}  // namespace korven
