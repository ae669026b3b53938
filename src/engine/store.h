// The problem store: every table that persists across problems and calls.
// The library owns one Store for its lifetime; routines take it by reference.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/files.h"
#include "engine/summary.h"
#include "input/control_tables.h"
#include "input/freeformat.h"
#include "input/row_tables.h"
#include "input/soil_tables.h"
#include "pressure/pressure_tables.h"
#include "report/result_tables.h"
#include "sections/section_tables.h"
#include "solver/py_table.h"
#include "solver/station_arrays.h"

namespace korven {

// The output files of a run, by kind: the index of RunState::texts.
enum class OutputKind { Report, Plot, Monitor, Py, EarthPressure };
constexpr int kOutputKinds = 5;

// Run parameters and open files of one call, and how the last run ended.
struct RunState {
  std::string version;       // version text: first 12 characters of NAMES.dat line 1
  std::string input_path;    // input data file (NAMES.dat line 5)
  std::string report_path;   // report file (line 6)
  std::string plot_path;     // plot-data file (line 7)
  std::string monitor_path;  // monitoring file (line 8)
  std::string py_path;       // p-y curve file (line 9)
  std::string ep_path;       // earth-pressure table file (line 10)
  // The input data file's text, read instead of the file at input_path
  // when given.
  std::optional<std::string> input_text;

  InputFile input;  // logical file 5: the input data file
  OutFile report;   // logical file 6: the report
  OutFile plot;     // logical file 3: the plot-data file
  OutFile monitor;  // logical file 4: the monitoring file

  bool write_files = true;  // false: no output file is made; each is kept in texts only
  bool keep_texts = false;  // each output file's whole text is also kept in texts
  // The text of each output file the run wrote, by OutputKind, when kept;
  // the earth-pressure table and the p-y curve file are then read back from
  // here rather than from their files.
  std::optional<std::string> texts[kOutputKinds];

  // Where the output file of a kind goes, as this run wants it.
  OutTarget target(OutputKind kind) {
    const bool keep = keep_texts || !write_files;
    return {write_files, keep ? &texts[static_cast<int>(kind)] : nullptr};
  }

  int nprob = 0;            // problem counter of the call
  std::string first_title;  // TITLE of the first problem of the call
  int KCONT = 0;            // continuation code of the current problem
  int KEPFLAG = 0;          // CONTROL echo flag: 1 when KEP is 2 or more
  int KPYFLAG = 0;          // CONTROL echo flag: 1 when KPYGEN is 2

  std::vector<std::vector<double>>
      work;  // the 20 working arrays of the earth-pressure step, per problem

  ProblemObserver observer;  // told of each problem's events (ProblemEvent); empty for the C entry
  ConsoleSink console = console_to_stderr;  // receives the console lines; empty: they are dropped

  int status = 0;              // KORVEN_* code of the last run
  std::string status_message;  // closing message of the last run
};

struct Store {
  RunState run;             // run parameters, files and counters
  ControlTables control;    // CONTROL, WALL, SPECDEF, WALLSEC
  SectionTables sections;   // cross sections and moment-curvature tables
  RowTables rows;           // load rows and supports
  SoilTables soil;          // soil, surcharge and earth-pressure input
  PressureTables pressure;  // sublayer profile, coefficients and resultants of the earth pressure
  StationArrays stations;   // per-station arrays of the solver
  PyTable py;               // p-y curve table
  ResultTables results;     // results of the last solve
};

}  // namespace korven
