// Nonlinear cross sections: their records, their echo type by type, the
// analysis diameter and the limits of their lists.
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
SectionRun run_sections(Store& store, const std::string& input, int nxsec) {
  // The unit code and its labels are set together so the echo reads IN and LBS/IN**2; NXSEC is the
  // count of sections read, so the input must hold that many section blocks, as the three-section
  // test shows with 3.
  store.control.IUNIT = 1;
  store.control.NXSEC = nxsec;
  store.control.labels = unit_labels(1);
  return testing::run_step(store, input, read_sections);
}

// Each string gets a trailing newline, the last one included, so {"a", "b"} gives "a\nb\n" and an
// empty vector gives an empty string; this matches the newline that echo_of keeps at its end.
std::string lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

// The records of one nonlinear section, each a line, with its GEIHEAD.
struct Nonlinear {
  // DEQ 30 echoes as EQUIVALENT DIAMETER 30.0000 and YMOD 3600000 as EQ. YOUNG MODULUS
  // 3.60000E+06; DEQ is also the analysis diameter of the types that take it.
  std::string props = "30 0 0 0 0 0 0 0 3600000";  // DEQ ... YMOD
  // KNLT NBEXT NHEXT NDEXT NDVOID NCHAMF NTWEB NTFL NDCAS NTCAS NDSTL
  std::string geom = "2 0 0 30 0 0 0 0 0 0 0";
  // NTSTL FC ESCAS FYCAS ESSTL FYSTL KEMB KIH KAISCN -
  std::string mat = "0 4000 0 0 0 0 0 0 0 0";
  // Read as a line of its own after the material record, and echoed as AISC SECTION NAME only by
  // the AISC branches.
  std::string steel_name = "W14X90";
  // - KRLAY - - NREBAR AREB DREB COVER ESREB FYREB KCONF
  std::string rebar = "0 0 0 0 0 0 0 0 0 0 0";
  // KTRT - - NTREB NLEGY NLEGZ ATR DTR STR FYTR
  std::string trans = "0 0 0 0 0 0 0 0 0 0";
  // One line per bar; their count must equal NREBAR in the rebar record, or the records after them
  // would be read out of place.
  std::vector<std::string> bars;
  // - - KSLAY - NSTRAND DSTR ASTR COVERS FUSTR PSTR - -
  std::string strand = "0 0 0 0 0 0 0 0 0 0 0 0";
  // One line per strand, as many as NSTRAND in the strand record.
  std::vector<std::string> strands;
  std::string auxa = "0 0 0 0 0";  // NAUXA - - - -
  // One value line per entry, as many as NAUXA.
  std::vector<std::string> auxa_values;
  std::string opt = "0 0 0 0 0 0 0 0 0 0 0";  // - - - KEISET KDEQ - - - ESH ESU FUFY
  std::string hard = "0 0 0 0 0 0";           // KSH - NAUXB KAUXB - -
  // One value line per entry, written after the hardening record.
  std::vector<std::string> auxb_values;

  // The records follow in a fixed order, and each list comes right after the record that holds its
  // count, so a test changes a count and its list together.
  std::string text() const {
    // The fourth value of the first line marks the section nonlinear: the test that writes -2
    // there still gets KNONL 1. The second line is the section's title.
    std::string s = "0 0 0 1\nNONLINEAR SHAFT\n" + props + "\n" + geom + "\n" + mat + "\n" +
                    steel_name + "\n" + rebar + "\n" + trans + "\n";
    for (const auto& b : bars) s += b + "\n";
    s += strand + "\n";
    for (const auto& b : strands) s += b + "\n";
    s += auxa + "\n";
    for (const auto& v : auxa_values) s += v + "\n";
    // The options and hardening records are written even when all zero, so that every section has
    // the same number of fixed records.
    s += opt + "\n" + hard + "\n";
    for (const auto& v : auxb_values) s += v + "\n";
    return s;
  }
};

// Appended after the section records; the three-section test appends one per section.
const std::string kNoTable = "0 0\n";

// The lines of the section echo after its SECTION NAME line, up to the
// properties block.
std::string echo_of(const std::string& report) {
  // Only the first occurrence is found, so with several sections in one report this returns the
  // first section's echo.
  const size_t from = report.find("      TYPE                :  NONLINEAR");
  // The three newlines end the last echo line and then leave two blank lines before the properties
  // heading.
  const size_t to = report.find("\n\n\n     * CROSS SECTIONS PROPERTIES *");
  // With either marker missing, the whole report is returned, so a failing comparison prints
  // everything there is to see.
  if (from == std::string::npos || to == std::string::npos) return report;
  // The length to + 1 - from keeps the newline at position to, so the result ends the way lines()
  // output does.
  return report.substr(from, to + 1 - from);
}

// Type 2 with two bars, KCONF 1, hoop transverse steel and KSH 1: each of these turns on its own
// block of echo lines.
TEST(NonlinearSections, RoundShaftWithBarsAndHoopConfinement) {
  Nonlinear s;
  // NREBAR 2, AREB 0.79, DREB 1.0, COVER 3.0, ESREB, FYREB, then KCONF 1 gives CONFINED SECTION;
  // KRLAY 0 is echoed as CIRCULAR.
  s.rebar = "0 0 0 0 2 0.79 1.0 3.0 29000000 60000 1";
  // The third and fourth values are the coordinates echoed on the REBAR lines: 12.0 and 0.0, then
  // -12.0 and 0.0.
  s.bars = {"1 1.0 12.0 0.0 0", "2 1.0 -12.0 0.0 0"};
  // KTRT 1 is echoed as HOOP; NTREB 10, ATR 0.2, DTR 0.5, STR 6.0 and FYTR follow in that order.
  s.trans = "1 0 0 10 0 0 0.2 0.5 6.0 60000";
  // The last three values are ESH 0.015, ESU 0.12 and FUFY 1.5.
  s.opt = "0 0 0 0 0 0 0 0 0.015 0.12 1.5";
  // KSH 1 prints USE STRAIN HARDENING MODEL and the three values set in opt.
  s.hard = "1 0 0 0 0 0";
  auto store = std::make_unique<Store>();
  const auto out = run_sections(*store, s.text() + kNoTable, 1);
  ASSERT_FALSE(out.ended) << out.message;
  EXPECT_EQ(echo_of(out.report),
            lines({"      TYPE                :  NONLINEAR",
                   "      CROSS SECTION TYPE  : ROUND CONCRETE SHAFT       ",
                   "      EXTERNAL DIAMETER   :       30.0000 IN",
                   "      CONCRETE FC         :       4000.00 LBS/IN**2",
                   "      NUMBER REBARS       :             2 ",
                   "      DIAMETER REINF.     :       1.00000 IN",
                   "      AREA REINFORCEMENT  :       0.79000 IN**2",
                   "      ES REINFORCEMENT    :   2.90000E+07 LBS/IN**2",
                   "      FY REINFORCEMENT    :       60000.0 LBS/IN**2",
                   "      REINF. LAYOUT       :       CIRCULAR    ",
                   "      COVER               :       3.00000 IN",
                   "      REINF. COORDS       :         IN              IN ",
                   "      - REBAR    1        :       12.0000         0.00000 ",
                   "      - REBAR    2        :      -12.0000         0.00000 ",
                   "      EQ. YOUNG MODULUS   :   3.60000E+06 LBS/IN**2",
                   "      CONFINED SECTION       ",
                   "      TRANSV. REINF. TYPE :       HOOP        ",
                   "      NUMBER TR. REBARS   :            10 ",
                   "      DIAMETER TR. REINF. :       0.50000 IN",
                   "      AREA TRANSV. REINF. :       0.20000 IN**2",
                   "      SPACING TR. REINF.  :       6.00000 IN",
                   "      FY TRANSV. REINF.   :       60000.0 LBS/IN**2",
                   "      USE STRAIN HARDENING MODEL ",
                   "      ESH                 :     0.0150000 ",
                   "      ESU                 :       0.12000 ",
                   "      FU/FY               :       1.50000 "}));
  // The section's code of 1 sets KNONL, and for type 2 the analysis diameter is NDEXT, 30.
  EXPECT_EQ(store->sections.KNONL[0], 1);
  EXPECT_EQ(store->sections.DSEC[0], 30.0);
  // The summary table lists each nonlinear section number with its analysis diameter in the unit
  // label.
  EXPECT_NE(out.report.find(
                lines({"              NONLINEAR SECTIONS       ", "",
                       "       SECT           DIAM,IN     ", "         1             30.0000 "})),
            std::string::npos)
      << out.report;
}

// Type 1 takes NBEXT 18 and NHEXT 24 as width and depth, and prints DEQ 20 as its equivalent
// diameter.
TEST(NonlinearSections, RectangularPileWithManualBarsHasLegsAndNoDiameterLines) {
  Nonlinear s;
  s.geom = "1 18 24 0 0 0 0 0 0 0 0";
  s.props = "20 0 0 0 0 0 0 0 3600000";
  // KRLAY 2 selects MANUAL, which prints a table of diameter, area and coordinates and omits the
  // diameter, area and cover lines.
  s.rebar = "0 2 0 0 2 0.79 1.0 3.0 29000000 60000 1";
  // Each manual bar line holds index, diameter, area, y and z, in the order the table prints them.
  s.bars = {"1 1.0 0.79 6 9", "2 1.0 0.79 -6 -9"};
  // KTRT 0 prints no type line, but it still shows NTREB 4 and the legs, NLEGY 2 and NLEGZ 3.
  s.trans = "0 0 0 4 2 3 0.2 0.5 6.0 60000";
  // The lambda is called at once, so the store lives only as long as it takes to get the report.
  const std::string echo = echo_of([&] {
    auto store = std::make_unique<Store>();
    return run_sections(*store, s.text() + kNoTable, 1).report;
  }());
  EXPECT_NE(echo.find(lines({"      CROSS SECTION TYPE  : RECTANGULAR CONCRETE PILE  ",
                             "      EQUIVALENT DIAMETER :       20.0000 IN",
                             "      EXTERNAL WIDTH      :       18.0000 IN",
                             "      EXTERNAL DEPTH      :       24.0000 IN"})),
            std::string::npos)
      << echo;
  EXPECT_NE(echo.find(lines(
                {"      NUMBER REBARS       :             2 ",
                 "      ES REINFORCEMENT    :   2.90000E+07 LBS/IN**2",
                 "      FY REINFORCEMENT    :       60000.0 LBS/IN**2",
                 "      REINF. LAYOUT       :       MANUAL      ",
                 "       REBAR        DIAM IN      AREA IN**2", "      COORDYIN      COORDZIN ",
                 "         1         1.00000         0.79000         6.00000         9.00000 ",
                 "         2         1.00000         0.79000        -6.00000        -9.00000 ",
                 "      EQ. YOUNG MODULUS   :   3.60000E+06 LBS/IN**2",
                 "      CONFINED SECTION       ", "      NUMBER TR. REBARS   :             4 ",
                 "      NUMBER LEGS Y       :             2 ",
                 "      NUMBER LEGS Z       :             3 "})),
            std::string::npos)
      << echo;
  // The type line belongs to KTRT 1 alone, and the hardening block to KSH 1; both are left at zero
  // here.
  EXPECT_EQ(echo.find("TRANSV. REINF. TYPE"), std::string::npos);
  EXPECT_EQ(echo.find("STRAIN HARDENING"), std::string::npos);
}

// Type 4 prints the diameter, the void, the strands and the prestress, and no bar lines.
TEST(NonlinearSections, PrestressedPileWithManualStrandsListsEveryStrand) {
  Nonlinear s;
  s.geom = "4 0 0 24 10 0 0 0 0 0 0";
  s.rebar = "0 0 0 0 5 0.79 1.0 3.0 29000000 60000 0";  // bars are not echoed for type 4
  // The rebar record announces 5 bars, so 5 bar lines must still follow to keep the strand records
  // in place, even though they are not echoed.
  s.bars.assign(5, "0 0 0 0 0");
  // KSLAY 2 selects MANUAL; NSTRAND 3, DSTR 0.5, ASTR 0.153, COVERS 3, FUSTR 270000 and PSTR 31000
  // follow.
  s.strand = "0 0 2 0 3 0.5 0.153 3 270000 31000 0 0";
  s.strands = {"1 0.5 0.153 8 0", "2 0.5 0.153 -4 6.93", "3 0.5 0.153 -4 -6.93"};
  auto store = std::make_unique<Store>();
  const auto out = run_sections(*store, s.text() + kNoTable, 1);
  ASSERT_FALSE(out.ended) << out.message;
  EXPECT_EQ(echo_of(out.report),
            lines({"      TYPE                :  NONLINEAR",
                   "      CROSS SECTION TYPE  : ROUND PRESTRESSED PILE     ",
                   "      EXTERNAL DIAMETER   :       24.0000 IN",
                   "      VOID DIAMETER       :       10.0000 IN",
                   "      CONCRETE FC         :       4000.00 LBS/IN**2",
                   "      NUMBER STRANDS      :             3 ",
                   "      FU STRAND           :   2.70000E+05 LBS/IN**2",
                   "      INITIAL PRESS. FORCE:       31000.0 LBS",
                   "      STRAND LAYOUT       :       MANUAL      ",
                   "       STRAND       DIAM IN      AREA IN**2", "      COORDYIN      COORDZIN ",
                   "         1         0.50000         0.15300         8.00000         0.00000 ",
                   "         2         0.50000         0.15300        -4.00000         6.93000 ",
                   "         3         0.50000         0.15300        -4.00000        -6.93000 ",
                   "      EQ. YOUNG MODULUS   :   3.60000E+06 LBS/IN**2"}));
  // For type 4 the analysis diameter is NDEXT, 24, not DEQ.
  EXPECT_EQ(store->sections.DSEC[0], 24.0);
}

// Type 3 with NDCAS 0 prints NO CASING, even with a casing thickness of 0.5 given.
TEST(NonlinearSections, ShaftWithoutCasingAndAnEmbeddedHSection) {
  Nonlinear s;
  // NBEXT 14.5, NHEXT 14, NDEXT 36, web 0.44, flange 0.71, NDCAS 0, NTCAS 0.5.
  s.geom = "3 14.5 14 36 0 0 0.44 0.71 0 0.5 0";
  // ESSTL and FYSTL come fifth and sixth; KEMB 2 selects the H section, whose dimensions come from
  // the geometry record.
  s.mat = "0 4000 0 0 29000000 50000 2 1 0 0";
  auto store = std::make_unique<Store>();
  const auto out = run_sections(*store, s.text() + kNoTable, 1);
  EXPECT_EQ(echo_of(out.report),
            lines({"      TYPE                :  NONLINEAR",
                   "      CROSS SECTION TYPE  : ROUND CONC. SHAFT, CASING (AND STEEL SECTION)",
                   "      CONCRETE DIAMETER   :       36.0000 IN",
                   "      CONCRETE FC         :       4000.00 LBS/IN**2",
                   "      DIAMETER CASING     : NO CASING", "      EMBEDDED STEEL SECT : H   ",
                   "      EXTERNAL WIDTH      :       14.5000 IN",
                   "      EXTERNAL DEPTH      :       14.0000 IN",
                   "      FLANGE THICKNESS    :       0.71000 IN",
                   "      WEB THICKNESS       :       0.44000 IN",
                   "      ES STEEL            :   2.90000E+07 LBS/IN**2",
                   "      FY STEEL            :       50000.0 LBS/IN**2",
                   "      EQ. YOUNG MODULUS   :   3.60000E+06 LBS/IN**2"}));
  // With KEMB 2 the analysis diameter is NBEXT, 14.5, not the concrete diameter of 36.
  EXPECT_EQ(store->sections.DSEC[0], 14.5);
}

// Three sections in one run, each a block of records, followed by one EI set and then one closing
// record per section.
TEST(NonlinearSections, SteelPipeAndAiscPilesAndAUserDefinedSection) {
  Nonlinear pipe;
  // Type 7 takes its diameter from NDSTL, the last geometry value, 16.
  pipe.geom = "7 0 0 0 0 0 0 0 0 0 16";
  // For the pipe, the first material value is the steel thickness, echoed as 0.50000.
  pipe.mat = "0.5 0 0 0 29000000 36000 0 0 0 0";
  Nonlinear aisc;
  aisc.geom = "9 14.5 14 0 0 0 0.44 0.71 0 0 0";
  // KAISCN 3 takes the width, depth and thicknesses from the geometry record and prints the steel
  // name.
  aisc.mat = "0 0 0 0 29000000 50000 0 0 3 0";
  Nonlinear user;
  user.geom = "10 0 0 0 0 0 0 0 0 0 0";
  // KEISET 1 is echoed as NONLINEAR EI INDEX for the user-defined type.
  user.opt = "0 0 0 1 0 0 0 0 0 0 0";
  auto store = std::make_unique<Store>();
  // One EI set is announced, so its records, "0\n0\n0 0\n", follow the three section blocks.
  store->control.NEISET = 1;
  const auto out = run_sections(
      *store,
      pipe.text() + aisc.text() + user.text() + "0\n0\n0 0\n" + kNoTable + kNoTable + kNoTable, 3);
  ASSERT_FALSE(out.ended) << out.message;
  // The blank line and the CROSS SECTION 2 heading right after FY STEEL show that the pipe echo
  // ends with no EQ. YOUNG MODULUS line.
  EXPECT_NE(out.report.find(lines({"      CROSS SECTION TYPE  : STEEL PIPE PILE            ",
                                   "      DIAMETER STEEL      :       16.0000 IN",
                                   "      THICKNESS STEEL     :       0.50000 IN",
                                   "      ES STEEL            :   2.90000E+07 LBS/IN**2",
                                   "      FY STEEL            :       36000.0 LBS/IN**2", "",
                                   "      CROSS SECTION       :     2"})),
            std::string::npos)
      << out.report;
  EXPECT_NE(out.report.find(lines({"      CROSS SECTION TYPE  : STEEL AISC SECTION PILE    ",
                                   "      AISC SECTION NAME   : W14X90                          ",
                                   "      EQUIVALENT DIAMETER :       30.0000 IN",
                                   "      EXTERNAL WIDTH      :       14.5000 IN"})),
            std::string::npos)
      << out.report;
  // The user-defined echo ends with two empty lines, where the concrete types print their Young
  // modulus.
  EXPECT_NE(out.report.find(lines({"      CROSS SECTION TYPE  : USER DEFINED EI            ",
                                   "      EQUIVALENT DIAMETER :       30.0000 IN",
                                   "      NONLINEAR EI INDEX  :     1", "", ""})),
            std::string::npos)
      << out.report;
  // The diameters are NDSTL 16 for the pipe, NBEXT 14.5 for the AISC pile with KAISCN 3, and DEQ
  // 30 for user EI.
  EXPECT_EQ(store->sections.DSEC[0], 16.0);
  EXPECT_EQ(store->sections.DSEC[1], 14.5);
  EXPECT_EQ(store->sections.DSEC[2], 30.0);
}

// The whole echo of the types and branches the tests above leave out.
TEST(NonlinearSections, EchoOfPrestressedSteelAndCasedSections) {
  const std::string fc = "      CONCRETE FC         :       4000.00 LBS/IN**2";
  const std::string eq_young = "      EQ. YOUNG MODULUS   :   3.60000E+06 LBS/IN**2";
  const std::string es_steel = "      ES STEEL            :   2.90000E+07 LBS/IN**2";
  const std::string fy_steel = "      FY STEEL            :       50000.0 LBS/IN**2";
  const std::vector<std::string> ih = {"      EXTERNAL WIDTH      :       14.5000 IN",
                                       "      EXTERNAL DEPTH      :       14.0000 IN",
                                       "      FLANGE THICKNESS    :       0.71000 IN",
                                       "      WEB THICKNESS       :       0.44000 IN"};
  // The shared values are NTSTL 0.375, FC 4000, ESCAS, FYCAS 36000, ESSTL and FYSTL 50000; each
  // case appends KEMB, KIH, KAISCN and one more value.
  const std::string steel_mat = "0.375 4000 29000000 36000 29000000 50000 ";
  struct Case {
    const char* name;
    std::string geom, mat, strand;
    std::vector<std::string> strands, echo;
  };
  // A zero NSTRAND means that no strand lines follow and none are echoed.
  const std::string no_strands = "0 0 0 0 0 0 0 0 0 0 0 0";
  const std::vector<Case> cases = {
      {"square prestressed, square strand layout",
       "5 18 0 0 8 1 0 0 0 0 0",
       "0 4000 0 0 0 0 0 0 0 0",
       "0 0 1 0 2 0.5 0.153 2.5 270000 31000 0 0",
       {"1 0.5 6 6 0", "2 0.5 -6 -6 0"},
       {"      CROSS SECTION TYPE  : SQUARE PRESTRESSED PILE    ",
        "      EQUIVALENT DIAMETER :       30.0000 IN",
        "      EXTERNAL WIDTH      :       18.0000 IN",
        "      CORNER CHAMFER      :       1.00000 IN",
        "      VOID DIAMETER       :       8.00000 IN", fc,
        "      NUMBER STRANDS      :             2 ",
        "      DIAMETER STRAND     :       0.50000 IN",
        "      AREA STRAND         :       0.15300 IN**2",
        "      FU STRAND           :   2.70000E+05 LBS/IN**2",
        "      INITIAL PRESS. FORCE:       31000.0 LBS",
        "      STRAND LAYOUT       :       SQUARE      ",
        "      COVER               :       2.50000 IN",
        "      STRAND COORDS       :         IN              IN ",
        "      - STRAND    1       :       6.00000         6.00000 ",
        "      - STRAND    2       :      -6.00000        -6.00000 ", eq_young}},
      {"octagonal prestressed without strands",
       "6 18 0 0 8 0 0 0 0 0 0",
       "0 4000 0 0 0 0 0 0 0 0",
       no_strands,
       {},
       {"      CROSS SECTION TYPE  : OCTOGONAL PRESTRESSED PILE ",
        "      EQUIVALENT DIAMETER :       30.0000 IN",
        "      EXTERNAL WIDTH      :       18.0000 IN",
        "      VOID DIAMETER       :       8.00000 IN", fc, eq_young}},
      {"steel I pile",
       "8 14.5 14 0 0 0 0.44 0.71 0 0 0",
       steel_mat + "0 0 0 0",
       no_strands,
       {},
       {"      CROSS SECTION TYPE  : STEEL I SECTION PILE       ",
        "      EQUIVALENT DIAMETER :       30.0000 IN", ih[0], ih[1], ih[2], ih[3], es_steel,
        fy_steel}},
      {"steel H pile",
       "8 14.5 14 0 0 0 0.44 0.71 0 0 0",
       steel_mat + "0 1 0 0",
       no_strands,
       {},
       {"      CROSS SECTION TYPE  : STEEL H SECTION PILE       ",
        "      EQUIVALENT DIAMETER :       30.0000 IN", ih[0], ih[1], ih[2], ih[3], es_steel,
        fy_steel}},
      {"cased shaft with an AISC tube",
       "3 0 0 36 0 0 0 0 40 0.5 12",
       steel_mat + "3 0 12 0",
       no_strands,
       {},
       {"      CROSS SECTION TYPE  : ROUND CONC. SHAFT, CASING (AND STEEL SECTION)",
        "      CONCRETE DIAMETER   :       36.0000 IN", fc,
        "      DIAMETER CASING     :       40.0000 IN",
        "      THICKNESS CASING    :       0.50000 IN",
        "      ES CASING           :   2.90000E+07 LBS/IN**2",
        "      FY CASING           :       36000.0 LBS/IN**2", "      EMBEDDED STEEL SECT : AISC",
        "      AISC SECTION NAME   : W14X90                          ",
        "      DIAMETER STEEL      :       12.0000 IN",
        "      THICKNESS STEEL     :       0.37500 IN", es_steel, fy_steel, eq_young}},
      {"shaft with an embedded pipe",
       "3 0 0 36 0 0 0 0 0 0 12",
       steel_mat + "1 0 0 0",
       no_strands,
       {},
       {"      CROSS SECTION TYPE  : ROUND CONC. SHAFT, CASING (AND STEEL SECTION)",
        "      CONCRETE DIAMETER   :       36.0000 IN", fc, "      DIAMETER CASING     : NO CASING",
        "      EMBEDDED STEEL SECT : PIPE", "      DIAMETER STEEL      :       12.0000 IN",
        "      THICKNESS STEEL     :       0.37500 IN", es_steel, fy_steel, eq_young}},
      {"shaft without a steel section",
       "3 0 0 36 0 0 0 0 0 0 12",
       steel_mat + "0 0 0 0",
       no_strands,
       {},
       {"      CROSS SECTION TYPE  : ROUND CONC. SHAFT, CASING (AND STEEL SECTION)",
        "      CONCRETE DIAMETER   :       36.0000 IN", fc, "      DIAMETER CASING     : NO CASING",
        "      EMBEDDED STEEL SECT : NONE", eq_young}},
  };
  // Each case runs on a fresh store, since integer codes left by an earlier run on the same store
  // would carry into the next one.
  for (const Case& c : cases) {
    // Labels any failure inside the loop with the case's name.
    SCOPED_TRACE(c.name);
    Nonlinear s;
    s.geom = c.geom;
    s.mat = c.mat;
    s.strand = c.strand;
    s.strands = c.strands;
    auto store = std::make_unique<Store>();
    const auto out = run_sections(*store, s.text() + kNoTable, 1);
    ASSERT_FALSE(out.ended) << out.message;
    // Every echo starts with the TYPE line, so the cases list only what follows it.
    std::vector<std::string> echo = {"      TYPE                :  NONLINEAR"};
    echo.insert(echo.end(), c.echo.begin(), c.echo.end());
    EXPECT_EQ(echo_of(out.report), lines(echo));
  }
}

// The analysis diameter of every type and of the branches of type 3 and 9.
TEST(NonlinearSections, AnalysisDiameterByType) {
  // Each case sets the type and the codes that choose the branch; the dimensions are fixed so the
  // expected value names its source.
  struct Case {
    const char* name;
    int knlt, kemb, kaiscn;
    double ndcas, ntcas, expected;
  };
  // DEQ 1, NBEXT 2, NDEXT 3, NDSTL 4, NDCAS 5 when present.
  const Case cases[] = {
      {"rectangular", 1, 0, 0, 0, 0, 1},
      {"round", 2, 0, 0, 0, 0, 3},
      {"cased", 3, 0, 0, 5, 0.5, 5},
      {"casing without thickness", 3, 0, 0, 5, 0, 3},
      {"cased with pipe", 3, 1, 0, 5, 0.5, 5},
      {"cased with H", 3, 2, 0, 5, 0.5, 2},
      {"AISC tube", 3, 3, 12, 5, 0.5, 4},
      {"AISC rolled", 3, 3, 0, 0, 0, 2},
      {"round prestressed", 4, 0, 0, 0, 0, 3},
      {"square prestressed", 5, 0, 0, 0, 0, 3},
      {"octagonal", 6, 0, 0, 0, 0, 1},
      {"pipe", 7, 0, 0, 0, 0, 4},
      {"I pile", 8, 0, 0, 0, 0, 2},
      {"AISC pile tube", 9, 0, 12, 0, 0, 4},
      {"AISC pile rolled", 9, 0, 11, 0, 0, 2},
      {"user EI", 10, 0, 0, 0, 0, 1},
      {"unknown type", 11, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Nonlinear s;
    s.props = "1 0 0 0 0 0 0 0 3600000";
    // std::to_string of a double writes six decimals, such as "5.000000", which the reader takes
    // as a real.
    s.geom = std::to_string(c.knlt) + " 2 0 3 0 0 0 0 " + std::to_string(c.ndcas) + " " +
             std::to_string(c.ntcas) + " 4";
    s.mat = "0 4000 0 0 0 0 " + std::to_string(c.kemb) + " 0 " + std::to_string(c.kaiscn) + " 0";
    // KEISET 1 is set for every case, but only type 10 needs its set, so NEISET and the set
    // records are added for that type alone.
    s.opt = "0 0 0 1 0 0 0 0 0 0 0";
    auto store = std::make_unique<Store>();
    if (c.knlt == 10) store->control.NEISET = 1;
    const std::string sets = c.knlt == 10 ? "0\n0\n0 0\n" : "";
    const auto out = run_sections(*store, s.text() + sets + kNoTable, 1);
    ASSERT_FALSE(out.ended) << out.message;
    EXPECT_EQ(store->sections.DSEC[0], c.expected);
  }
}

// Unknown type codes: no type line; a code below 1 still prints the
// concrete strength.
TEST(NonlinearSections, TypeOutsideTheListHasNoTypeLine) {
  // Codes on both sides of the range, 0 and 11, print no type line.
  for (int knlt : {0, 11}) {
    Nonlinear s;
    s.geom = std::to_string(knlt) + " 0 0 30 0 0 0 0 0 0 0";
    auto store = std::make_unique<Store>();
    const auto out = run_sections(*store, s.text() + kNoTable, 1);
    SCOPED_TRACE(knlt);
    EXPECT_EQ(out.report.find("CROSS SECTION TYPE"), std::string::npos);
    // The concrete strength is expected for code 0 only.
    EXPECT_EQ(out.report.find("CONCRETE FC") != std::string::npos, knlt == 0);
  }
}

TEST(NonlinearSections, AnyNonZeroCodeIsANonlinearSection) {
  Nonlinear s;
  std::string text = s.text();
  // The 8 characters replaced are the first line's "0 0 0 1\n", so the code becomes -2.
  text.replace(text.find("0 0 0 1\n"), 8, "0 0 0 -2\n");
  auto store = std::make_unique<Store>();
  const auto out = run_sections(*store, text + kNoTable, 1);
  ASSERT_FALSE(out.ended) << out.message;
  // Any nonzero code is stored as 1, not as the value given.
  EXPECT_EQ(store->sections.KNONL[0], 1);
  // The summary row still shows section 1 at 30, the NDEXT of the default type 2.
  EXPECT_NE(out.report.find("         1             30.0000 \n"), std::string::npos) << out.report;
}

// Before a problem's records are read, a section's reals and bar lists are
// cleared while its integer codes keep what the last problem left: a record
// cut short by a slash leaves the codes as they were and the reals at zero.
TEST(NonlinearSections, ClearingBeforeReadingKeepsTheIntegerCodes) {
  Nonlinear s;
  s.rebar = "0 0 0 0 2 0.79 1.0 3.0 29000000 60000 1";
  s.bars = {"1 1.0 12.0 0.0 0", "2 1.0 -12.0 0.0 0"};
  auto store = std::make_unique<Store>();
  // The first run leaves type 2, two bars and KCONF 1 in the store that the second run reuses.
  ASSERT_FALSE(run_sections(*store, s.text() + kNoTable, 1).ended);
  // A slash ends the record before any value is read, so nothing in it changes.
  s.geom = "/";
  s.rebar = "/";
  // Two slash lines are still needed, because the kept NREBAR of 2 makes the reader expect two bar
  // lines.
  s.bars = {"/", "/"};
  const auto out = run_sections(*store, s.text() + kNoTable, 1);
  ASSERT_FALSE(out.ended) << out.message;
  const NonlinearSection& nl = store->sections.NL[0];
  // The integer codes keep the first run's values, while the reals NDEXT, AREB and the bar
  // coordinates were cleared to zero.
  EXPECT_EQ(nl.KNLT, 2);
  EXPECT_EQ(nl.NREBAR(), 2);
  EXPECT_EQ(nl.KCONF, 1);
  EXPECT_EQ(nl.NDEXT, 0.0);
  EXPECT_EQ(nl.AREB, 0.0);
  EXPECT_EQ(nl.REBARPT[0][2], 0.0);
  // With NDEXT cleared, the type 2 diameter is 0, and the echo shows 0.00000.
  EXPECT_EQ(store->sections.DSEC[0], 0.0);
  EXPECT_NE(out.report.find(lines({"      CROSS SECTION TYPE  : ROUND CONCRETE SHAFT       ",
                                   "      EXTERNAL DIAMETER   :       0.00000 IN"})),
            std::string::npos)
      << out.report;
  EXPECT_NE(out.report.find("      - REBAR    2        :       0.00000         0.00000 \n"),
            std::string::npos)
      << out.report;
}

// Bars, strands and both lists hold 100 values; more ends the run.
TEST(NonlinearSections, ListsAboveTheirSizeAreTooMuchData) {
  // Captureless lambdas convert to plain function pointers, which lets one helper take each
  // setter.
  const auto too_many = [](void (*set)(Nonlinear&)) {
    Nonlinear s;
    set(s);
    auto store = std::make_unique<Store>();
    return run_sections(*store, s.text() + kNoTable, 1);
  };
  // Each setter sets a count of 101 and gives no list lines, so the run must end at the count,
  // before any list is read; the last one pairs NAUXB 101 with KAUXB 1.
  void (*const setters[])(Nonlinear&) = {
      [](Nonlinear& s) { s.rebar = "0 0 0 0 101 0 0 0 0 0 0"; },
      [](Nonlinear& s) { s.strand = "0 0 0 0 101 0 0 0 0 0 0 0"; },
      [](Nonlinear& s) { s.auxa = "101 0 0 0 0"; },
      [](Nonlinear& s) { s.hard = "0 0 101 1 0 0"; },
  };
  for (auto set : setters) {
    const auto out = too_many(set);
    // An ASSERT stops at the first setter that fails to end the run.
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.kind, RunEnd::Kind::ErrorStop);
    EXPECT_EQ(out.message, kTooMuchData);
  }
  // A list of exactly 100 values is read, and AUXBVAL only when KAUXB is positive.
  Nonlinear s;
  // 100 is the largest count accepted; it is read with 100 value lines.
  s.auxa = "100 0 0 0 0";
  s.auxa_values.assign(100, "1.5");
  // NAUXB 101 is allowed here because KAUXB is 0, so no values are read and the limit does not
  // apply.
  s.hard = "0 0 101 0 0 0";
  auto store = std::make_unique<Store>();
  const auto out = run_sections(*store, s.text() + kNoTable, 1);
  EXPECT_FALSE(out.ended) << out.message;
  // Index 99 is the hundredth slot, so the full list was stored.
  EXPECT_EQ(store->sections.NL[0].AUXAVAL[99], 1.5);
}

}  // namespace
}  // namespace korven
