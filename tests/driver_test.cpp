// The run driver, the report header and the control records, on problems
// that end before their cross sections.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/entry.h"
#include "gtest/gtest.h"
#include "korven.h"
#include "report/header.h"
#include "run_case.h"

namespace korven {
namespace {

using testing::run_case;
using testing::run_with_names;

// Every run's report ends with this closing text, after an error stop as well as a normal end, so
// most tests below check their output against it with ends_with.
const std::string kEnd = "\n\n     END OF ANALYSIS                             \n";

// TITLE, CONTROL with the given counts, and a WALL record.
std::string problem(const std::string& control, const std::string& wall) {
  // Only the title, CONTROL and WALL records are given, so a problem built here can end only
  // through values in those two records, such as a negative count or a negative value in the WALL
  // record.
  return "RETAINING WALL TEST\n" + control + "\n" + wall + "\n";
}

// The size check comes first: without it, s.size() - tail.size() would wrap around for a short s.
// An empty tail always matches.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Every CONTROL count is zero, and the WALL record's eighth value is -1. The problem therefore
// stops right after the WALL echo, and the report is the header, the title, the control echo, the
// wall echo and kEnd.
TEST(Header, WholeHeaderAndEchoOfAProblemEndedByNegativeKit) {
  // WALL gives 20 increments of 12 in, so the echo shows a 20 ft wall: 20 × 12 in = 240 in = 20
  // ft.
  const auto out =
      run_case(problem("1 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "20 12 1.5 0.001 0 12 240 -1 0 0 0"));
  const std::string expected =
      "     =========================================================================\n"
      "\n"
      "                      KORVEN for Windows, Version 1.0         \n"
      "\n"
      "                       A Program for the Analysis of \n"
      "                       Flexible Retaining Walls \n"
      "\n"
      "     =========================================================================\n"
      "\n"
      "\n"
      "     Path to file locations      : \n"
      "     Name of input data file     : input.dat\n"
      "     Name of output file         : report.out\n"
      "     Name of plot output file    : plot.out\n"
      "\n"
      "     -------------------------------------------------------------------------\n"
      "                          Time and Date of Analysis\n"
      "     -------------------------------------------------------------------------\n"
      "\n"
      "               Date:  November 14, 2023     Time:  22:13:20\n"
      "\n"
      "\n"
      "      RETAINING WALL TEST                                                   \n"
      "\n"
      "\n"
      "      **************************************************\n"
      "      *        PROGRAM CONTROL PARAMETERS              *\n"
      "      **************************************************\n"
      "\n"
      "      NO OF POINTS FOR SPECIFIED DEFLECTIONS AND SLOPES  =  0\n"
      "      NO OF WALL SECTIONS                                =  0\n"
      "      NO OF CROSS SECTIONS                               =  0\n"
      "      GENERATE EARTH PRESSURE INTERNALLY                 =  0\n"
      "      GENERATE SOIL RESISTANCE (P-Y) CURVES INTERNALLY   =  0\n"
      "      NO OF P-Y MODIFICATION FACTORS FOR GEN. P-Y CURVES =  0\n"
      "      NO OF USER-SPECIFIED SOIL RESISTANCE (P-Y) CURVES  =  0\n"
      "      NO OF TIE BACKS                                    =  0\n"
      "      NO OF STRUTS/RAKERS                                =  0\n"
      "\n"
      "\n"
      "      HEIGHT OF WALL                                     =     20.000 FT\n"
      "      NUMBER OF INCREMENTS                               =         20\n"
      "      INCREMENT LENGTH                                   =     12.000 IN\n" +
      kEnd;
  // The whole report is compared character for character, so a change in any column width, blank
  // line or trailing space in the header or echo fails here.
  EXPECT_EQ(out.report, expected);
  // The monitoring file gets only the title line and the closing text, because no solve is
  // started.
  EXPECT_EQ(
      out.monitor,
      "\n\n      RETAINING WALL TEST                                                   \n" + kEnd);
  EXPECT_EQ(out.status, KORVEN_COMPLETED);
}

// Per these cases, the drive is always empty. A dot inside a folder name does not start an
// extension, a name that begins with a dot has no extension, and an extension keeps at most four
// characters with its dot, so ".input" becomes ".inpu".
TEST(Header, SplitsPathsByThisPlatformsRules) {
  struct Case {
    std::string path, folder, name, ext;
  } cases[] = {
      {"/home/eng/walls/stage.dat", "/home/eng/walls/", "stage", ".dat"},
      {"stage.dat", "", "stage", ".dat"},
      {"walls/stage", "walls/", "stage", ""},
      {"/a.b/stage.input", "/a.b/", "stage", ".inpu"},
      {"/tmp/.hidden", "/tmp/", ".hidden", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const PathParts p = split_path(c.path);
    EXPECT_EQ(p.drive, "") << c.path;
    EXPECT_EQ(p.folder, c.folder) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.extension, c.ext) << c.path;
  }
}

// The header's date line and its problem line are checked on a store prepared by hand, with no
// input read.
TEST(Header, DateAtMidnightAndProblemCounterInItsField) {
  Store store;
  store.run.version = "V";
  store.control.TITLE = "LATER TITLE";
  store.run.first_title = "FIRST TITLE";
  // The variable is saved here so it can be put back at the end, because the environment is shared
  // by the whole test process.
  const char* old = std::getenv("SOURCE_DATE_EPOCH");
  const std::string saved = old != nullptr ? old : "";
  // 86400 seconds is exactly one day, so the time shows as 00:00:00.
  setenv("SOURCE_DATE_EPOCH", "86400", 1);  // 2 January 1970, 00:00:00 UTC
  struct Case {
    int nprob, nstage;
    // As these cases show, a counter of 10 fits its two-character field and 100 prints as
    // asterisks. With NSTAGE 0 and the first problem, the store's current TITLE is shown with no
    // lead; a second problem without stages gets "Long Term :" and the first title.
    std::string lead, title;  // the problem line: its lead and its title as A70
  } cases[] = {
      {10, 12, "      Stage No :10  ", "FIRST TITLE"},
      {100, 120, "      Stage No :**  ", "FIRST TITLE"},
      {1, 0, "      ", "LATER TITLE"},
      {2, 1, "      Long Term :  ", "FIRST TITLE"},
  };
  for (const Case& c : cases) {
    store.run.nprob = c.nprob;
    store.control.NSTAGE = c.nstage;
    // run_step runs only write_header on this store with empty input, so the report holds just the
    // header.
    const auto out = testing::run_step(store, "", [](Store& s) { write_header(s); });
    // The title is padded with spaces to 70 characters, so the expected line ends at a fixed
    // column whatever its length.
    const std::string tail = "               Date:  January 02, 1970     Time:  00:00:00\n\n\n" +
                             c.lead + c.title + std::string(70 - c.title.size(), ' ') + "\n";
    EXPECT_TRUE(ends_with(out.report, tail)) << out.report;
  }
  // The variable is restored or removed, matching how it was found, so later tests see the same
  // environment as before.
  if (old != nullptr) {
    setenv("SOURCE_DATE_EPOCH", saved.c_str(), 1);
  } else {
    unsetenv("SOURCE_DATE_EPOCH");
  }
}

// With IUNIT 2, lengths are echoed in metres. The WALL record writes its tolerance with a D
// exponent, 1.0D-4, and the echo shows it as 1.000E-04.
TEST(Control, EchoesSiWallIterationLimitsAndHingeLines) {
  const auto out = run_case(
      problem("2 0 0 0 0 0 0 0 0 0 0 1 0 0 2", "10 0.5 0.05 1.0D-4 0 1 5 25 0 0 0") + "-1\n");
  EXPECT_NE(out.report.find("      CONSIDER ZERO MOMENT (AASHTO HINGE MODEL) IN WALL\n"
                            "      AT TIE BACK LOCATIONS EXCEPT TOP ONE\n\n\n"),
            std::string::npos);
  EXPECT_NE(
      out.report.find("      HEIGHT OF WALL                                     =      5.000  M\n"
                      "      NUMBER OF INCREMENTS                               =         10\n"
                      "      INCREMENT LENGTH                                   =      0.500  M\n"
                      "      MAXIMUM ALLOWABLE DEFLECTION                       =      0.050  M\n"
                      "      DEFLECTION CLOSURE TOLERANCE                       =  1.000E-04  M\n"
                      "      MAXIMUM NUMBER OF ITERATIONS                       =         25\n"),
      std::string::npos)
      << out.report;
}

TEST(Control, SpecifiedPointsEchoAndLimits) {
  // NSPEC negative ends the run after the WALL echo, without a message.
  auto out = run_case(problem("1 -1 0 0 0 0 0 0 0 0 0 0 0 0 0", "10 12 1 0.001 0 12 120 0 0 0 0"));
  EXPECT_TRUE(ends_with(
      out.report, "INCREMENT LENGTH                                   =     12.000 IN\n" + kEnd));

  // Twenty points are accepted; equal stations are in order; CASE 7 reads as 3.
  std::string points;
  // For i = 0 to 18, i / 2 gives the stations 0, 0, 1, 1, up to 9. This makes pairs of equal
  // stations that never decrease, and the last point at station 12 brings the count to 20.
  for (int i = 0; i < 19; ++i) points += "1 " + std::to_string(i / 2) + " 0.0 0.0\n";
  points += "7 12 0.25 -0.001\n-1\n";
  out = run_case(problem("1 20 0 0 0 0 0 0 0 0 0 0 0 0 0", "20 12 1 0.001 0 12 240 0 0 0 0") +
                 points);
  EXPECT_NE(out.report.find("      *        SPECIFIED DEFLECTIONS AND SLOPES        *\n"
                            "      **************************************************\n"
                            "\n"
                            "          STA      CASE       DEFLECTION        SLOPE\n"
                            "                                 FT              RAD\n"
                            "            0        1         0.000E+00         NONE\n"),
            std::string::npos)
      << out.report;
  // The point's values are echoed in E format, so 0.25 prints as 0.250E+00 and -0.001 prints as
  // -0.100E-02.
  EXPECT_NE(out.report.find("           12        7         0.250E+00     -0.100E-02\n"),
            std::string::npos);

  // Twenty-one stop the run before any point is read.
  out = run_case(problem("1 21 0 0 0 0 0 0 0 0 0 0 0 0 0", "20 12 1 0.001 0 12 240 0 0 0 0"));
  // NSPEC 21 is more than the 20 points allowed. The run stops right after the table heading,
  // whose last word is the RAD unit, before any point line.
  EXPECT_EQ(out.status, KORVEN_ERROR_STOP);
  EXPECT_TRUE(
      ends_with(out.report, "RAD\n\n\n     TOO MUCH DATA FOR AVAILABLE STORAGE\n\n\n" + kEnd))
      << out.report;

  // A decreasing station stops the run.
  out = run_case(problem("1 2 0 0 0 0 0 0 0 0 0 0 0 0 0", "20 12 1 0.001 0 12 240 0 0 0 0") +
                 "2 5 0 0.01\n1 4 0.0 0\n");
  EXPECT_EQ(out.status, KORVEN_ERROR_STOP);
  // The first point is echoed before the check fails, so the report ends with its slope followed
  // by the stop message.
  EXPECT_TRUE(ends_with(
      out.report, "NONE         0.100E-01\n\n\n     ERROR STOP -- STATIONS NOT IN ORDER\n" + kEnd))
      << out.report;
  // The monitoring file gets only the title and the closing text: no iteration is started.
  EXPECT_EQ(out.monitor,
            "\n\n      " + std::string("RETAINING WALL TEST") + std::string(51, ' ') + "\n" + kEnd);

  // A slope point at the tip has no station below it.
  out = run_case(problem("1 1 0 0 0 0 0 0 0 0 0 0 0 0 0", "20 12 1 0.001 0 12 240 0 0 0 0") +
                 "2 21 0 0.01\n");
  EXPECT_EQ(out.status, KORVEN_INPUT_ERROR);
  EXPECT_NE(out.message.find("specified point 1"), std::string::npos) << out.message;

  // Points whose equation rows overlap end the run before any solve.
  out = run_case(problem("1 2 0 0 0 0 0 0 0 0 0 0 0 0 0", "20 12 1 0.001 0 12 240 0 0 0 0") +
                 "2 3 0 0\n1 4 0 0\n");
  EXPECT_EQ(out.status, KORVEN_INPUT_ERROR);
  EXPECT_NE(out.message.find("specified point 2"), std::string::npos) << out.message;
  EXPECT_EQ(out.monitor.find("ITERATION"), std::string::npos);
}

// IUNIT 3, zero increments and a zero increment length are refused as input errors. 410 increments
// and 101 wall sections are more than storage holds and give an error stop. Every case still ends
// with kEnd.
TEST(Control, RejectsUnusableWallAndUnitValues) {
  struct Case {
    std::string control, wall;
    int status;
    std::string text;  // in the report
  } cases[] = {
      {"3 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "20 12 1 0.001 0 12 240 0 0 0 0", KORVEN_INPUT_ERROR,
       "IUNIT"},
      {"1 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "410 12 1 0.001 0 12 240 0 0 0 0", KORVEN_ERROR_STOP,
       "     TOO MUCH DATA FOR AVAILABLE STORAGE\n"},
      {"1 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "0 12 1 0.001 0 12 240 0 0 0 0", KORVEN_INPUT_ERROR,
       "NINC"},
      {"1 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "10 0 1 0.001 0 12 240 0 0 0 0", KORVEN_INPUT_ERROR, "DX"},
      // More wall sections than the table holds: stopped before any is read.
      {"1 0 101 0 0 0 0 0 0 0 0 0 0 0 0", "20 12 1 0.001 0 12 240 0 0 0 0", KORVEN_ERROR_STOP,
       "IN\n\n                    \n\n\n     TOO MUCH DATA FOR AVAILABLE STORAGE\n\n\n"},
  };
  for (const Case& c : cases) {
    const auto out = run_case(problem(c.control, c.wall));
    EXPECT_EQ(out.status, c.status) << c.control << " / " << c.wall;
    EXPECT_NE(out.report.find(c.text), std::string::npos) << out.report;
    EXPECT_TRUE(ends_with(out.report, kEnd)) << out.report;
  }
}

// A cantilever held at its tip with a load at its top: a whole problem that
// ends with the CONTINUE value given.
std::string cantilever(const std::string& title, int nstage, int kcont, int nspec = 1,
                       int ninc = 10) {
  // The specified point "3 ninc 0 0" holds the tip station, and the top load is 1000 lb. With
  // nspec above 20, the problem's points exceed storage and its stage stops the run, as in the
  // driver test below.
  return title + "\n1 " + std::to_string(nspec) + " 1 1 0 0 0 0 " + std::to_string(nstage) +
         " 0 0 0 0 0 0\n" + std::to_string(ninc) + " 12 10 0.001 0 12 120 10 0 0 0\n" + "3 " +
         std::to_string(ninc) +
         " 0 0\n"
         "0 10 1\n"
         "0 0 0 0\nSTEEL\n12 0 0 0 0 0 0 0\n0 0 0 1000 0 0 0 0 29000000 0 0 0\n"
         "0 0 0 0 0 0 0 0 0\nCAT\n0 0\n"
         "1\n1 0 0 1000 0 0\n"
         "0\n" +
         std::to_string(kcont) + "\n";
}

// The search resumes one character after each match, so overlapping matches are counted too.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// CONTINUE values 1, 2 and 3 chain three stages. The line after the last stage is never read, so
// it cannot affect the status.
TEST(Driver, StagesAndLongTermProblemsChainedByContinue) {
  // Three stages: each header names its stage and the first title.
  auto out =
      run_case(cantilever("EXCAVATION TO 4 FT", 3, 1) + cantilever("EXCAVATION TO 8 FT", 3, 2) +
               cantilever("EXCAVATION TO 10 FT", 3, 3) + "text after the last stage\n");
  EXPECT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  // Every stage's lines carry the first stage's title, so only the stage number changes between
  // the three lines searched for.
  const std::string stage = "      Stage No : %d  EXCAVATION TO 4 FT";
  for (int n = 1; n <= 3; ++n) {
    char line[80];
    std::snprintf(line, sizeof line, stage.c_str(), n);
    EXPECT_EQ(count(out.report, line), 2u) << line;  // header and solver heading
    EXPECT_NE(out.monitor.find(line), std::string::npos) << line;
  }
  // There is one header per stage but only one closing text for the whole run.
  EXPECT_EQ(count(out.report, "KORVEN for Windows"), 3u);
  EXPECT_EQ(count(out.report, "END OF ANALYSIS"), 1u);
  EXPECT_TRUE(ends_with(out.report, kEnd));

  // No staging, CONTINUE 1: the second problem is the long-term case.
  out = run_case(cantilever("SHORT TERM", 0, 1) + cantilever("IGNORED TITLE", 0, 0));
  EXPECT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  EXPECT_NE(out.report.find("\n      SHORT TERM   "), std::string::npos);
  EXPECT_NE(out.report.find("\n      Long Term :  SHORT TERM   "), std::string::npos);
  EXPECT_EQ(out.report.find("IGNORED TITLE"), std::string::npos);
  EXPECT_EQ(count(out.report, "END OF ANALYSIS"), 1u);

  // An error stop in the second of three stages: the third is not read.
  out = run_case(cantilever("STAGE ONE", 3, 1) + cantilever("STAGE TWO", 3, 2, 21) + "garbage\n");
  EXPECT_EQ(out.status, KORVEN_ERROR_STOP);
  EXPECT_EQ(count(out.report, "KORVEN for Windows"), 2u);
  EXPECT_TRUE(ends_with(out.report, "     TOO MUCH DATA FOR AVAILABLE STORAGE\n\n\n" + kEnd));
}

// The same Store is passed to both calls, so each call must start from the file set of its own run
// and not from what the previous call left behind.
TEST(Driver, StoreCarriesOverBetweenCalls) {
  // A second call with the same store runs again from its own NAMES.dat.
  Store store;
  const auto first = run_case(cantilever("FIRST CALL", 0, 0), &store);
  const auto second = run_case(cantilever("SECOND CALL", 0, 0), &store);
  EXPECT_EQ(first.status, KORVEN_COMPLETED);
  EXPECT_EQ(second.status, KORVEN_COMPLETED);
  EXPECT_NE(second.report.find("      SECOND CALL"), std::string::npos);
  EXPECT_EQ(second.report.find("FIRST CALL"), std::string::npos);

  // The p-y curves of an earlier call do not act in the first problem of the
  // next: it solves as on a new store.
  const std::string example =
      testing::read_file(std::string(KORVEN_SOURCE_DIR) + "/examples/anchored-wall.dat");
  EXPECT_EQ(run_case(example, &store).status, KORVEN_COMPLETED);
  const std::string wall = cantilever("AFTER A WALL WITH CURVES", 0, 0, 1, 40);
  const auto after = run_case(wall, &store);
  EXPECT_EQ(after.status, KORVEN_COMPLETED) << after.message;
  // The report after a run with p-y curves must equal one made on a fresh store, so no curve data
  // carries over between calls.
  EXPECT_EQ(after.report, run_case(wall).report);
}

// Each malformed input must end with KORVEN_INPUT_ERROR, a report that ends with kEnd, and the
// same message on standard error.
TEST(Driver, MalformedInputEndsInAnOrderlyStop) {
  struct Case {
    std::string input;
    std::string message;  // part of the closing message
  } cases[] = {
      {"", "TITLE"},
      {"TITLE ONLY\n", "CONTROL"},
      {"T\n1 0 0 0 0 0 0\n", "CONTROL"},
      {"T\n1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n20 twelve 1 0.001 0 12 240 0 0 0 0\n", "twelve"},
      {"T\n1 0 0 0 0 0 0 0 0 0 0 0 0 0 99999999999\n", "CONTROL"},
      {std::string("\x00\xff\x01garbage\n\x7f\x80,,,*/\n", 18), ""},
  };
  for (const Case& c : cases) {
    const auto out = run_case(c.input);
    EXPECT_EQ(out.status, KORVEN_INPUT_ERROR) << c.input;
    EXPECT_NE(out.message.find(c.message), std::string::npos) << out.message;
    EXPECT_TRUE(ends_with(out.report, kEnd)) << out.report;
    EXPECT_NE(out.err.find(out.message), std::string::npos) << out.err;
  }
  // The reason after two empty lines, then the end of run; the monitoring
  // file gets the end of run only.
  const auto out = run_case("T\n1 0 0 0 0 0 0\n");
  // The report ends with two empty lines, the message after " *** ", and then kEnd.
  EXPECT_TRUE(ends_with(out.report, "\n\n *** " + out.message + "\n" + kEnd)) << out.report;
  EXPECT_EQ(out.message,
            "line 2, record CONTROL: end of the file before the record was complete; the record "
            "takes 15 values");
  // Here the monitoring file holds kEnd alone, with no title line.
  EXPECT_EQ(out.monitor, kEnd);
}

TEST(Driver, RunFilesMissingOrShort) {
  // No NAMES.dat: nothing can be opened; the reason goes to standard error.
  auto out = run_with_names("", nullptr);
  EXPECT_EQ(out.status, KORVEN_INPUT_ERROR);

  // NAMES.dat without its first four lines: an orderly stop before any file is opened.
  for (const char* names : {"v\n", "v\n\n\n"}) {
    out = run_with_names(names, nullptr);
    EXPECT_EQ(out.status, KORVEN_INPUT_ERROR) << names;
    EXPECT_EQ(out.message.rfind("line ", 0), 0u) << out.message;
    EXPECT_NE(out.message.find(", record NAMES.dat: "), std::string::npos) << out.message;
    EXPECT_NE(out.err.find(out.message), std::string::npos) << out.err;
    EXPECT_TRUE(testing::read_file(out.dir + "/report.out").empty());
  }

  // NAMES.dat with eight lines: the two-line message, and the run goes on.
  const std::string input =
      problem("1 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "20 12 1 0.001 0 12 240 -1 0 0 0");
  // This NAMES.dat has eight lines, where consumer.c writes ten. The two-line notice goes to
  // standard error, yet the run still reads its input and completes.
  out = run_with_names("v\n\n\n0\ninput.dat\nreport.out\nplot.out\nmonitor.out\n", &input);
  EXPECT_EQ(out.err,
            " PLEASE CREATE AN INPUT DATA FILE AND SAVE IT\n BEFORE COMPUTATION.  TRY IT AGAIN!\n");
  EXPECT_EQ(out.status, KORVEN_COMPLETED);
  EXPECT_TRUE(ends_with(out.report, kEnd));

  // A missing input data file is reported and not created.
  out = run_with_names("v\n\n\n0\nnone.dat\nreport.out\nplot.out\nmonitor.out\np\ne\n", nullptr);
  EXPECT_EQ(out.status, KORVEN_INPUT_ERROR);
  EXPECT_NE(out.report.find("none.dat"), std::string::npos);
  EXPECT_TRUE(testing::read_file(out.dir + "/none.dat").empty());
}

}  // namespace
}  // namespace korven
