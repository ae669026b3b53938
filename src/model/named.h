// The named form of a deck, as a JSON tree: every value under its readable
// name, options as words, counts as the lengths of lists. TOML files are
// read into the same tree (toml_io.h), so one set of rules checks both.
//
// Layout: a single problem is the document itself; several problems are
// the list "problem". Within a problem the places of the field table
// ("wall", "soil.layer[]", "py_curve[].points[]") hold the fields. A value
// is a number in the field's unit of the problem's system, or a text with a
// unit ("30 ft", "18 kN/m3"); "keep" keeps the value the field had in the
// problem before (as a null of the classic file does). A field left out
// takes its default, or, in a later problem, keeps its earlier value; a
// field with a fallback (the bottom values of a layer) takes that field's
// value.
#pragma once

#include <nlohmann/json.hpp>

#include "model/deck.h"

namespace korven::model {

// The named tree of a deck.
nlohmann::ordered_json to_named(const Deck& deck);

// The deck of a named tree. Throws InputFaultError with the key path of the
// first fault: an unknown key, a value of the wrong type or unit, a value
// out of range, a missing required value, a count that contradicts its list.
Deck from_named(const nlohmann::ordered_json& doc);

// "problem[2].soil.layer[0].unit_weight" style path of a field of a record
// of problem p (0-based) in a document of n problems.
std::string field_path(const DeckRecord& record, size_t field, size_t problem, size_t problems);

}  // namespace korven::model
