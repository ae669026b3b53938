/*
 * Builds a scratch folder for each test from the process id and the test's suite and test names,
 * runs the engine inside it with the working directory switched, and reads its output files back.
 * A gtest listener, appended during static initialisation, deletes each test's folder when the
 * test ends and the process-level folder when the program ends. run_case writes a fixed NAMES.dat
 * and hands off to run_with_names, which makes a unique subfolder and calls run_in. run_step
 * instead drives one step on an existing store, sends its report to a temporary file and turns a
 * thrown RunEnd into fields of its result.
 */
#include "run_case.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/entry.h"
#include "gtest/gtest.h"

namespace korven::testing {

namespace {

std::string base_dir() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
}

// A null test gives the bare korven_<pid> name, the process-level folder removed at program end.
// Parameterised suite and test names contain '/', so slashes are replaced to keep the name a
// single path component.
std::string dir_of(const ::testing::TestInfo* t) {
  std::string name = "korven_" + std::to_string(getpid());
  if (t != nullptr) name += std::string("_") + t->test_suite_name() + "_" + t->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return base_dir() + "/" + name;
}

// Removes the scratch folder of each test when the test ends, whatever its
// outcome.
class ScratchCleaner : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& info) override {
    // The error_code overload keeps a missing folder or a failed removal from throwing inside the
    // listener.
    std::error_code ec;
    std::filesystem::remove_all(dir_of(&info), ec);
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    std::error_code ec;
    std::filesystem::remove_all(dir_of(nullptr), ec);
  }
};

// gtest takes ownership of the appended listener; doing this in a static initialiser installs it
// before any test runs.
const bool kCleanerInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ScratchCleaner);
  return true;
}();

}  // namespace

std::string scratch_dir() {
  const std::string dir = dir_of(::testing::UnitTest::GetInstance()->current_test_info());
  // create_directories does nothing when the folder exists, so repeated calls within one test
  // return the same, already created path.
  std::filesystem::create_directories(dir);
  return dir;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

RunOutput run_with_names(const std::string& names, const std::string* input, Store* store) {
  std::string tmpl = scratch_dir() + "/run-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so several runs within one test each get their own
  // folder.
  char* dir = mkdtemp(tmpl.data());
  if (dir == nullptr) throw std::runtime_error("mkdtemp failed");
  write_file(std::string(dir) + "/NAMES.dat", names);
  if (input != nullptr) write_file(std::string(dir) + "/input.dat", *input);
  return run_in(dir, store);
}

RunOutput run_in(const std::string& dir, Store* store) {
  RunOutput out;
  out.dir = dir;
  char cwd[4096];
  // The working directory is saved before switching because chdir is process-wide and is restored
  // after the engine call.
  if (getcwd(cwd, sizeof cwd) == nullptr || chdir(dir.c_str()) != 0)
    throw std::runtime_error("chdir failed");
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  std::unique_ptr<Store> own;
  // With no caller store, own keeps a fresh one alive until this function returns.
  if (store == nullptr) {
    own = std::make_unique<Store>();
    store = own.get();
  }
  ::testing::internal::CaptureStderr();
  ikorven(*store, KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND);
  out.err = ::testing::internal::GetCapturedStderr();
  if (chdir(cwd) != 0) throw std::runtime_error("chdir back failed");
  char message[1024];
  out.status = ikorven_status(*store, message, sizeof message);
  out.message = message;
  // Outputs are read back under fixed names; a NAMES.dat naming other files gives empty strings
  // here.
  out.report = read_file(out.dir + "/report.out");
  out.plot = read_file(out.dir + "/plot.out");
  out.monitor = read_file(out.dir + "/monitor.out");
  return out;
}

RunOutput run_case(const std::string& input, Store* store) {
  const std::string names =
      "1.0\nline 2\nline 3\n0\ninput.dat\nreport.out\nplot.out\nmonitor.out\npycurves.out\n"
      "eptable.out\n";
  return run_with_names(names, &input, store);
}

StepRun run_step(Store& store, const std::string& input, const std::function<void(Store&)>& step) {
  store.run.input.open_text(input);
  std::string tmpl = scratch_dir() + "/step-XXXXXX";
  char* path = tmpl.data();
  // mkstemp creates the file and returns an open descriptor, closed at once so the report can
  // reopen the same path by name.
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  store.run.report.open(path);
  StepRun out;
  // A RunEnd thrown by the step is recorded in out instead of propagating, and the report is
  // closed either way before it is read back.
  try {
    step(store);
  } catch (const RunEnd& end) {
    out.ended = true;
    out.kind = end.kind;
    out.message = end.message;
  }
  store.run.report.close();
  out.report = read_file(path);
  unlink(path);
  return out;
}

}  // namespace korven::testing
