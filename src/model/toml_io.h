// TOML text to the named tree and back. Reading keeps the line and column
// of every key, so that a fault found in the tree is reported where the
// user typed it; writing lays the tree out as tables and lists of tables,
// each value commented with its meaning and unit from the field table.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace korven::model {

// A named tree and where each of its key paths stands in the text.
struct NamedText {
  nlohmann::ordered_json tree;                          // the named tree
  std::map<std::string, std::pair<int, int>> position;  // key path -> line, column (1-based)
};

// Parses TOML. Throws InputFaultError (line in the fault, message with the
// column) on a syntax error or a value TOML has that the named input has
// not (dates and times).
NamedText parse_toml(const std::string& text);

// Parses JSON the same way (positions of JSON keys are not kept).
NamedText parse_json(const std::string& text);

// The named tree as commented TOML.
std::string write_toml(const nlohmann::ordered_json& tree);

}  // namespace korven::model
