// The results model as tables with their units, and as one JSON document at
// full precision: what the exports, the page and the library's callers read.
#pragma once

#include <string>
#include <vector>

#include "nlohmann/json.hpp"
#include "results/results_model.h"
#include "results/units.h"

namespace korven::results {

// One table of one problem: column names with their units, and rows of
// cells (numbers, or texts where a column names a kind).
struct Table {
  std::string name;                               // file-name part: "stations", "supports", ...
  std::vector<std::string> columns;               // column names
  std::vector<std::string> units;                 // unit of each column ("" for none)
  std::vector<std::vector<nlohmann::json>> rows;  // cells
  std::string width;                              // the wall width its results refer to ("" : none)
  std::vector<bool> per_width;                    // each column refers to that width
};

// The tables a problem has, in a fixed order, in the units of force (the
// values of the model converted, labels from units.h); tables without rows
// are left out. summary and design may be null when the run left none.
std::vector<Table> problem_tables(const PlotProblem& p, const ProblemSummary* summary,
                                  const DesignCheck* design, ForceUnit force);

// The envelope of the stages of a run as a table; no rows when it has
// fewer than two stages. width: what the stations refer to ("" unknown).
Table envelope_table(const Envelope& env, ForceUnit force, const std::string& width);

// The width text of a problem's station results ("" when unknown).
std::string problem_width(const DesignCheck* design, ForceUnit force);

// The summary of one problem with its design check, converted to the units
// of force and carrying them, as the run record and the JSON export hold
// it; design may be null.
nlohmann::json summary_json(const ProblemSummary& s, const DesignCheck* design, ForceUnit force);
// The design check alone, in the units u.
nlohmann::json design_json(const DesignCheck& d, const OutputUnits& u);
// The summary and design check back, in the engine's units, from a
// document of summary_json.
ProblemSummary summary_from_json(const nlohmann::json& j);
DesignCheck design_from_json(const nlohmann::json& j);

// The whole run as one JSON document: per problem its number, unit system,
// whether it printed results, its tables and its summary; the envelope of
// its stages; the run's input, status, ending and closing message.
nlohmann::json results_json(const ResultsModel& model, ForceUnit force = ForceUnit::Kip);

// The same document as text, written straight from the model: the tables,
// which hold nearly all of it, without building the JSON tree first (the
// library writes it after every run of a caller). Invalid UTF-8 in texts is
// replaced, as the program's exports do.
std::string results_json_text(const ResultsModel& model, ForceUnit force = ForceUnit::Kip);

}  // namespace korven::results
