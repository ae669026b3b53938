#include "engine/driver.h"

#include <exception>
#include <utility>

#include "engine/run_end.h"
#include "engine/store.h"
#include "input/control.h"
#include "input/loads.h"
#include "input/soil.h"
#include "korven.h"
#include "report/header.h"
#include "report/results.h"
#include "sections/sections.h"
#include "solver/solve.h"
#include "solver/stations.h"

namespace korven {
namespace {

constexpr int kPathWidth = 255;
// NAMES.dat is ten short lines; anything much longer is not one (a device
// that never ends, say) and is not read to its end.
constexpr size_t kNamesLimit = 64 * 1024;
// The input data file is read whole; one on a device that never ends stops
// at this size, far beyond the largest problem set.
constexpr size_t kInputLimit = size_t{64} << 20;

// One console line of the run's ending.
void ending_line(const Store& store, const std::string& line) {
  console(store, ConsoleText::Ending, line + "\n");
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Reads the ten lines of NAMES.dat. Paths that are missing keep what the
// previous call left in them.
void read_names(Store& store) {
  RunState& run = store.run;
  InputFile names;
  if (!names.open("NAMES.dat", kNamesLimit)) {
    if (names.too_long()) {
      input_error("NAMES.dat in the current folder holds more than " +
                  std::to_string(kNamesLimit / 1024) + " kB: it is not a list of the run's files");
    }
    input_error("cannot open NAMES.dat in the current folder");
  }
  std::string unused;
  run.version = names.read_text("NAMES.dat", 12);
  unused = names.read_text("NAMES.dat", 256);
  unused = names.read_text("NAMES.dat", 256);
  int line4 = 0;
  names.read("NAMES.dat", {Field(line4)});
  std::string* paths[] = {&run.input_path,   &run.report_path, &run.plot_path,
                          &run.monitor_path, &run.py_path,     &run.ep_path};
  for (std::string* path : paths) {
    std::string line;
    if (!names.try_read_text(kPathWidth, line)) {
      console(store, ConsoleText::Note,
              " PLEASE CREATE AN INPUT DATA FILE AND SAVE IT\n"
              " BEFORE COMPUTATION.  TRY IT AGAIN!\n");
      return;
    }
    *path = rtrim(line);
  }
}

// Ends the run when a write of the report, the plot-data or the monitoring
// file has failed: a run whose results are lost did not complete.
void check_writes(RunState& run) {
  run.report.check("report file");
  run.plot.check("plot-data file");
  run.monitor.check("monitoring file");
}

// One problem, from TITLE to CONTINUE. Returns true when another follows;
// open tells whether the observer has heard the problem start but not end.
bool run_problem(Store& store, bool& open) {
  RunState& run = store.run;
  run.KCONT = 0;
  read_title_control(store);
  write_header(store);
  open = true;
  if (run.observer) run.observer(ProblemEvent::Started, store);
  store.control.labels = unit_labels(store.control.IUNIT);
  write_control_echo_and_wall(store);
  read_specdef_wallsec(store);
  read_sections(store);
  read_loads_and_supports(store);
  read_pymod(store);
  read_earth_pressure(store);
  if (run.observer) run.observer(ProblemEvent::Loaded, store);
  build_py_curves(store);
  if (run.observer) run.observer(ProblemEvent::CurvesBuilt, store);
  solve_wall(store);
  if (run.observer) run.observer(ProblemEvent::Solved, store);
  read_continue(store);
  check_writes(run);
  open = false;
  if (run.observer) run.observer(ProblemEvent::Ended, store);
  const int nstage = store.control.NSTAGE;
  if (run.KCONT == nstage || run.KCONT == 0) return false;
  write_plot_summary(store);
  run.work.clear();
  return true;
}

void end_of_run(Store& store) {
  RunState& run = store.run;
  for (OutFile* f : {&run.report, &run.monitor}) {
    f->print("/,/,A", {std::string("     END OF ANALYSIS") + std::string(29, ' ')});
  }
  write_plot_closing(store);
}

// Closes every file; the message of the first that could not be written
// in full, or "" when each was.
std::string close_files(RunState& run) {
  std::string failure;
  const std::pair<OutFile*, const char*> files[] = {{&run.report, "report file"},
                                                    {&run.plot, "plot-data file"},
                                                    {&run.monitor, "monitoring file"}};
  for (const auto& [file, what] : files) {
    if (!file->close() && failure.empty()) failure = file->write_failure(what);
  }
  run.input.close();
  run.work.clear();
  return failure;
}

// Opens the files named in store.run and runs every problem of the input.
void run_named_files(Store& store) {
  RunState& run = store.run;
  bool open = false;
  try {
    bool input_open = true;
    if (run.input_text.has_value()) {
      run.input.open_text(*run.input_text);
    } else {
      input_open = run.input.open(run.input_path, kInputLimit);
    }
    run.report.open(run.report_path, run.target(OutputKind::Report));
    run.plot.open(run.plot_path, run.target(OutputKind::Plot));
    run.monitor.open(run.monitor_path, run.target(OutputKind::Monitor));
    run.nprob = 0;
    run.KEPFLAG = 0;
    run.KPYFLAG = 0;
    store.results.KEXCEED = 0;
    store.py.NCURVE = 0;  // the first problem of a call has no curves of its own yet
    if (run.input.too_long()) {
      input_error("the input data file '" + run.input_path + "' holds more than " +
                  std::to_string(kInputLimit >> 20) + " MB: more than any set of problems needs");
    }
    if (!input_open) input_error("cannot open the input data file '" + run.input_path + "'");
    if (!run.report.is_open())
      input_error("cannot create the report file '" + run.report_path + "'");
    while (run_problem(store, open)) {
    }
    end_of_run(store);
  } catch (const RunEnd& end) {
    run.status_message = end.message;
    switch (end.kind) {
      case RunEnd::Kind::ErrorStop:
        run.status = KORVEN_ERROR_STOP;
        run.report.print("/,/,A", {end.message});
        if (end.message == kTooMuchData) run.report.print("/");
        end_of_run(store);
        break;
      case RunEnd::Kind::StopCode:
        run.status = KORVEN_STOP_CODE;
        ending_line(store, end.message);
        break;
      case RunEnd::Kind::InputError:
        run.status = KORVEN_INPUT_ERROR;
        run.report.print("/,/,A", {" *** " + end.message});
        ending_line(store, " *** " + end.message);
        end_of_run(store);
        break;
      case RunEnd::Kind::NotHeld:
        run.status = KORVEN_NOT_HELD;
        run.report.print("/,/,A", {" *** " + end.message});
        ending_line(store, " *** " + end.message);
        end_of_run(store);
        break;
      case RunEnd::Kind::Quiet:
        end_of_run(store);
        break;
    }
  } catch (const std::exception& e) {
    // Not an ending the engine foresees (storage exhausted, say): still an orderly one.
    run.status = KORVEN_INPUT_ERROR;
    run.status_message = std::string("internal error: ") + e.what();
    ending_line(store, " *** " + run.status_message);
    run.report.print("/,/,A", {" *** " + run.status_message});
    end_of_run(store);
  }
  const std::string failure = close_files(run);
  // A run that ended otherwise keeps its own ending; one that completed did
  // not, when its results could not be written.
  if (!failure.empty() && run.status == KORVEN_COMPLETED) {
    run.status = KORVEN_INPUT_ERROR;
    run.status_message = failure;
    ending_line(store, " *** " + failure);
  }
  // A problem the run ended inside is over too, with the run's ending known.
  if (open && run.observer) run.observer(ProblemEvent::Ended, store);
}

}  // namespace

void run_driver(Store& store) {
  RunState& run = store.run;
  run.status = KORVEN_COMPLETED;
  run.status_message.clear();
  try {
    read_names(store);
  } catch (const RunEnd& end) {
    // Nothing is open yet: the reason can only go to standard error.
    run.status = KORVEN_INPUT_ERROR;
    run.status_message = end.message;
    ending_line(store, " " + end.message);
    return;
  }
  run_named_files(store);
}

void run_files(Store& store) {
  store.run.status = KORVEN_COMPLETED;
  store.run.status_message.clear();
  run_named_files(store);
}

}  // namespace korven
