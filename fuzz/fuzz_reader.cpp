// Feeds arbitrary text to the free-format reader: integer, real and text
// records and fixed-width lines, until the text runs out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run_end.h"
#include "input/freeformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korven::InputFile in;
  in.open_text(std::string_view(reinterpret_cast<const char*>(data), size));
  int a = 0, b = 0;
  double x = 0.0, y = 0.0;
  std::string t;
  try {
    for (int round = 0; round < 64; ++round) {
      switch (round % 4) {
        case 0: in.read("INTS", {a, b}); break;
        case 1: in.read("MIXED", {a, x, y, korven::Field(t, 8)}); break;
        case 2: t = in.read_text("TEXT", 70); break;
        case 3: in.read("REALS", {x, y, x, y}); break;
      }
    }
  } catch (const korven::RunEnd&) {
  }
  return 0;
}
