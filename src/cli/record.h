// The run record: how a run of the command line ended and what each of its
// problems gave, kept beside the run's files for the page and the exports,
// and the paths of those files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/summary.h"
#include "nlohmann/json.hpp"
#include "results/results_model.h"
#include "results/units.h"

namespace korven::cli {

namespace fs = std::filesystem;

// The files of one run, as NAMES.dat names them.
struct RunPaths {
  fs::path dir;       // output folder, holding NAMES.dat
  std::string stem;   // input file name without its extension
  fs::path input;     // input data file
  fs::path report;    // report (.out)
  fs::path plot;      // plot-data file (.plt)
  fs::path monitor;   // monitoring file (.mon)
  fs::path pycurves;  // p-y curve file (.pyc)
  fs::path eptable;   // earth-pressure table file (.ept)

  fs::path record() const { return dir / (stem + ".summary.json"); }
  fs::path page() const { return dir / (stem + ".html"); }
};

// Paths of a run of input into the folder dir.
RunPaths run_paths(const fs::path& input, const fs::path& dir);
// Paths of a run already made, from the NAMES.dat of its folder; throws
// std::runtime_error when the folder holds none.
RunPaths read_run_paths(const fs::path& dir);

struct RunRecord {
  std::string input;                                   // input data file
  int status = 0;                                      // KORVEN_* code of the run
  std::string message;                                 // the run's closing message
  std::vector<ProblemSummary> problems;                // every problem that started, in order
  std::vector<results::DesignCheck> designs;           // the check of every problem, in order
  results::ForceUnit force = results::ForceUnit::Kip;  // English force unit of its files
  std::string named;                  // the named input (TOML, JSON) it was translated from
  std::vector<std::string> warnings;  // implausible values korven check found
};

using results::status_text;

// How a run ended, with its closing message in words: a stop code says
// which stop it was. "completed" for a run that completed.
std::string run_ending_text(const RunRecord& record);

// A problem, or the run around it, that did not end on ANALYSIS COMPLETED.
struct Shortfall {
  int problem = 0;    // number of the problem, from 1; 0: the run ended outside any problem
  std::string words;  // how it ended instead
};

// Every shortfall of a run in problem order: each solved problem whose
// ending is not ANALYSIS COMPLETED, and a run that did not complete, told
// against the problem it was in. A problem the input ended before its
// solution (a negative iteration limit) is not one. Empty when every
// problem completed.
std::vector<Shortfall> shortfalls(const RunRecord& record);

// "problem 2 did not complete: ..." or, outside any problem, "the run ...".
std::string shortfall_text(const Shortfall& s);

// The record as the program writes it: each problem's summary and design
// check in the record's units, which it names.
nlohmann::json record_json(const RunRecord& record);
// The text of a JSON document as the program writes its files: one-space
// indent, a closing newline, and text from input files that is not valid
// UTF-8 with its bad bytes replaced by U+FFFD rather than refused.
std::string json_text(const nlohmann::json& doc);
RunRecord record_from_json(const nlohmann::json& j);

// Writes text to path. A regular file or a new name is written through a
// temporary file in the same folder and a rename, so that a reader never
// sees half a file; a symbolic link, a device or a pipe is written through.
// Throws std::runtime_error "cannot write PATH: REASON", the reason in the
// system's words, leaving no temporary file behind.
void write_whole(const fs::path& path, const std::string& text);

}  // namespace korven::cli
