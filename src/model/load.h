// Inputs of any form — classic records, TOML, JSON — read into a deck, and
// a deck written in any form. Messages name the file and, for the named
// forms, the line, column and key path of the fault.
#pragma once

#include <stdexcept>
#include <string>

#include "model/deck.h"

namespace korven::model {

enum class InputForm {
  Classic,  // the positional records of the input data file
  Toml,     // the named input
  Json,     // the named input for programs
};

// The form of an input by its name: .toml and .json are named inputs, any
// other name holds classic records.
InputForm form_of(const std::string& path);

// A fault in an input, as one message for the user
// ("wall.toml:12:3: soil.layer[0].unit_weight: ...").
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads an input text of that form; `name` is the file name messages use.
// Throws LoadError.
Deck parse_input(const std::string& text, InputForm form, const std::string& name);

// Reads an input file. Throws LoadError.
Deck load_input(const std::string& path);

// The deck in that form.
std::string render(const Deck& deck, InputForm form);

}  // namespace korven::model
