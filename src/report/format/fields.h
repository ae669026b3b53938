// The pieces the formatter's files share: the limits of a field, the room
// a field takes and the general field writers that every other writer falls
// back on. Only the files of this folder include it.
#pragma once

#include <cstddef>
#include <string>

namespace korven::format_detail {

// Widths and digit counts above this are layout mistakes, not report fields.
inline constexpr int kMaxField = 255;
// Exponents of doubles have at most three digits.
inline constexpr int kMaxExponentDigits = 9;

// A row of blanks that the short field writers copy whole: a fixed copy is
// one store, a fill of a varying length a library call.
inline constexpr size_t kBlankRow = 32;
inline constexpr char kBlanks[kBlankRow + 1] = "                                ";

inline bool bad_real_field(int w, int d) {
  return w < 1 || w > kMaxField || d < 0 || d > kMaxField;
}

// The most characters a field of width w writes; w = 0 (I and F only) is as
// wide as the value needs: for I its digits with at most m leading zeros, for
// F every digit before the point of a double moved k places, and d decimals.
inline size_t field_room(int w, int d, int k) {
  if (w > 0) return static_cast<size_t>(w);
  return static_cast<size_t>(kMaxField + 330 + (d > 0 ? d : 0) + (k > 0 ? k : 0));
}

// A field written at the end of a string, in the room that field_room gives:
// a field of a given width on the stack first, a wider one in place.
template <class Writer>
void append_field(std::string& out, size_t room, Writer&& write) {
  if (room <= static_cast<size_t>(kMaxField)) {
    char field[kMaxField];
    out.append(field, static_cast<size_t>(write(field) - field));
    return;
  }
  const size_t at = out.size();
  out.resize(at + room);
  out.resize(static_cast<size_t>(write(&out[at]) - out.data()));
}

// The exact general writers (exact_fields.cpp). Each writes its field at p
// and returns its end; the caller gives room for the most the field can
// take (field_room). k is the scale factor, e the exponent width (0: none
// given), m the minimum digit count of I (-1: none given).
char* put_stars(char* p, int w);
char* put_F(char* p, double v, int w, int d, int k);
char* put_E(char* p, double v, int w, int d, int k, int e, char letter, bool es);
char* put_G(char* p, double v, int w, int d, int k, int e);
char* put_I(char* p, long long v, int w, int m);
char* put_L(char* p, bool v, int w);

// The shortest round-trip text of a real appended to out (free_real.cpp).
void put_free_real(std::string& out, double x);

}  // namespace korven::format_detail
