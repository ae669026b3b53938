// A deck: the problems of an input data file as the sequence of records the
// reader takes, each value with a flag saying whether the file gave it (a
// value left out by a slash or a null keeps whatever the field held). The
// classic file, the TOML and the JSON forms all become a deck, and a deck
// becomes a classic file that the engine reads to the same outputs.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "input/fields.h"

namespace korven::model {

// One value of a record.
struct DeckValue {
  bool given = false;  // written in the input; false: the field keeps its earlier value
  double number = 0;   // the value of an integer or real field (resolved when not given)
  std::string text;    // the value of a text field, without trailing blanks
};

// One record as read.
struct DeckRecord {
  const RecordDef* def = nullptr;  // what the record holds
  std::vector<int> where;          // index of each enclosing list of its place (0-based):
                                   // cross section, level, point...
  std::vector<DeckValue> values;   // one per field of def
  int line = 0;                    // first line in the classic file; 0 when not from one

  // The value of the field of that classic or readable name (resolved).
  double number(const char* field) const;
  bool given(const char* field) const;
};

// One problem (a construction stage or a load case).
struct DeckProblem {
  std::vector<DeckRecord> records;  // in file order
  // The named input's design values, one list per key of design_key_table()
  // in its order, each value in the key's unit of the problem's system; a
  // key left out has an empty list, and no key at all leaves this empty.
  // No record carries them.
  std::vector<std::vector<double>> design;

  // The first record of that name, or nullptr.
  const DeckRecord* find(const char* record) const;
  // Every record of that name, in order.
  std::vector<const DeckRecord*> all(const char* record) const;
};

struct Deck {
  std::vector<DeckProblem> problems;  // in file order
  std::string name;                   // the file it was read from, for messages ("" none)
  std::string ended_early;            // why the deck ends before its last problem's CONTINUE
                                      // said so (the file ends inside a problem); "" otherwise
  std::map<std::string, std::pair<int, int>> positions;  // named input: key path -> line, column
};

// True when some problem of the deck gives a design value.
bool has_design_values(const Deck& deck);

// Where a field of a record of problem p stands, for a message:
// "wall.dat:14: record LAYER, field 3 `LBOT` (...)" for a classic file,
// "wall.toml:21:1: soil.layer[1].bottom" for a named one.
std::string locate(const Deck& deck, const DeckRecord& record, size_t field, size_t problem);

// A fault in an input, with where it lies: a line of a classic file, or the
// key path of the named input ("soil.layer[1].unit_weight", problems
// numbered from 1, lists from 0).
struct InputFault {
  int line = 0;         // classic file line (1-based), 0 when none
  std::string path;     // key path in the named input, "" when none
  std::string message;  // what is wrong and what to do
};

// Thrown by the readers of this layer.
struct InputFaultError {
  InputFault fault;
};

// Thrown by a source whose input ends before the next record: the deck
// ends there, as the reader's run does.
struct EndOfInput {};

// Supplies the records of a deck in the order the reader takes them.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // True when another problem starts (before its TITLE).
  virtual bool more_problems() = 0;
  // Fills out.values (and out.line) for the next record, `def`, at the list
  // indices `where`; values not given keep given = false. Throws
  // InputFaultError when it cannot.
  virtual void next(const RecordDef& def, const std::vector<int>& where, DeckRecord& out) = 0;
  // Called after each problem.
  virtual void end_problem() {}
};

// Walks the record sequence of the input data file: which records follow,
// how often, on which conditions; values not given are resolved to the
// value the same field had last. Stops where the reader stops (the last
// problem's continuation code, a negative iteration limit or point count).
Deck walk(RecordSource& source);

// The deck of a classic input data file (its text). Throws InputFaultError
// naming the line on a value it cannot read or an early end of the file.
Deck read_classic(const std::string& text);

// The classic input data file of a deck: given values as written, values
// not given as nulls, so that the reader keeps what it held.
std::string write_classic(const Deck& deck);

}  // namespace korven::model
