// Records of plain numbers in a file the engine wrote itself and reads back
// in the same problem (the p-y curve file): the whole file in one buffer,
// each number converted once with std::from_chars.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "input/freeformat.h"

namespace korven {

class NumberFile {
 public:
  // Loads the file; false when it cannot be opened or read.
  bool open(const std::string& path);
  // Uses the given text as the file.
  void open_text(std::string_view text);
  // Releases the buffer.
  void close();

  // Reads one record of integers and reals, in order: a record starts on a
  // new line, its values are separated by blanks or a comma and go on over
  // as many lines as they need; the rest of its last line is skipped. Reals
  // take the exponent forms the field writers produce (1.5E+02, 0.15+101,
  // 1.5D+02). Ends the run with an input error naming the record, the line
  // and the text at the end of the file or on anything else.
  void read(std::string_view record, std::initializer_list<Field> fields);

  // Reads one record of an integer and two reals, as read() does with
  // {k, a, b}. The point lines of the p-y curve file, thousands of them, are
  // taken straight from their one line; any other text goes through read(),
  // so values, positions and messages are those of read() in every case.
  void read_point(std::string_view record, int& k, double& a, double& b);

 private:
  std::string text_;
  size_t pos_ = 0;   // where the next record starts
  size_t line_ = 1;  // line number (1-based) at pos_
};

}  // namespace korven
