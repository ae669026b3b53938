// The korven program: usage, run, output folder, exit codes and batches.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli_run.h"
#include "gtest/gtest.h"
#include "run_case.h"

namespace {

using korven::testing::CliResult;
using korven::testing::golden_input;
using korven::testing::read_file;
using korven::testing::write_file;

CliResult korven(const std::string& args, const std::string& redirect = "2>&1") {
  return korven::testing::korven_cli(args, redirect);
}
std::string scratch() { return korven::testing::cli_scratch(); }

TEST(Cli, HelpVersionAndUsageErrors) {
  const CliResult help = korven("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("korven run INPUT... [--out DIR] [--html] [--json FILE] [--csv DIR] "
                          "[--jobs N]"),
            std::string::npos)
      << help.out;
  EXPECT_NE(help.out.find("korven report RUNDIR"), std::string::npos);
  const CliResult v = korven("--version");
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out.rfind("korven ", 0), 0u);
  for (const char* bad : {"", "frobnicate", "run", "run a.dat --out", "run a.dat --jobs 0",
                          "run a.dat --bogus", "report", "report a b"}) {
    const CliResult r = korven(bad);
    EXPECT_EQ(r.code, 2) << bad << "\n" << r.out;
    EXPECT_NE(r.out.find("korven: "), std::string::npos) << bad;
  }
}

TEST(Cli, ExampleWallPrintsItsHeadlineResults) {
  const std::string dir = scratch();
  const CliResult r =
      korven("run " + std::string(KORVEN_SOURCE_DIR) + "/examples/anchored-wall.dat --out " + dir);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("problem 1: ANCHORED SHEET-PILE WALL"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  ANALYSIS COMPLETED\n"), std::string::npos) << r.out;
  // In kip and ft, per foot of wall: 1.676e5 in-lb is 13.97 kip-ft; the
  // sheet pile's stress is M c / I = 1.676e5 * 6 / 184.2 psi.
  for (const char* line : {
           "  moments and shears per 1 ft of wall\n",
           "  largest deflection       0.2403 in     at    14.00 ft\n",
           "  largest moment           -13.97 kip-ft at    13.00 ft\n",
           "  section 1 (PZ27 SHEET PILE): bending stress 5.461 ksi at 13 ft, no allowable "
           "stress given\n",
           "  toe deflection -0.02755 in, rotation -0.001578 rad\n",
           "  tie back 1 at 5 ft, 15 deg: 44.57 kip per tie back (horizontal 43.05 kip, vertical "
           "11.53 kip), 5.571 kip/ft of wall\n",
       }) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  }
  // The same in pounds.
  const CliResult lb = korven("run " + std::string(KORVEN_SOURCE_DIR) +
                              "/examples/anchored-wall.dat --units lb --out " + dir);
  EXPECT_NE(lb.out.find("  largest moment       -1.397e+04 lb-ft  at    13.00 ft\n"),
            std::string::npos)
      << lb.out;
  EXPECT_NE(lb.out.find("bending stress 5461 psi"), std::string::npos) << lb.out;
}

TEST(Cli, RunWritesFilesBesideTheInputAndReportsTheEnding) {
  const std::string dir = scratch();
  write_file(dir + "/wall.dat",
             "CLI WALL\n1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n20 12 1 0.001 0 12 240 -1 0 0 0\n");
  CliResult r = korven(dir + "/wall.dat");
  EXPECT_EQ(r.code, 2);  // no command
  r = korven("run " + dir + "/wall.dat");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("problem 1: CLI WALL"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(dir + "/wall/wall.out"), std::string::npos) << r.out;
  EXPECT_NE(read_file(dir + "/wall/wall.out").find("END OF ANALYSIS"), std::string::npos);
  EXPECT_NE(read_file(dir + "/wall/NAMES.dat").find(dir + "/wall.dat\n"), std::string::npos);

  // Bad input: non-zero exit and a one-line reason on standard error.
  write_file(dir + "/bad.dat", "BAD\n1 0 0 zero\n");
  r = korven("run " + dir + "/bad.dat --out " + dir + "/elsewhere");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("korven: " + dir + "/bad.dat: the run ended on an input error"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(read_file(dir + "/elsewhere/bad.out").empty());

  r = korven("run " + dir + "/missing.dat");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("cannot read the input data file"), std::string::npos);
}

// A load on a wall without supports, springs or soil: non-zero exit, and
// the reason in words.
TEST(Cli, WallThatNothingHoldsExitsNonZeroWithTheReason) {
  const std::string dir = scratch();
  write_file(dir + "/free.dat",
             "FREE\n1 0 1 1 0 0 0 0 0 0 0 0 0 0 0\n10 12.0 1.0 0.001 0 12 120 0 0 0 0\n0 10 1\n"
             "0 0 0 0\nSTEEL\n12 0 0 0 0 0 0 0\n0 0 0 1000 0 0 0 0 29000000 0 0 0\n"
             "0 0 0 0 0 0 0 0 0\nCAT\n0 0\n1\n1 0 0 100 0 0\n0\n0\n");
  const CliResult r = korven("run " + dir + "/free.dat");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("ended without a solution: the wall is not held"), std::string::npos)
      << r.out;
}

// A problem that fails to close still reports how it ended, says that it
// has no results, and did not complete.
TEST(Cli, SummaryOfAProblemWithoutResults) {
  const std::string dir = scratch();
  std::string input = read_file(std::string(KORVEN_SOURCE_DIR) + "/examples/anchored-wall.dat");
  // One iteration allowed: the anchored wall needs three to close.
  const std::string wall = "30 12.0 6.0 0.0001 216.0 12.0 360.0 100 0 0 0\n";
  ASSERT_NE(input.find(wall), std::string::npos);
  input.replace(input.find(wall), wall.size(), "30 12.0 6.0 0.0001 216.0 12.0 360.0 1 0 0 0\n");
  write_file(dir + "/limit.dat", input);
  const CliResult r = korven("run " + dir + "/limit.dat");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("  MAXIMUM NUMBER OF ITERATIONS REACHED, SOLUTION NOT CLOSED WITHIN "
                       "SPECIFIED TOLERANCE\n  no results written for this problem\n"),
            std::string::npos)
      << r.out;
}

// The last line of a text, without its newline.
std::string last_line(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const size_t at = text.rfind('\n');
  return at == std::string::npos ? text : text.substr(at + 1);
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Standard output and standard error of one command, apart.
struct Split {
  int code = -1;    // exit code
  std::string out;  // standard output
  std::string err;  // standard error
};

Split korven_split(const std::string& args, const std::string& dir) {
  const std::string err_file = dir + "/stderr.txt";
  const CliResult r = korven(args, "2>" + err_file);
  Split s{r.code, r.out, read_file(err_file)};
  std::remove(err_file.c_str());
  return s;
}

// One input of the endings table: its text, and what the program says of it.
struct Ending {
  const char* name;      // file name without .dat
  std::string input;     // input data
  bool completed;        // every problem ended on ANALYSIS COMPLETED
  std::string said;      // the line of its summary that says how it went ("" : none expected)
  const char* not_said;  // a text its output must not hold ("" : none)
};

std::vector<Ending> endings() {
  const std::string free_wall =
      "FREE\n1 0 1 1 0 0 0 0 0 0 0 0 0 0 0\n10 12.0 1.0 0.001 0 12 120 0 0 0 0\n0 10 1\n"
      "0 0 0 0\nSTEEL\n12 0 0 0 0 0 0 0\n0 0 0 1000 0 0 0 0 29000000 0 0 0\n"
      "0 0 0 0 0 0 0 0 0\nCAT\n0 0\n1\n1 0 0 100 0 0\n0\n0\n";
  using korven::testing::loaded_cantilever;
  return {
      {"completed", loaded_cantilever("10.0"), true, "run completed", "did not complete"},
      {"deflection", loaded_cantilever("1.0E-6"), false,
       "problem 1 did not complete: MAX ALLOWABLE DEFLECTION EXCEEDED AT ", ""},
      {"second-deflection", loaded_cantilever("10.0", 50, 1) + loaded_cantilever("1.0E-6"), false,
       "problem 2 did not complete: MAX ALLOWABLE DEFLECTION EXCEEDED AT ",
       "problem 1 did not complete"},
      {"iterations", loaded_cantilever("10.0", 1), false,
       "problem 1 did not complete: MAXIMUM NUMBER OF ITERATIONS REACHED", ""},
      {"input-error", "BAD\n1 0 0 zero\n", false,
       "the run ended on an input error: line 2, record CONTROL, field 4", ""},
      {"stop-code", korven::testing::stop_code_input(), false,
       "problem 1 did not complete: the run ended on a stop code: stop 4: ", ""},
      {"error-stop", read_file(golden_input("specdef-error-stop")), false,
       "problem 1 did not complete: the run ended on an error stop: ERROR STOP -- STATIONS NOT "
       "IN ORDER",
       ""},
      {"not-held", free_wall, false,
       "problem 1 did not complete: the run ended without a solution: the wall is not held", ""},
      // A negative iteration limit ends the run before any solution, as the
      // input asks: nothing failed.
      {"asked-to-end", "ASKED\n1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n20 12 1 0.001 0 12 240 -1 0 0 0\n",
       true, "run completed", "did not complete"},
  };
}

// Each ending alone: the exit status, the summary line that says how it
// went, the last line, and on standard error the same words once, naming
// the input, with none of the engine's own console lines.
TEST(Cli, ExitStatusAndLastLineOfEachEnding) {
  const std::string dir = scratch();
  for (const Ending& e : endings()) {
    SCOPED_TRACE(e.name);
    const std::string input = dir + "/" + e.name + ".dat";
    write_file(input, e.input);
    const Split r = korven_split("run " + input, dir);
    EXPECT_EQ(r.code, e.completed ? 0 : 1) << r.out << r.err;
    EXPECT_EQ(last_line(r.out), e.completed ? "the input completed" : "the input did not complete")
        << r.out;
    EXPECT_EQ(count_of("\n" + r.out, "\n" + e.said), 1u) << r.out;
    if (*e.not_said != '\0') {
      EXPECT_EQ(count_of(r.out + r.err, e.not_said), 0u) << r.out;
    }
    // korven check's warnings come first: the soil of the stop-code input
    // ends above the tip, which is the hint its stop needs, and the
    // error-stop input ends where its run stops.
    std::string err = r.err;
    while (err.rfind("korven: warning: ", 0) == 0) err.erase(0, err.find('\n') + 1);
    const std::string name = e.name;
    EXPECT_EQ(err != r.err, name == "stop-code" || name == "error-stop") << r.err;
    if (e.completed) {
      EXPECT_EQ(err, "");
    } else {
      const std::string said = e.said.substr(0, e.said.find(':'));
      EXPECT_EQ(err.rfind("korven: " + input + ": " + e.said, 0), 0u) << r.err;
      EXPECT_EQ(count_of(err, "\n"), 1u) << r.err;
      EXPECT_EQ(count_of(err, said), 1u) << r.err;
    }
    EXPECT_EQ(r.err.find(" *** "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("READ SOIL DATA"), std::string::npos) << r.err;
  }
}

// All the endings in one command, one after another and in three processes
// at once: the same standard output and standard error, a failure message
// for each input that did not complete, once, and a last line that counts
// them.
TEST(Cli, MixOfInputsCountsThoseThatDidNotComplete) {
  const std::string dir = scratch();
  std::string inputs;
  size_t failing = 0;
  const std::vector<Ending> all = endings();
  for (const Ending& e : all) {
    write_file(dir + "/" + e.name + ".dat", e.input);
    inputs += " " + dir + "/" + e.name + ".dat";
    failing += e.completed ? 0 : 1;
  }
  inputs += " " + dir + "/missing.dat";
  ++failing;
  const std::string last = std::to_string(failing) + " of " + std::to_string(all.size() + 1) +
                           " inputs did not complete";
  const Split one = korven_split("run" + inputs + " --out " + dir + "/one", dir);
  EXPECT_EQ(one.code, 1);
  EXPECT_EQ(last_line(one.out), last) << one.out;
  for (const Ending& e : all) {
    const std::string input = dir + "/" + e.name + ".dat";
    EXPECT_EQ(count_of(one.out, "input " + input + "\n"), 1u) << e.name;
    EXPECT_EQ(count_of(one.err, "korven: " + input + ": "), e.completed ? 0u : 1u) << e.name << "\n"
                                                                                   << one.err;
  }
  EXPECT_EQ(count_of(one.err, "korven: " + dir + "/missing.dat: cannot read the input data file\n"),
            1u)
      << one.err;
  // One line per input that failed, besides the warnings of korven check.
  EXPECT_EQ(count_of(one.err, "\n") - count_of(one.err, "korven: warning: "), failing) << one.err;

  const Split three = korven_split("run" + inputs + " --out " + dir + "/one --jobs 3", dir);
  EXPECT_EQ(three.code, 1);
  EXPECT_EQ(three.out, one.out);
  EXPECT_EQ(three.err, one.err);

  // Without the failing ones, every input completed.
  const Split good = korven_split(
      "run " + dir + "/completed.dat " + dir + "/asked-to-end.dat --out " + dir + "/good --jobs 2",
      dir);
  EXPECT_EQ(good.code, 0) << good.out << good.err;
  EXPECT_EQ(last_line(good.out), "all 2 inputs completed");
  EXPECT_EQ(good.err, "");
  const Split none = korven_split(
      "run " + dir + "/deflection.dat " + dir + "/missing.dat --out " + dir + "/none", dir);
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(last_line(none.out), "none of the 2 inputs completed");
}

// The engine's console lines (the generator's line and the curve count
// here) stay off standard error unless --verbose, which passes them on
// marked with their input, in input order under --jobs too.
TEST(Cli, EngineConsoleLinesOnlyWithVerbose) {
  const std::string dir = scratch();
  const std::string a = dir + "/a.dat", b = dir + "/b.dat";
  write_file(a, read_file(golden_input("soft-clay")));
  write_file(b, read_file(golden_input("soft-clay")));
  const Split quiet = korven_split("run " + a, dir);
  EXPECT_EQ(quiet.code, 0);
  EXPECT_EQ(quiet.err, "");
  const Split verbose = korven_split("run " + a + " --verbose", dir);
  EXPECT_EQ(verbose.code, 0);
  EXPECT_EQ(verbose.out, quiet.out);
  EXPECT_EQ(verbose.err, "korven: " + a + ": READ SOIL DATA....\nkorven: " + a + ": 5\n");
  const Split both =
      korven_split("run " + a + " " + b + " --out " + dir + "/both --verbose --jobs 2", dir);
  EXPECT_EQ(both.err, "korven: " + a + ": READ SOIL DATA....\nkorven: " + a + ": 5\nkorven: " + b +
                          ": READ SOIL DATA....\nkorven: " + b + ": 5\n");

  // An ending is told once, by the program, with --verbose too.
  const std::string bad = dir + "/bad.dat";
  write_file(bad, "BAD\n1 0 0 zero\n");
  const Split ended = korven_split("run " + bad + " --verbose", dir);
  EXPECT_EQ(ended.code, 1);
  EXPECT_EQ(count_of(ended.err, "cannot read \"zero\""), 1u) << ended.err;
}

const char* const kOutputs[] = {".out", ".plt", ".mon"};

// Several inputs in one command: each gives byte for byte what it gives when
// run alone, whether they run one after another in one process or in
// several processes at once; the exit status says whether all completed.
TEST(Cli, BatchGivesEachInputWhatItGivesAlone) {
  const std::string dir = scratch();
  const std::vector<std::string> cases = {"soft-clay", "anchored", "specdef-error-stop", "sand"};
  std::string inputs;
  for (const std::string& c : cases) {
    write_file(dir + "/" + c + ".dat", read_file(golden_input(c)));
    inputs += " " + dir + "/" + c + ".dat";
  }
  const CliResult batch = korven("run" + inputs + " --out " + dir + "/runs", "2>/dev/null");
  EXPECT_EQ(batch.code, 1) << batch.out;  // the error stop
  EXPECT_NE(batch.out.find("1 of 4 inputs did not complete\n"), std::string::npos) << batch.out;
  size_t report_lines = 0;
  for (size_t at = batch.out.find("\nreport: "); at != std::string::npos;
       at = batch.out.find("\nreport: ", at + 1)) {
    ++report_lines;
  }
  EXPECT_EQ(report_lines, cases.size()) << batch.out;
  EXPECT_NE(batch.out.find("input " + dir + "/sand.dat\n"), std::string::npos);

  std::vector<std::string> together;
  for (const std::string& c : cases) {
    for (const char* ext : kOutputs) {
      together.push_back(read_file(dir + "/runs/" + c + "/" + c + ext));
      EXPECT_FALSE(together.back().empty()) << c << ext;
    }
  }
  // The same folders again, each input alone, then all in three processes.
  size_t k = 0;
  for (const std::string& c : cases) {
    const CliResult alone = korven("run " + dir + "/" + c + ".dat --out " + dir + "/runs/" + c);
    EXPECT_EQ(alone.code, c == "specdef-error-stop" ? 1 : 0) << alone.out;
    for (const char* ext : kOutputs) {
      EXPECT_EQ(read_file(dir + "/runs/" + c + "/" + c + ext), together[k++]) << c << ext;
    }
  }
  const CliResult parallel =
      korven("run" + inputs + " --out " + dir + "/runs --jobs 3", "2>/dev/null");
  EXPECT_EQ(parallel.code, 1);
  EXPECT_EQ(parallel.out, batch.out);
  k = 0;
  for (const std::string& c : cases) {
    for (const char* ext : kOutputs) {
      EXPECT_EQ(read_file(dir + "/runs/" + c + "/" + c + ext), together[k++]) << c << ext;
    }
  }

  const CliResult good =
      korven("run " + dir + "/anchored.dat " + dir + "/sand.dat --out " + dir + "/good --jobs 2");
  EXPECT_EQ(good.code, 0) << good.out;
  EXPECT_NE(good.out.find("all 2 inputs completed\n"), std::string::npos);
  EXPECT_EQ(korven("run " + dir + "/sand.dat " + dir + "/sand.dat --out " + dir + "/x").code, 2);
}

// A rerun into the same folder starts from fresh files: what the last run
// wrote and this one does not (the p-y curve and earth-pressure table files
// of generated soil) is gone, a file that is a link is written through and
// stays a link, and an input that one of the outputs would overwrite is
// refused and left as it was.
TEST(Cli, RerunStartsFromFreshFilesAndSparesLinksAndTheInput) {
  const std::string dir = scratch();
  write_file(dir + "/wall.dat", read_file(golden_input("generated-cantilever-si")));
  CliResult r = korven("run " + dir + "/wall.dat");
  ASSERT_EQ(r.code, 0) << r.out;
  ASSERT_FALSE(read_file(dir + "/wall/wall.pyc").empty());
  ASSERT_FALSE(read_file(dir + "/wall/wall.ept").empty());
  ASSERT_EQ(std::remove((dir + "/wall/wall.mon").c_str()), 0);
  write_file(dir + "/kept.mon", "old text\n");
  ASSERT_EQ(symlink((dir + "/kept.mon").c_str(), (dir + "/wall/wall.mon").c_str()), 0);

  const std::string simple =
      "CLI WALL\n1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n20 12 1 0.001 0 12 240 -1 0 0 0\n";
  write_file(dir + "/wall.dat", simple);
  r = korven("run " + dir + "/wall.dat");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(read_file(dir + "/wall/wall.out").find("CLI WALL"), std::string::npos);
  EXPECT_EQ(access((dir + "/wall/wall.pyc").c_str(), F_OK), -1);
  EXPECT_EQ(access((dir + "/wall/wall.ept").c_str(), F_OK), -1);
  struct stat link_info {};
  ASSERT_EQ(lstat((dir + "/wall/wall.mon").c_str(), &link_info), 0);
  EXPECT_TRUE(S_ISLNK(link_info.st_mode));
  EXPECT_NE(read_file(dir + "/kept.mon").find("CLI WALL"), std::string::npos);

  ASSERT_EQ(mkdir((dir + "/own").c_str(), 0755), 0);
  write_file(dir + "/own/wall.out", simple);
  r = korven("run " + dir + "/own/wall.out --out " + dir + "/own");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("korven: " + dir +
                       "/own/wall.out: the input data file is also an output file of its run"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(read_file(dir + "/own/wall.out"), simple);
}

// What the program writes on a terminal: script(1) gives it one and prints
// what it wrote there (line ends as the terminal gets them, "\r\n").
std::string on_terminal(const std::string& args) {
  const std::string cmd = "SOURCE_DATE_EPOCH=1700000000 script -qec '" +
                          std::string(KORVEN_CLI_PATH) + " " + args + "' /dev/null";
  std::string shown;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) shown.append(buf, n);
    pclose(p);
  }
  return shown;
}

// The progress line goes to standard error only when it is a terminal.
TEST(Cli, ProgressLineOnlyOnATerminal) {
  const std::string dir = scratch();
  write_file(dir + "/anchored.dat", read_file(golden_input("anchored")));
  write_file(dir + "/sand.dat", read_file(golden_input("sand")));
  const std::string args = "run " + dir + "/anchored.dat " + dir + "/sand.dat --out " + dir;
  const CliResult piped = korven(args + "/piped", "2>&1 >/dev/null");
  EXPECT_EQ(piped.code, 0) << piped.out;
  EXPECT_EQ(piped.out.find('\r'), std::string::npos) << piped.out;

  const std::string shown = on_terminal(args + "/tty");
  EXPECT_NE(shown.find("\r\033[Kkorven: [1/2] anchored: problem 1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\r\033[Kkorven: [2/2] sand: problem 1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("all 2 inputs completed"), std::string::npos) << shown;
}

// On a terminal every message and engine line stands on a line of its own,
// never after a progress line; under --jobs only the batch's count is shown
// as progress, and the last line still says how the inputs went.
TEST(Cli, MessagesOnATerminalStandOnLinesOfTheirOwn) {
  const std::string dir = scratch();
  write_file(dir + "/soft.dat", read_file(golden_input("soft-clay")));
  write_file(dir + "/bad.dat", "BAD\n1 0 0 zero\n");
  for (const char* jobs : {"", " --jobs 2"}) {
    SCOPED_TRACE(jobs);
    const std::string shown = on_terminal("run " + dir + "/soft.dat " + dir + "/bad.dat --out " +
                                          dir + "/tty --verbose" + jobs);
    for (const std::string& line :
         {"korven: " + dir + "/soft.dat: READ SOIL DATA....\r\n",
          "korven: " + dir + "/bad.dat: the run ended on an input error: "}) {
      const size_t at = shown.find(line);
      ASSERT_NE(at, std::string::npos) << shown;
      ASSERT_GE(at, 3u);
      EXPECT_TRUE(shown.compare(at - 2, 2, "\r\n") == 0 || shown.compare(at - 3, 3, "\033[K") == 0)
          << shown.substr(0, at + line.size());
    }
    EXPECT_EQ(shown.find("korven: soft: problem"), std::string::npos) << shown;
    const std::string last = "1 of 2 inputs did not complete\r\n";
    ASSERT_GE(shown.size(), last.size());
    EXPECT_EQ(shown.substr(shown.size() - last.size()), last) << shown;
  }
}

}  // namespace
