// The fast field writers' public entries, for writers that fill a line
// themselves: Iw and the E fields of the earth-pressure table and the p-y
// curve points, written at a place in the caller's buffer.
#include "report/format/fast_fields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "report/format.h"
#include "report/format/fields.h"

namespace korven {
namespace format_detail {

// Every field the fast E12.5 form does not take: the short E writer of
// the general fields, else the exact writer.
[[gnu::noinline]] char* edit_E_any_to(char* p, double v, int w, int d, int scale) {
  if (std::isfinite(v) && (scale == 0 || scale == 1) && d >= 1 && !bad_real_field(w, d)) {
    char* end = plain_E_chars(p, std::fabs(v), std::signbit(v), w, d, scale, 'E');
    if (end != nullptr) return end;
  }
  const std::string field = korven::edit_E(v, w, d, scale);
  return std::copy(field.begin(), field.end(), p);
}

}  // namespace format_detail

using format_detail::e12_5_chars;
using format_detail::edit_E_any_to;
using format_detail::kBlankRow;
using format_detail::put_I;
using format_detail::short_I_chars;

char* edit_I_to(char* p, long long v, int w) {
  if (w < 1 || w > static_cast<int>(kBlankRow)) return put_I(p, v, w, -1);
  // The short writer fills a whole row of blanks; the caller's room is w.
  char field[kBlankRow];
  short_I_chars(field, v, w);
  std::memcpy(p, field, static_cast<size_t>(w));
  return p + w;
}

char* edit_E12_5_to(char* p, double v) { return e12_5_chars<0>(p, v); }

char* edit_1PE12_5_to(char* p, double v) { return e12_5_chars<1>(p, v); }

char* edit_E_to(char* p, double v, int w, int d, int scale) {
  // The fields of the earth-pressure table, written by the ten thousand.
  if (w == 12 && d == 5 && (scale == 0 || scale == 1)) {
    return scale == 0 ? e12_5_chars<0>(p, v) : e12_5_chars<1>(p, v);
  }
  return edit_E_any_to(p, v, w, d, scale);
}

}  // namespace korven
