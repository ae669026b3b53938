// The results of a run as CSV tables: stations, supports and wales,
// earth-pressure rows and p-y curves of every problem, with units. (The JSON
// document is the results model's own, results_json.)
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/plotdata.h"
#include "cli/record.h"
#include "results/results_json.h"

namespace korven::cli {

using results::problem_tables;
using results::Table;

// One RFC 4180 text per table: a header of "name (unit)" cells, CRLF line ends.
std::string csv_text(const Table& t);

// Writes <stem>-p<k>-<table>.csv into dir for every table of every problem,
// and <stem>-envelope.csv for a run of several stages, in the record's
// units; returns the files written.
std::vector<std::filesystem::path> write_csv(const std::filesystem::path& dir,
                                             const std::string& stem, const PlotData& data,
                                             const RunRecord* record);

}  // namespace korven::cli
