// The free-format record reader of the input data file and NAMES.dat.
// A record starts on a new line, takes as many lines as its fields need and
// skips the rest of its last line. Values are separated by blanks or commas;
// a slash ends the record; empty values and "r*" leave fields unchanged;
// "r*v" repeats v (copies beyond the record's fields are ignored, and each
// copy is converted to its own field's type). Tabs count as blanks. A quoted
// text may go on over line ends, which are not part of it. A real takes an
// exponent letter E, e, D or d, or a signed exponent alone ("1.0+3"); "nan"
// and "inf" are refused, and values too small for a double read as zero.
// Errors end the run with a message that names the line, the record, the
// field (in the words of the field table, input/fields.h) and the offending
// text.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace korven {

// One field of a free-format record: where the value goes and its type.
struct Field {
  enum class Kind { Int, Real, Text };
  Kind kind;
  int* i = nullptr;          // Int target
  double* r = nullptr;       // Real target
  std::string* s = nullptr;  // Text target
  int width = 0;             // Text width: longer text is cut, shorter padded with blanks
  Field(int& v) : kind(Kind::Int), i(&v) {}
  Field(double& v) : kind(Kind::Real), r(&v) {}
  Field(std::string& v, int w) : kind(Kind::Text), s(&v), width(w) {}
};

// A text file read line by line, with free-format and fixed-width records.
// Reads the whole file at path into text; false when it cannot be opened or
// read. Both record readers hold their file in one buffer. At most limit
// bytes and one more are read: text longer than limit means the file is.
bool read_whole_file(const std::string& path, std::string& text, size_t limit = SIZE_MAX);

// What one free-format read found, for callers that convert the file
// rather than run it.
struct ReadInfo {
  int first_line = 0;       // 1-based line the record starts on
  int last_line = 0;        // 1-based line it ends on
  std::vector<bool> given;  // per field: a value was given (not null, not cut by a slash)
  bool rest = false;        // its last line holds more values, which the reader ignores
};

class InputFile {
 public:
  // Loads the file; false when it cannot be opened or holds more than limit
  // bytes (too_long() then tells).
  bool open(const std::string& path, size_t limit = SIZE_MAX);
  bool too_long() const { return too_long_; }
  // Uses the given text as the file (tests, fuzzing).
  void open_text(std::string_view text);
  bool is_open() const { return open_; }
  // True when every line has been read.
  bool at_end() const { return next_ >= lines_.size(); }
  void close();

  // Reads one free-format record named `record` into the fields, in order.
  // Ends the run (input error) at the end of the file or on a value that
  // cannot be converted.
  void read(std::string_view record, std::initializer_list<Field> fields);
  void read(std::string_view record, const std::vector<Field>& fields);
  // The same, and tells what it found.
  void read(std::string_view record, const std::vector<Field>& fields, ReadInfo* info);

  // Reads a fixed-width text record: the first w characters of the next
  // line, padded with blanks. Ends the run (input error) at the end of file.
  std::string read_text(std::string_view record, int w);

  // Like read_text, but returns false at the end of the file instead.
  bool try_read_text(int w, std::string& out);

  // "line N, record NAME" for the record just read (N its last line), to
  // open an input error.
  std::string where(std::string_view record) const;
  // The same with the field (0-based index) in the words of the field table:
  // "line 3, record WALL, field 1 `NINC` (number of increments)".
  std::string where(std::string_view record, size_t field) const;

  // Number (1-based) of the last line a record took; 0 before any read.
  int line_number() const { return static_cast<int>(next_); }

  // Called after each record is read, with its name, its fields (none for a
  // fixed-width text record) and its first line; empty unless a caller
  // watches the reads (the converter's tests).
  std::function<void(std::string_view record, const std::vector<Field>& fields, int first_line)>
      on_read;

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;        // index of the next line to read
  bool open_ = false;      // a file or text is loaded
  bool too_long_ = false;  // the last open found more than its limit
};

}  // namespace korven
