// Output that cannot be written and run files that never end: each ends
// the run as a failure that names the file and the system's reason, never
// as a completed run, and nothing is read without a bound.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/files.h"
#include "engine/run_end.h"
#include "gtest/gtest.h"
#include "korven.h"
#include "run_case.h"

namespace korven {
namespace {

const std::string kNoSpace = std::strerror(ENOSPC);

// A link in the test's scratch folder to a device that takes no write.
std::string full_link() {
  const std::string link = testing::scratch_dir() + "/full";
  unlink(link.c_str());
  if (symlink("/dev/full", link.c_str()) != 0) ADD_FAILURE() << "cannot link " << link;
  return link;
}

// A write that fails is kept with its reason: nothing more is written, the
// close says so, and check() ends the run naming the file.
TEST(WriteErrors, OutFileKeepsTheReasonOfAFailedWrite) {
  const std::string link = full_link();
  OutFile file;
  ASSERT_TRUE(file.open(link));
  file.print("A", {std::string("a line that the device refuses")});
  try {
    file.check("report file");
    ADD_FAILURE() << "no end of run";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.kind, RunEnd::Kind::InputError);
    EXPECT_EQ(end.message, "cannot write the report file '" + link + "': " + kNoSpace);
  }
  file.put("more text\n");
  EXPECT_FALSE(file.close());
  EXPECT_EQ(file.error(), kNoSpace);
  // A file that took every write closes cleanly.
  ASSERT_TRUE(file.open(testing::scratch_dir() + "/fine.txt"));
  file.put("text\n");
  EXPECT_TRUE(file.close());
  EXPECT_EQ(file.error(), "");
}

struct FullFile {
  const char* what;  // the file as the message names it
  int line;          // its line in NAMES.dat (5 is the input data file)
};

// The anchored wall with FHWA pressure and generated p-y curves writes all
// five files; with any one of them on a full device the run is an input
// error naming that file and the reason, whether the write fails in the
// middle of the run (the tables the engine reads back) or at its end.
TEST(WriteErrors, RunWithAnOutputOnAFullDeviceFails) {
  const std::string input =
      testing::read_file(std::string(KORVEN_SOURCE_DIR) + "/tests/golden/fhwa-anchored/input.dat");
  const FullFile cases[] = {
      {"report file", 6},
      {"plot-data file", 7},
      {"monitoring file", 8},
      {"p-y curve file", 9},
      {"earth-pressure table file", 10},
  };
  for (const FullFile& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string link = full_link();
    std::string names = "1.0\nline 2\nline 3\n0\n";
    const char* files[] = {"input.dat",   "report.out",   "plot.out",
                           "monitor.out", "pycurves.out", "eptable.out"};
    for (int line = 5; line <= 10; ++line) {
      names += (line == c.line ? link : std::string(files[line - 5])) + "\n";
    }
    const auto out = testing::run_with_names(names, &input);
    EXPECT_EQ(out.status, KORVEN_INPUT_ERROR) << out.message;
    EXPECT_EQ(out.message,
              std::string("cannot write the ") + c.what + " '" + link + "': " + kNoSpace);
    EXPECT_NE(out.err.find(out.message), std::string::npos) << out.err;
  }
}

// NAMES.dat on a device that never ends: the run reads a bounded part of
// it and ends on an input error about it, without running out of storage.
TEST(WriteErrors, NamesFileThatNeverEndsIsReadWithABound) {
  for (const char* device : {"/dev/zero", "/dev/full"}) {
    SCOPED_TRACE(device);
    std::string tmpl = testing::scratch_dir() + "/names-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    ASSERT_EQ(symlink(device, (tmpl + "/NAMES.dat").c_str()), 0);
    const auto out = testing::run_in(tmpl);
    EXPECT_EQ(out.status, KORVEN_INPUT_ERROR);
    EXPECT_NE(out.message.find("NAMES.dat in the current folder holds more than 64 kB"),
              std::string::npos)
        << out.message;
  }
}

// The input data file on a device that never ends: an input error naming
// it, once the bound is reached, with the report saying so.
TEST(WriteErrors, InputDataFileThatNeverEndsIsReadWithABound) {
  const std::string names =
      "1.0\nline 2\nline 3\n0\n/dev/zero\nreport.out\nplot.out\nmonitor.out\npycurves.out\n"
      "eptable.out\n";
  const auto out = testing::run_with_names(names, nullptr);
  EXPECT_EQ(out.status, KORVEN_INPUT_ERROR);
  EXPECT_EQ(out.message,
            "the input data file '/dev/zero' holds more than 64 MB: more than any "
            "set of problems needs");
  EXPECT_NE(out.report.find(out.message), std::string::npos);
}

}  // namespace
}  // namespace korven
