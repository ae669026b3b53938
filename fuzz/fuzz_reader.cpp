// Feeds arbitrary text to the free-format reader: integer, real and text
// records and fixed-width lines, until the text runs out. Every read must
// move on by at least one line, and every input error must be a short,
// printable, one-line message that names its line and record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/run_end.h"
#include "input/freeformat.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool printable_line(const std::string& s) {
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korven::InputFile in;
  in.open_text(std::string_view(reinterpret_cast<const char*>(data), size));
  int a = 0, b = 0;
  double x = 0.0, y = 0.0;
  std::string t;
  try {
    for (int round = 0; round < 64; ++round) {
      const int before = in.line_number();
      switch (round % 5) {
        case 0:
          in.read("INTS", {a, b});
          break;
        case 1:
          in.read("MIXED", {a, x, y, korven::Field(t, 8)});
          break;
        case 2:
          t = in.read_text("TEXT", 70);
          break;
        case 3:
          in.read("REALS", {x, y, x, y});
          break;
        case 4:
          in.read("WORDS", {korven::Field(t, 3), a, korven::Field(t, 0)});
          break;
      }
      check(in.line_number() > before);
      check(t.size() <= 70);
    }
  } catch (const korven::RunEnd& end) {
    check(end.kind == korven::RunEnd::Kind::InputError);
    // One line: the place, the field's words from the table, at most 40
    // characters of the offending text and the note on a record that ran over.
    check(end.message.size() < 400);
    check(printable_line(end.message));
    // "line 12, record LAYER: ..."
    check(end.message.rfind("line ", 0) == 0 && end.message.find(", record ") != std::string::npos);
  }
  return 0;
}
