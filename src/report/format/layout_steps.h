// The steps a layout is read into: what the layout parser makes and the
// output block runs through. Only the files of this folder include it.
#pragma once

#include <cstddef>

#include "report/format.h"

namespace korven::format_detail {

enum class Edit { I, F, E, D, ES, G, L, A };

// One data edit descriptor of a layout.
struct Descriptor {
  Edit edit;   // the kind of field
  int w = -1;  // -1: not given (A: the whole text)
  int d = -1;  // decimals, or minimum digits for I; -1: not given
  int e = 0;   // exponent digits; 0: not given
};

// Groups nest at most this deep.
inline constexpr int kMaxDepth = 16;

}  // namespace korven::format_detail

namespace korven {

// One step of a parsed layout. The steps follow the text; a layout mistake
// is a step of its own where the text goes wrong, so that a write which
// runs out of values before it reaches the mistake completes as before.
struct Layout::Step {
  enum class Kind : unsigned char {
    Text,    // the literal text[at, at+len) of the pool
    Blanks,  // count blanks
    Lines,   // count line ends
    Data,    // count values through ds
    Scale,   // scale factor count
    Colon,   // ends the write when no value is left
    Open,    // a group of count passes; its first step follows
    Close,   // end of the innermost group
    End,     // end of the layout
    Fail,    // a layout mistake: why
  };
  Kind kind;                                             // what the step does
  format_detail::Descriptor ds{format_detail::Edit::A};  // Data: the field
  long count = 1;  // repeats, blanks, line ends, passes or the scale factor, as the kind says
  size_t at = 0;   // Text: offset in the pool; else the step's place in the layout
  size_t len = 0;  // Text: length
  const char* why = nullptr;  // Fail
};

}  // namespace korven
