// Runs the engine on an input text in a scratch folder and returns what it wrote.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/run_end.h"
#include "engine/store.h"

namespace korven::testing {

struct RunOutput {
  std::string report;   // the report file
  std::string plot;     // the plot-data file
  std::string monitor;  // the monitoring file
  std::string err;      // what the run wrote to standard error
  int status = 0;       // KORVEN_* code of the run
  std::string message;  // closing message of the run
  std::string dir;      // the run's folder, inside the test's scratch folder
};

// The scratch folder of the running test, created on first use: a folder of
// its own under TMPDIR (or /tmp), unique to the test and the process (ctest
// runs tests side by side). It and everything in it are removed when the
// test ends.
std::string scratch_dir();

// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);

// Runs input through the engine with the given store (a fresh one when null),
// with NAMES.dat naming input.dat, report.out, plot.out, monitor.out,
// pycurves.out and eptable.out in a new folder inside the test's scratch
// folder. SOURCE_DATE_EPOCH is
// set so that the report header is reproducible.
RunOutput run_case(const std::string& input, Store* store = nullptr);

// Runs with a NAMES.dat text of the caller's (names paths relative to the
// scratch folder) and optionally an input.dat.
RunOutput run_with_names(const std::string& names, const std::string* input,
                         Store* store = nullptr);

// Runs in a folder the caller has made and filled (NAMES.dat and what it
// names); the report, plot-data and monitoring files are read back by the
// names run_case gives them.
RunOutput run_in(const std::string& dir, Store* store = nullptr);

// What one step of a problem wrote, and how it ended.
struct StepRun {
  std::string report;                       // the report text the step wrote
  bool ended = false;                       // the run ended inside the step
  RunEnd::Kind kind = RunEnd::Kind::Quiet;  // how, when it ended
  std::string message;                      // the RunEnd message, when it ended
};

// Runs one step on a store whose input data file is the given text and
// whose report goes to a scratch file; catches the end of run.
StepRun run_step(Store& store, const std::string& input, const std::function<void(Store&)>& step);

}  // namespace korven::testing
