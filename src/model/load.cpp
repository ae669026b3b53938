/*
 * Reads an input text into a deck according to its form, and writes a deck back in any form.
 * Classic text goes to read_classic. TOML and JSON are parsed into a tree with key positions;
 * from_named then builds the deck, which keeps those positions for locate. Any InputFaultError
 * from a reader is rethrown as one LoadError that starts with the file name and, where known, the
 * line and column.
 */
#include "model/load.h"

#include "input/freeformat.h"
#include "model/named.h"
#include "model/toml_io.h"

namespace korven::model {
namespace {

// Only the tail of s is lower-cased, so tail must already be lower case; "WALL.TOML" ends with
// ".toml".
bool ends_with(const std::string& s, const char* tail) {
  const std::string t(tail);
  if (s.size() < t.size()) return false;
  std::string end = s.substr(s.size() - t.size());
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == t;
}

// The position of a key path, or of the nearest enclosing one that has one.
std::pair<int, int> position_of(const NamedText& named, std::string path) {
  // Cuts at the last '.' or '[' until some position is found: "soil.layer[1].bottom" tries
  // "soil.layer[1]", then "soil.layer", then "soil", and gives {0, 0} when none has one.
  for (;;) {
    const auto it = named.position.find(path);
    if (it != named.position.end()) return it->second;
    const size_t cut = path.find_last_of(".[");
    if (cut == std::string::npos) return {0, 0};
    path.resize(cut);
  }
}

}  // namespace

std::string locate(const Deck& deck, const DeckRecord& record, size_t field, size_t problem) {
  // Only a record with a line in a deck without key positions is named by line and record; every
  // other record is named by its key path.
  if (record.line > 0 && deck.positions.empty()) {
    std::string out =
        deck.name + ":" + std::to_string(record.line) + ": record " + record.def->name;
    const std::string f = describe_field(record.def->name, field);
    if (!f.empty()) out += ", " + f;
    return out;
  }
  const std::string path = field_path(record, field, problem, deck.problems.size());
  NamedText named;
  named.position = deck.positions;
  const auto [line, column] = position_of(named, path);
  std::string out = deck.name;
  if (line > 0) out += ":" + std::to_string(line) + ":" + std::to_string(column);
  return out + ": " + path;
}

InputForm form_of(const std::string& path) {
  if (ends_with(path, ".toml")) return InputForm::Toml;
  if (ends_with(path, ".json")) return InputForm::Json;
  return InputForm::Classic;
}

Deck parse_input(const std::string& text, InputForm form, const std::string& name) {
  // It is declared outside the try so the handler can look up a fault's key path in a tree that
  // parsed before from_named failed. A fault raised while parsing leaves it empty.
  NamedText named;
  try {
    if (form == InputForm::Classic) {
      Deck deck = read_classic(text);
      deck.name = name;
      return deck;
    }
    named = form == InputForm::Toml ? parse_toml(text) : parse_json(text);
    Deck deck = from_named(named.tree);
    deck.name = name;
    deck.positions = std::move(named.position);
    return deck;
  } catch (const InputFaultError& e) {
    const InputFault& f = e.fault;
    std::string where = name;
    int line = f.line;
    int column = 0;
    // A classic fault carries its own line; a named fault carries only a path, which is turned
    // into a line and column here.
    if (line == 0 && !f.path.empty()) std::tie(line, column) = position_of(named, f.path);
    if (line > 0) where += ":" + std::to_string(line);
    if (column > 0) where += ":" + std::to_string(column);
    std::string message = where + ": ";
    if (!f.path.empty()) message += f.path + ": ";
    throw LoadError(message + f.message);
  }
}

Deck load_input(const std::string& path) {
  std::string text;
  if (!read_whole_file(path, text)) throw LoadError("cannot read the input file " + path);
  return parse_input(text, form_of(path), path);
}

std::string render(const Deck& deck, InputForm form) {
  switch (form) {
    case InputForm::Classic:
      return write_classic(deck);
    case InputForm::Toml:
      return write_toml(to_named(deck));
    case InputForm::Json:
      return to_named(deck).dump(2) + "\n";
  }
  return "";
}

}  // namespace korven::model
