// The results model as tables with their units, and as one JSON document at
// full precision: what the exports, the page and the library's callers read.
#pragma once

#include <string>
#include <vector>

#include "nlohmann/json.hpp"
#include "results/results_model.h"

namespace korven::results {

// One table of one problem: column names with their units, and rows of
// cells (numbers, or texts where a column names a kind).
struct Table {
  std::string name;                               // file-name part: "stations", "supports", ...
  std::vector<std::string> columns;               // column names
  std::vector<std::string> units;                 // unit of each column ("" for none)
  std::vector<std::vector<nlohmann::json>> rows;  // cells
};

// The tables a problem has, in a fixed order; tables without rows are left
// out. summary may be null when the run left none.
std::vector<Table> problem_tables(const PlotProblem& p, const ProblemSummary* summary);

// The summary of one problem, as the run record and the JSON export hold it.
nlohmann::json summary_json(const ProblemSummary& s);

// The whole run as one JSON document: per problem its number, unit system,
// whether it printed results, its tables and its summary; the run's input,
// status, ending and closing message. Every number as the model holds it.
nlohmann::json results_json(const ResultsModel& model);

// The same document as text, written straight from the model: the tables,
// which hold nearly all of it, without building the JSON tree first (the
// library writes it after every run of a caller). Invalid UTF-8 in texts is
// replaced, as the program's exports do.
std::string results_json_text(const ResultsModel& model);

}  // namespace korven::results
