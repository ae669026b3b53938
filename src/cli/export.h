// The results of a run as JSON and as CSV tables: stations, supports and
// wales, earth-pressure rows and p-y curves of every problem, with units.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/plotdata.h"
#include "cli/record.h"
#include "nlohmann/json.hpp"

namespace korven::cli {

// One table of one problem: column names with their units, and rows of
// cells (numbers, or texts where a column names a kind).
struct Table {
  std::string name;                               // file-name part: "stations", "supports", ...
  std::vector<std::string> columns;               // column names
  std::vector<std::string> units;                 // unit of each column ("" for none)
  std::vector<std::vector<nlohmann::json>> rows;  // cells
};

// The tables a problem has, in a fixed order; tables without rows are left out.
std::vector<Table> problem_tables(const PlotProblem& p, const ProblemSummary* summary);

// The whole run as one JSON document; record may be null when the run left none.
nlohmann::json export_json(const PlotData& data, const RunRecord* record);

// One RFC 4180 text per table: a header of "name (unit)" cells, CRLF line ends.
std::string csv_text(const Table& t);

// Writes <stem>-p<k>-<table>.csv into dir for every table of every problem;
// returns the files written.
std::vector<std::filesystem::path> write_csv(const std::filesystem::path& dir,
                                             const std::string& stem, const PlotData& data,
                                             const RunRecord* record);

}  // namespace korven::cli
