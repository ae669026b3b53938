// The results report, the plot-data results block and the completion and
// failure messages, on a hand-filled store (no solve). Expected layouts were
// printed by a Fortran compiler from the same edit descriptors.
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "engine/store.h"
#include "gtest/gtest.h"
#include "report/format.h"
#include "report/header.h"
#include "report/results.h"
#include "report/units.h"
#include "run_case.h"

namespace korven {
namespace {

using testing::read_file;

// A store whose report, plot-data and monitoring files go to a scratch folder.
class ResultsFiles {
 public:
  // The three output streams are opened once here and stay open until finish(), so every write in
  // a test goes to files under a fresh scratch folder of its own.
  ResultsFiles() : store(std::make_unique<Store>()) {
    std::string tmpl = testing::scratch_dir() + "/results-XXXXXX";
    // mkdtemp replaces the trailing XXXXXX of the buffer in place, which is why the writable
    // data() of the string is passed and then kept as the folder name.
    if (mkdtemp(tmpl.data()) != nullptr) dir_ = tmpl;
    store->run.report.open(dir_ + "/report.out");
    store->run.plot.open(dir_ + "/plot.out");
    store->run.monitor.open(dir_ + "/monitor.out");
  }
  // Closes the files and reads them back.
  void finish() {
    // Closing comes before reading so that all buffered output is on disk; calling finish() before
    // the writes are done would compare partial text.
    store->run.report.close();
    store->run.plot.close();
    store->run.monitor.close();
    report = read_file(dir_ + "/report.out");
    plot = read_file(dir_ + "/plot.out");
    monitor = read_file(dir_ + "/monitor.out");
  }
  std::unique_ptr<Store> store;
  std::string report, plot, monitor;

 private:
  std::string dir_;
};

constexpr double kPi = 3.1415998935699463;  // 3.1416 in single precision

// Three stations in SI with results, no supports; KIT 10, closed at iteration 4.
void fill_stations(Store& s) {
  ControlTables& c = s.control;
  c.IUNIT = 2;
  c.labels = unit_labels(2);
  c.TITLE = "TEST WALL";
  c.NINC = 2;
  c.DX = 0.5;
  c.WREF = 1.0;
  c.KIT = 10;
  c.NSTAGE = 0;
  ResultTables& r = s.results;
  const double defl[] = {0.012, 0.0065, 0.001}, slope[] = {-0.011, -0.011, -0.0055},
               xm[] = {0, 12.5, 0}, sh[] = {25, 0, -25}, nf[] = {-10, 20, -10},
               sr[] = {0, -3.5, -7.25};
  // Depths run 0, 0.5 and 1.0, DX apart, and are the X column of the expected station and plot
  // tables.
  for (int j = 0; j <= 2; ++j) {
    r.DEPTH[j] = j * 0.5;
    // Both the solved deflection table and the station displacement array get the same value, so
    // either source prints the same number.
    r.DEFL[j] = s.stations.Y[j] = defl[j];
    r.SLOPE[j] = slope[j];
    r.XMOM[j] = xm[j];
    r.SHEAR[j] = sh[j];
    r.NETF[j] = nf[j];
    r.EIR[j] = 5.0e4;
    r.SOILR[j] = sr[j];
  }
  // Station -1 has a deflection and a slope but no line of the table.
  s.stations.Y[-1] = 0.0175;
  r.SLOPE[-1] = -0.0105;
  r.NITER = 4;
}

// A support with the spring and prestress load that its record gives in SI.
Support support(int sta, double depth, double area, double emod, double ulen, double angle,
                double spacing, double prestress, double wref) {
  Support p;
  p.STA = sta;
  p.DEPTH = depth;
  p.AREA = area;
  p.EMOD = emod;
  p.ULEN = ulen;
  p.ANGLE = angle;
  p.SPACING = spacing;
  p.PRESTRESS = prestress;
  // THETA is taken from the single-precision pi so that cosines match the expected layouts to
  // their printed digits.
  p.THETA = angle * kPi / 180.0;
  // Example for the tie back of fill_all: 0.001 × 2.0e8 × cos 15° / ((2.0 / 1.0) × 5.0) ≈ 19318.5;
  // the strut, at 0°, gives 0.002 × 2.0e8 / (3.0 × 4.0) ≈ 33333.3.
  p.SSUP = area * emod * std::cos(p.THETA) / ((spacing / wref) * ulen);
  // For the tie back this is -100 × (1.0 / 2.0) × cos 15° ≈ -48.30; a zero prestress or a 90°
  // angle gives zero.
  p.QSUP = -prestress * (wref / spacing) * std::cos(p.THETA);
  return p;
}

// The stations plus a restraint row, a tie back, a strut, simply supported
// wales and a specified point at station 2.
void fill_all(Store& s) {
  fill_stations(s);
  ControlTables& c = s.control;
  c.NTIE = 1;
  c.NSTRUT = 1;
  c.NWALE = 1;
  c.KWALE = 1;
  c.NSPEC = 1;
  c.STA[0] = 2;
  RowTables& rows = s.rows;
  rows.NREST = 3;
  // The expected FORCE and MOMENT lines equal 1000 × DEFL and 200 × SLOPE, e.g. 1000 × 0.0065 =
  // 6.5 and 200 × -0.011 = -2.2 at station 1.
  rows.rest[0] = {1, 2, 1, 1000.0, 200.0};
  rows.rest[1] = {2, 1, 1, 5000.0, 0.0};    // runs backwards: no lines
  rows.rest[2] = {-1, -1, 1, 400.0, 10.0};  // above the top: its solved deflection
  rows.NSUP = 2;
  // Expected horizontal force per station is QSUP − SSUP × DEFL[1] = -48.30 − 19318.5 × 0.0065 ≈
  // -173.87; dividing by cos 15° gives -180 and the spacing of 2 gives -360 per tie back.
  rows.sup[0] = support(1, 0.5, 0.001, 2.0e8, 5.0, 15.0, 2.0, 100.0, c.WREF);
  // With no prestress the strut force is -33333.3 × 0.001 ≈ -33.333 per station and -100 per strut
  // at spacing 3.
  rows.sup[1] = support(2, 1.0, 0.002, 2.0e8, 4.0, 0.0, 3.0, 0.0, c.WREF);
}

const std::string kResultsHead =
    "\n"
    "\n"
    "     RESULTS\n"
    "     -------\n";
const std::string kCompleted = "\n     ***** ANALYSIS COMPLETED *****\n";
// The rows are the three stations of fill_stations in E format; the report leaves out station -1.
const std::string kStationTable =
    "\n"
    "   STA I      X         DEFL.       SLOPE      MOMENT      SHEAR    SOIL_REACT NET_FORCE/STA  "
    "  EI\n"
    "              M           M          RAD       KN- M         KN        KN/ M         KN       "
    "KN- M**2\n"
    "   ------    ----        ----       -----      ------      ------    ---------   ---------   "
    "---------\n"
    "     0   0.000E+00   1.200E-02  -1.100E-02   0.000E+00   2.500E+01   0.000E+00  -1.000E+01   "
    "5.000E+04\n"
    "     1   5.000E-01   6.500E-03  -1.100E-02   1.250E+01   0.000E+00  -3.500E+00   2.000E+01   "
    "5.000E+04\n"
    "     2   1.000E+00   1.000E-03  -5.500E-03   0.000E+00  -2.500E+01  -7.250E+00  -1.000E+01   "
    "5.000E+04\n";
const std::string kWalesHead =
    "\n"
    "\n"
    "     WALES RESULTS\n"
    "     -------------\n"
    "\n"
    "     N       TYPE               X           ANCHOR SPA.     HORIZ. REACT.       EQ. DL        "
    " MAX. MOMENT\n"
    "                                M                M                KN             KN/  M       "
    "    KN-  M\n"
    "   -----  -----------    --------------   --------------   --------------   --------------   "
    "--------------\n";

// Sections must appear in this exact order: iteration count, completion message, stations,
// restraints, tie backs with their wales, struts with their wales, node reactions.
TEST(ResultsReport, CompletedProblemPrintsEveryTable) {
  ResultsFiles f;
  fill_all(*f.store);
  write_results(*f.store);
  f.finish();
  // The wale values follow the simply supported form w·L²/8: 173.87 × 2² / 8 ≈ 86.93 and 33.333 ×
  // 3² / 8 = 37.5, with horizontal reaction w × L.
  const std::string expected =
      kResultsHead + "     NUMBER OF ITERATIONS :   4\n" + kCompleted + kStationTable +
      "\n"
      "\n"
      "     LATERAL AND ROTATIONAL RESTRAINT RESULTS\n"
      "     ----------------------------------------\n"
      "\n"
      "     STA         X             FORCE           MOMENT\n"
      "                 M               KN            KN-  M\n"
      "    -----    ---------       ---------       ---------\n"
      "       1     5.000E-01       6.5000E+00      -2.2000E+00\n"
      "       2     1.000E+00       1.0000E+00      -1.1000E+00\n"
      "      -1    -5.000E-01       7.0000E+00      -1.0500E-01\n"
      "\n"
      "\n"
      "     TIE BACK RESULTS\n"
      "     ----------------\n"
      "\n"
      "     N     STA         X        HOR.FORCE/STA.     FORCE/STA.     FORCE/TIE BACK\n"
      "                       M             KN                KN                KN\n"
      "   -----  -----    --------     --------------   --------------   --------------\n"
      "     1      1     5.000E-01      -1.7387E+02      -1.8000E+02      -3.6000E+02\n" +
      kWalesHead +
      "     1    SIMPLY SUP.       5.000E-01       2.0000E+00       3.4773E+02       1.7387E+02    "
      "   8.6933E+01\n"
      "\n"
      "\n"
      "     STRUT/RAKER RESULTS\n"
      "     ------------------\n"
      "\n"
      "     N     STA         X        HOR.FORCE/STA.     FORCE/STA.      FORCE/STRUT\n"
      "                       M              KN               KN               KN\n"
      "   -----  -----    --------     --------------   --------------   --------------\n"
      "     1      2     1.000E+00      -3.3333E+01      -3.3333E+01      -1.0000E+02\n" +
      kWalesHead +
      "     1    SIMPLY SUP.       1.000E+00       3.0000E+00       1.0000E+02       3.3333E+01    "
      "   3.7500E+01\n"
      "\n"
      "\n"
      "     NODE REACTIONS\n"
      "     --------------\n"
      "\n"
      "     N     STA         X            FORCE    \n"
      "                       M             KN\n"
      "   -----  -----    --------    --------------\n"
      "     1      2     1.000E+00      -1.0000E+01\n";
  EXPECT_EQ(f.report, expected);
  // The monitoring file gets only the end-state message, none of the tables.
  EXPECT_EQ(f.monitor, kCompleted);
  EXPECT_EQ(f.store->results.KEXCEED, 0);
}

// How an iteration ended, and what the RESULTS block says about it.
struct EndCase {
  const char* name;
  // These go straight into KIT, NITER, NEXCEEDED and NOTCLOSED of the store before the report is
  // written.
  int kit, niter, nexceed, nnotclosed;
  bool atlimit;
  std::string message;  // after the iteration count; also the monitoring file's text
  bool tables;          // the station table follows
};
// Lets gtest print a case by its name alone when a parameterised test fails.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ResultsMessage : public ::testing::TestWithParam<EndCase> {};

TEST_P(ResultsMessage, PrintsTheMessageOfTheEndState) {
  const EndCase& e = GetParam();
  ResultsFiles f;
  fill_stations(*f.store);
  ResultTables& r = f.store->results;
  f.store->control.KIT = e.kit;
  r.NITER = e.niter;
  r.NEXCEEDED = e.nexceed;
  r.NOTCLOSED = e.nnotclosed;
  r.END_STATE = e.atlimit ? IterationEnd::Limit : IterationEnd::Closed;
  // The flag starts opposite to its expected final value, so the check below can only pass if
  // write_results sets it.
  r.KEXCEED = e.tables ? 1 : 0;  // the flag must be rewritten either way
  write_results(*f.store);
  f.finish();
  // At the iteration limit a free-format line with the limit count comes before the RESULTS
  // heading.
  const std::string limit = e.atlimit ? free_line({"after 7100", e.kit}) : "";
  // With KIT 0 the count prints as 0 whatever NITER holds.
  const std::string count = format("'     NUMBER OF ITERATIONS : ',I3", {e.kit == 0 ? 0 : e.niter});
  EXPECT_EQ(f.report, limit + kResultsHead + count + e.message + (e.tables ? kStationTable : ""));
  EXPECT_EQ(f.monitor, e.message);
  // Printing the tables leaves KEXCEED 0; any message that suppresses them leaves it 1.
  EXPECT_EQ(r.KEXCEED, e.tables ? 0 : 1);
}

// The count 3 between the asterisks is the NEXCEEDED of the Exceeded case.
const std::string kExceeded =
    "\n     ***** MAX ALLOWABLE DEFLECTION EXCEEDED AT ***   3  *** STATIONS *****\n";
const std::string kNotClosed =
    "\n"
    "     ***** MAXIMUM NUMBER OF ITERATIONS  REACHED *****\n"
    "     ***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****\n";

// Exceeded also has NOTCLOSED 7 yet prints only the deflection message, and LimitClosed prints the
// limit line but then completes with tables.
INSTANTIATE_TEST_SUITE_P(
    EndStates, ResultsMessage,
    ::testing::Values(EndCase{"Closed", 10, 4, 0, 0, false, kCompleted, true},
                      // One linear solve: complete whatever the deflections.
                      EndCase{"NoIteration", 0, 0, 3, 5, false, kCompleted, true},
                      EndCase{"Exceeded", 10, 2, 3, 7, false, kExceeded, false},
                      EndCase{"LimitNotClosed", 6, 6, 0, 2, true, kNotClosed, false},
                      EndCase{"LimitClosed", 2, 2, 0, 0, true, kCompleted, true}),
    [](const auto& info) { return std::string(info.param.name); });

// With zero tie backs, restraint rows and specified points those sections are left out entirely
// rather than printed empty.
TEST(ResultsReport, StrutsWithWalesAndNoTieBacks) {
  ResultsFiles f;
  fill_stations(*f.store);
  ControlTables& c = f.store->control;
  c.NSTRUT = 2;
  c.NWALE = 1;
  c.KWALE = 2;
  f.store->rows.NSUP = 2;
  f.store->rows.sup[0] = support(1, 0.5, 0.001, 2.0e8, 5.0, 0.0, 2.0, 0.0, 1.0);
  f.store->rows.sup[1] = support(2, 1.0, 0.001, 2.0e8, 5.0, 0.0, 2.0, 0.0, 1.0);
  write_results(*f.store);
  f.finish();
  EXPECT_EQ(f.report.find("TIE BACK"), std::string::npos);
  EXPECT_EQ(f.report.find("RESTRAINT"), std::string::npos);
  EXPECT_EQ(f.report.find("NODE REACTIONS"), std::string::npos);
  const size_t struts = f.report.find("     STRUT/RAKER RESULTS\n");
  const size_t wales = f.report.find(kWalesHead);
  ASSERT_NE(struts, std::string::npos);
  ASSERT_NE(wales, std::string::npos);
  EXPECT_LT(struts, wales);
  const std::string wale_lines = f.report.substr(wales + kWalesHead.size());
  // The first 22 characters hold the wale number and its type; KWALE 2 gives CONTINUOUS where
  // KWALE 1 gave SIMPLY SUP.
  EXPECT_EQ(wale_lines.substr(0, 22), "     1    CONTINUOUS  ");
  EXPECT_EQ(wale_lines.substr(wale_lines.find('\n') + 1, 22), "     2    CONTINUOUS  ");
}

struct HeadingCase {
  const char* name;
  int nstage, nprob;
  std::string expected;
};
void PrintTo(const HeadingCase& c, std::ostream* os) { *os << c.name; }

class StageHeading : public ::testing::TestWithParam<HeadingCase> {};

// NSTAGE picks the heading: above 1 it names the stage by nprob with the first title, 1 prints
// Long Term with the first title, 0 prints the current title.
TEST_P(StageHeading, NamesTheStageOrTheProblem) {
  const HeadingCase& h = GetParam();
  ResultsFiles f;
  f.store->control.TITLE = "SECOND TITLE";
  f.store->control.NSTAGE = h.nstage;
  f.store->run.nprob = h.nprob;
  f.store->run.first_title = "FIRST TITLE";
  write_problem_line(f.store->run.report, *f.store, 1);
  f.finish();
  EXPECT_EQ(f.report, h.expected);
}

const std::string kPad58(58, ' ');  // a 12-character title filled to 70
const std::string kPad59(59, ' ');  // an 11-character title filled to 70

INSTANTIATE_TEST_SUITE_P(
    Problems, StageHeading,
    ::testing::Values(
        HeadingCase{"Stage", 3, 2, "\n      Stage No : 2  FIRST TITLE" + kPad59 + "\n"},
        HeadingCase{"FirstProblem", 0, 1, "\n      SECOND TITLE" + kPad58 + "\n"},
        HeadingCase{"LongTerm", 1, 2, "\n      Long Term :  FIRST TITLE" + kPad59 + "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Columns are depth, deflection, moment, shear, net force, EI and soil reaction; the slope is not
// written to the plot file.
const std::string kPlotStations =
    "    0.0000E+00    1.2000E-02    0.0000E+00    2.5000E+01   -1.0000E+01    5.0000E+04    "
    "0.0000E+00\n"
    "    5.0000E-01    6.5000E-03    1.2500E+01    0.0000E+00    2.0000E+01    5.0000E+04   "
    "-3.5000E+00\n"
    "    1.0000E+00    1.0000E-03    0.0000E+00   -2.5000E+01   -1.0000E+01    5.0000E+04   "
    "-7.2500E+00\n";

// The block heading holds the stage code, the station count and IUNIT; each support group and its
// wales follow a count line, with tie back rows carrying spacing, area, angle and prestress too.
TEST(PlotResults, PrintedProblemWritesStationsSupportsAndWales) {
  ResultsFiles f;
  fill_all(*f.store);
  f.store->control.NSTAGE = 3;
  write_results(*f.store);
  write_plot_closing(*f.store);
  f.finish();
  const std::string expected =
      free_line({3, 3, 2}) + kPlotStations + free_line({1}) +
      "     1      1     5.000E-01       2.0000E+00       1.0000E-03       1.5000E+01      "
      "-1.7387E+02      -1.8000E+02      -3.6000E+02       1.0000E+02\n" +
      free_line({1}) + "     1      1     3.477E+02       1.7387E+02       8.6933E+01\n" +
      free_line({1}) +
      "     1      2     1.000E+00       3.0000E+00       2.0000E-03       0.0000E+00      "
      "-3.3333E+01      -3.3333E+01      -1.0000E+02       0.0000E+00\n" +
      free_line({1}) + "     1      1     1.000E+02       3.3333E+01       3.7500E+01\n";
  EXPECT_EQ(f.plot, expected);
}

TEST(PlotResults, NoSupportsEndWithTwoZeroCounts) {
  ResultsFiles f;
  fill_stations(*f.store);
  f.store->control.NWALE = 1;  // no support: no wale count either
  write_results(*f.store);
  write_plot_closing(*f.store);
  f.finish();
  // Without supports the station rows are followed by a zero count for tie backs and one for
  // struts, and no wale count.
  EXPECT_EQ(f.plot, free_line({0, 3, 2}) + kPlotStations + free_line({0}) + free_line({0}));
}

struct SummaryCase {
  const char* name;
  int nstage, kcont, expected_stage;
};
void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class PlotSummary : public ::testing::TestWithParam<SummaryCase> {};

// The summary block keeps NSTAGE 3 when KCONT is 1, but both KCONT 9 cases write 2 whether NSTAGE
// is 0 or 4.
TEST_P(PlotSummary, StageCodeOfTheBlockBeforeTheNextProblem) {
  const SummaryCase& s = GetParam();
  ResultsFiles f;
  fill_stations(*f.store);
  f.store->control.NSTAGE = s.nstage;
  f.store->run.KCONT = s.kcont;
  write_results(*f.store);
  write_plot_summary(*f.store);
  f.finish();
  EXPECT_EQ(f.plot,
            free_line({s.expected_stage, 3, 2}) + kPlotStations + free_line({0}) + free_line({0}));
}

INSTANTIATE_TEST_SUITE_P(Continuations, PlotSummary,
                         ::testing::Values(SummaryCase{"Stage", 3, 1, 3},
                                           SummaryCase{"LongTerm", 0, 9, 2},
                                           SummaryCase{"StageNine", 4, 9, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlotResults, FailedProblemWritesTheOneLineBlock) {
  ResultsFiles f;
  fill_all(*f.store);
  f.store->results.NEXCEEDED = 3;
  write_results(*f.store);
  write_plot_closing(*f.store);
  f.finish();
  // A problem whose deflection limit was exceeded writes only the heading, with stage code 0 and
  // no station rows.
  EXPECT_EQ(f.plot, free_line({0, 3, 2}));
  EXPECT_EQ(f.monitor, kExceeded);
}

// A problem ended by an error stop before its solve: the closing block does
// not repeat the previous problem's results, already written at step 14.
TEST(PlotResults, ResultsOfAnEarlierProblemAreNotWrittenTwice) {
  ResultsFiles f;
  fill_stations(*f.store);
  write_results(*f.store);
  write_plot_summary(*f.store);
  f.store->control.IUNIT = 1;  // the next problem's CONTROL was read
  write_plot_closing(*f.store);
  f.finish();
  // The extra heading carries the new IUNIT 1 but no station rows, so the earlier rows appear
  // once.
  EXPECT_EQ(f.plot, free_line({0, 3, 2}) + kPlotStations + free_line({0}) + free_line({0}) +
                        free_line({0, 3, 1}));
}

TEST(PlotResults, NothingSolvedInTheLibraryYet) {
  ResultsFiles f;
  f.store->control.IUNIT = 2;
  write_plot_closing(*f.store);
  f.finish();
  // A fresh store still writes a heading: zero stations and the IUNIT just set.
  EXPECT_EQ(f.plot, free_line({0, 0, 2}));
}

}  // namespace
}  // namespace korven
