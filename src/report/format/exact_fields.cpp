// The exact general writers: every edit descriptor (I, F, E, D, ES, G, L)
// at any width, digit count and scale factor, rounded on the exact binary
// value with ties to even as the Fortran runtime rounds, from one
// std::to_chars conversion per field. The fast writers hand them every
// field they do not take; edit_I, edit_F, edit_E, edit_G and real_field
// are their public entries.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "report/format.h"
#include "report/format/fast_fields.h"
#include "report/format/fields.h"

namespace korven {
namespace format_detail {

namespace {

// A double's exact decimal expansion has at most 767 significant digits and
// 1074 decimals, so rounding to more is exact and anything beyond is zeros.
constexpr int kExactDigits = 767;
constexpr int kExactDecimals = 1074;
// Room for the longest conversion: 309 integer digits, the point and every
// decimal of the exact expansion.
constexpr int kConvBuffer = 309 + 1 + kExactDecimals + 16;

// A non-negative magnitude as decimal digits: 0.D1 D2 ... Dn x 10^exp. Digits
// past n are zeros; an empty digit string is zero.
struct Decimal {
  char digit[kConvBuffer];  // the digits D1 D2 ..., as characters
  int n = 0;                // how many digits are held
  int exp = 0;              // the power of ten of 0.D1 D2 ...
  char at(int i) const { return (i >= 0 && i < n) ? digit[i] : '0'; }
};

// Takes the digits of a scientific conversion "D.DDDe+XX" into dec.
void take_scientific(const char* first, const char* last, Decimal& dec) {
  dec.n = 0;
  const char* p = first;
  for (; p != last && *p != 'e'; ++p) {
    if (*p != '.') dec.digit[dec.n++] = *p;
  }
  int x = 0;
  const bool neg = p + 1 < last && p[1] == '-';
  for (p += 2; p < last; ++p) x = x * 10 + (*p - '0');
  dec.exp = (neg ? -x : x) + 1;
}

// Rounds a finite magnitude a > 0 to sig significant digits (1 <= sig): one
// conversion, which rounds the exact binary value with ties to even, as the
// Fortran runtime does, so fields match it digit for digit.
void round_sig(double a, int sig, Decimal& dec) {
  if (sig > kExactDigits + 1) sig = kExactDigits + 1;
  const auto res = std::to_chars(dec.digit, dec.digit + sizeof dec.digit, a,
                                 std::chars_format::scientific, sig - 1);
  // The digits are compacted in place: the point only ever moves them left.
  take_scientific(dec.digit, res.ptr, dec);
}

// Rounds the exact digits in dec (all of them, as from an exact conversion)
// to sig digits, ties to even; sig <= 0 leaves zero or one unit of the digit
// position above the first.
void round_digits(Decimal& dec, int sig) {
  if (sig >= dec.n) return;
  if (sig < 0) {
    dec.n = 0;
    return;
  }
  const char next = dec.digit[sig];
  bool rest = false;
  for (int i = sig + 1; i < dec.n && !rest; ++i) rest = dec.digit[i] != '0';
  const bool odd = sig > 0 && (dec.digit[sig - 1] - '0') % 2 == 1;
  const bool up = next > '5' || (next == '5' && (rest || odd));
  dec.n = sig;
  if (!up) return;
  int i = sig - 1;
  for (; i >= 0 && dec.digit[i] == '9'; --i) dec.digit[i] = '0';
  if (i >= 0) {
    ++dec.digit[i];
  } else {
    // All nines (or nothing) carried into a new leading digit.
    for (int j = dec.n; j > 0; --j) dec.digit[j] = dec.digit[j - 1];
    dec.digit[0] = '1';
    ++dec.n;
    ++dec.exp;
  }
}

// Rounds a finite magnitude a >= 0 at the decimal position 10^-pos (pos may
// be negative), ties to even on the exact value. One conversion: fixed-point
// with pos decimals; a position left of the point (only a negative scale
// factor asks for it) takes the exact digits and rounds them here.
void round_at(double a, int pos, Decimal& dec) {
  dec.n = 0;
  dec.exp = 0;
  if (a == 0.0) return;
  if (pos < 0) {
    const auto res = std::to_chars(dec.digit, dec.digit + sizeof dec.digit, a,
                                   std::chars_format::scientific, kExactDigits);
    take_scientific(dec.digit, res.ptr, dec);
    round_digits(dec, dec.exp + pos);
    return;
  }
  if (pos > kExactDecimals) pos = kExactDecimals;
  const auto res =
      std::to_chars(dec.digit, dec.digit + sizeof dec.digit, a, std::chars_format::fixed, pos);
  // "III.FFF" or "0.FFF": drop the point and the leading zeros in place.
  const char* p = dec.digit;
  int int_digits = 0;
  for (; p != res.ptr && *p != '.'; ++p) ++int_digits;
  const char* frac = p != res.ptr ? p + 1 : p;
  if (dec.digit[0] == '0') {
    int zeros = 0;
    p = frac;
    while (p != res.ptr && *p == '0') ++p, ++zeros;
    dec.exp = -zeros;
    for (; p != res.ptr; ++p) dec.digit[dec.n++] = *p;
    if (dec.n == 0) dec.exp = 0;
    return;
  }
  dec.n = int_digits;
  dec.exp = int_digits;
  for (p = frac; p != res.ptr; ++p) dec.digit[dec.n++] = *p;
}

// Every field writer below writes its field at p and returns its end;
// the caller gives room for the most the field can take (field_room).

char* put_blanks(char* p, size_t n) {
  std::memset(p, ' ', n);
  return p + n;
}

char* put_padded(char* p, const char* text, int len, int w) {
  if (w > len) p = put_blanks(p, static_cast<size_t>(w - len));
  std::memcpy(p, text, static_cast<size_t>(len));
  return p + len;
}

// Infinity and NaN as the Fortran runtime writes them in a real field.
char* put_nonfinite(char* p, double v, int w) {
  if (std::isnan(v)) {
    if (w != 0 && w < 3) return put_stars(p, w);
    return put_padded(p, "NaN", 3, w);
  }
  const bool neg = std::signbit(v);
  const int sign = neg ? 1 : 0;
  if (w != 0 && w < 3 + sign) return put_stars(p, w);
  const bool whole_word = w >= 8 + sign;
  const char* text = neg ? (whole_word ? "-Infinity" : "-Inf") : (whole_word ? "Infinity" : "Inf");
  return put_padded(p, text, static_cast<int>(std::strlen(text)), w);
}

// Writes a rounded magnitude in fixed-point form: dec scaled so that its
// leading digit has weight 10^(shown_exp-1), d decimals, w columns (0: as
// narrow as possible). The zero before the point is written when there is room.
// nullptr, with nothing written, when the field is too narrow.
char* put_fixed(char* p, bool neg, const Decimal& dec, int shown_exp, int d, int w) {
  const int int_digits = (dec.n > 0 && shown_exp > 0) ? shown_exp : 0;
  const bool zero_needed = int_digits == 0 && d == 0;
  const int bare = (neg ? 1 : 0) + int_digits + (zero_needed ? 1 : 0) + 1 + d;
  if (w != 0 && bare > w) return nullptr;
  const bool zero = zero_needed || (int_digits == 0 && w > bare);
  const int len = bare + ((zero && !zero_needed) ? 1 : 0);
  if (w > len) p = put_blanks(p, static_cast<size_t>(w - len));
  if (neg) *p++ = '-';
  if (zero) *p++ = '0';
  // Digit i of dec has weight 10^(shown_exp-1-i).
  for (int i = 0; i < int_digits; ++i) *p++ = dec.at(i);
  *p++ = '.';
  for (int j = 0; j < d; ++j) *p++ = dec.n > 0 ? dec.at(shown_exp + j) : '0';
  return p;
}

// Fw.d without a scale factor: the fixed-point conversion is the field,
// less the optional zero before the point, with the sign and the blanks put
// in front of it where it lies.
char* put_plain_F(char* p, double a, bool neg, int w, int d) {
  char buf[kMaxField + 8 + kConvBuffer];
  char* const text = buf + kMaxField + 4;  // the blanks and the sign go in front
  char* end = nullptr;
  uint64_t whole = 0;
  if (scaled_whole(a, d, whole)) {
    // The digits of the whole number with the point d places from the right.
    char digits[24];
    const int n =
        static_cast<int>(std::to_chars(digits, digits + sizeof digits, whole).ptr - digits);
    end = text;
    if (n <= d) {
      *end++ = '0';
      *end++ = '.';
      for (int i = n; i < d; ++i) *end++ = '0';
      for (int i = 0; i < n; ++i) *end++ = digits[i];
    } else {
      for (int i = 0; i < n - d; ++i) *end++ = digits[i];
      *end++ = '.';
      for (int i = n - d; i < n; ++i) *end++ = digits[i];
    }
  } else {
    end = std::to_chars(text, buf + sizeof buf - 1, a, std::chars_format::fixed, d).ptr;
    if (d == 0) *end++ = '.';
  }
  char* t = text;
  int bare = (neg ? 1 : 0) + static_cast<int>(end - text);
  if (t[0] == '0' && d > 0) {
    // "0.ddd": the zero goes when the field has no room for it.
    --bare;
    if (w != 0 && bare > w) return put_stars(p, w);
    if (w <= bare) ++t;
  } else if (w != 0 && bare > w) {
    return put_stars(p, w);
  }
  if (neg) *--t = '-';
  for (char* const first = end - w; t > first;) *--t = ' ';
  const size_t n = static_cast<size_t>(end - t);
  std::memcpy(p, t, n);
  return p + n;
}

// The exponent part: letter, sign and two digits, or sign and three digits
// when the exponent exceeds 99; with e given, letter, sign and e digits.
bool exponent_text(int x, int e, char letter, char* buf, int& len) {
  const int ax = x < 0 ? -x : x;
  char digits[16];
  const int nd = static_cast<int>(std::to_chars(digits, digits + sizeof digits, ax).ptr - digits);
  len = 0;
  if (e > 0) {
    if (nd > e || e > kMaxExponentDigits) return false;
    buf[len++] = letter;
    buf[len++] = x < 0 ? '-' : '+';
    for (int i = nd; i < e; ++i) buf[len++] = '0';
  } else {
    if (nd > 3) return false;
    if (nd <= 2) buf[len++] = letter;
    buf[len++] = x < 0 ? '-' : '+';
    for (int i = nd; i < 2; ++i) buf[len++] = '0';
  }
  for (int i = 0; i < nd; ++i) buf[len++] = digits[i];
  return true;
}

}  // namespace

char* put_stars(char* p, int w) {
  const size_t n = static_cast<size_t>(w > 0 ? w : 1);
  std::memset(p, '*', n);
  return p + n;
}

char* put_F(char* p, double v, int w, int d, int k) {
  if (!std::isfinite(v)) return put_nonfinite(p, v, w);
  const double a = std::fabs(v);
  if (w != 0 && a >= 1.0) {
    // a >= 2^(e2-1) >= 10^lo: a value with more digits before the point than
    // the field holds needs no conversion to be known too wide.
    int e2 = 0;
    std::frexp(a, &e2);
    const int lo = static_cast<int>((e2 - 1) * 0.30102999566398120 - 1e-9);
    if (lo + k >= 0 && lo + k + 2 + d > w) return put_stars(p, w);
  }
  if (k == 0 && d <= kExactDecimals) return put_plain_F(p, a, std::signbit(v), w, d);
  Decimal dec;
  round_at(a, d + k, dec);
  char* const end = put_fixed(p, std::signbit(v), dec, dec.exp + k, d, w);
  return end != nullptr ? end : put_stars(p, w);
}

// kPEw.dEe editing (letter E or D); es selects the ES form (one nonzero digit
// before the point, scale factor ignored). One scientific conversion gives
// the digits and the exponent; the field is assembled in place.
char* put_E(char* p, double v, int w, int d, int k, int e, char letter, bool es) {
  if (!std::isfinite(v)) return put_nonfinite(p, v, w);
  if (es) k = 1;
  // The scale factor must leave at least one significant digit.
  if (k <= -d || k >= d + 2) return put_stars(p, w);
  const double a = std::fabs(v);
  if ((k == 0 || k == 1) && e == 0 && d >= 1) {
    char* const end = plain_E_chars(p, a, std::signbit(v), w, d, k, letter);
    return end != nullptr ? end : put_stars(p, w);
  }
  const int sig = k <= 0 ? d + k : d + 1;
  char conv[kMaxField + 32];
  const char* digits = conv;  // sig digits
  int x = 0;                  // exponent shown
  if (a != 0.0) {
    // "D.DDDe+XX" from conv[1]: the first digit moves onto the point, so
    // the digits follow one another from conv[2] ("De+XX" when sig is 1).
    const char* end =
        std::to_chars(conv + 1, conv + sizeof conv, a, std::chars_format::scientific, sig - 1).ptr;
    const char* p = conv + 1 + (sig > 1 ? sig + 1 : 1);  // at the 'e'
    if (sig > 1) {
      conv[2] = conv[1];
      digits = conv + 2;
    } else {
      digits = conv + 1;
    }
    int ex = 0;
    for (const char* q = p + 2; q < end; ++q) ex = ex * 10 + (*q - '0');
    x = (p[1] == '-' ? -ex : ex) + 1 - k;
  } else {
    std::memset(conv, '0', static_cast<size_t>(sig));
  }
  char ebuf[32];
  int elen = 0;
  if (!exponent_text(x, e, letter, ebuf, elen)) return put_stars(p, w);
  const bool neg = std::signbit(v);
  const int int_digits = k > 0 ? k : 0;
  const int frac_digits = k > 0 ? d - k + 1 : d;
  const int bare = (neg ? 1 : 0) + int_digits + 1 + frac_digits + elen;
  if (bare > w) return put_stars(p, w);
  const bool zero = k <= 0 && w > bare;
  char* f = p;
  const int pad = w - bare - (zero ? 1 : 0);
  std::memset(f, ' ', static_cast<size_t>(pad));
  f += pad;
  if (neg) *f++ = '-';
  if (zero) *f++ = '0';
  std::memcpy(f, digits, static_cast<size_t>(int_digits));
  f += int_digits;
  *f++ = '.';
  for (int j = k; j < 0; ++j) *f++ = '0';
  std::memcpy(f, digits + int_digits, static_cast<size_t>(sig - int_digits));
  f += sig - int_digits;
  std::memcpy(f, ebuf, static_cast<size_t>(elen));
  return f + elen;
}

// Gw.dEe: the fixed form F(w-n).(d-s) and n blanks when the value rounded to
// d significant digits lies in [0.1, 10^d) (s its digits before the point),
// else kPEw.dEe. n is 4, or e+2 with an exponent width.
char* put_G(char* p, double v, int w, int d, int k, int e) {
  if (!std::isfinite(v)) return put_nonfinite(p, v, w);
  const int n = e > 0 ? e + 2 : 4;
  const double a = std::fabs(v);
  Decimal dec;
  int s = -1;  // digits before the point in the fixed form; -1: E form
  if (a == 0.0) {
    if (d > 0) s = 1;  // zero shows d-1 decimals
  } else if (d > 0) {
    round_sig(a, d, dec);
    if (dec.exp >= 0 && dec.exp <= d) s = dec.exp;
  }
  if (s < 0) return put_E(p, v, w, d, k, e, 'E', false);
  char* const end = w - n < 1 ? nullptr : put_fixed(p, std::signbit(v), dec, dec.exp, d - s, w - n);
  if (end == nullptr) return put_stars(p, w);
  return put_blanks(end, static_cast<size_t>(n));
}

char* put_I(char* p, long long v, int w, int m) {
  const unsigned long long mag =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char digits[24];
  const int nd = (m == 0 && v == 0)
                     ? 0
                     : static_cast<int>(std::to_chars(digits, digits + 24, mag).ptr - digits);
  const int shown = nd > m ? nd : m;
  const int len = shown + (v < 0 ? 1 : 0);
  if (w == 0) w = len > 0 ? len : 1;
  if (len > w) return put_stars(p, w);
  // Blanks, sign, leading zeros, digits.
  if (len < w) p = put_blanks(p, static_cast<size_t>(w - len));
  if (v < 0) *p++ = '-';
  for (int i = nd; i < shown; ++i) *p++ = '0';
  std::memcpy(p, digits, static_cast<size_t>(nd));
  return p + nd;
}

char* put_L(char* p, bool v, int w) {
  if (w > 1) p = put_blanks(p, static_cast<size_t>(w - 1));
  *p++ = v ? 'T' : 'F';
  return p;
}

namespace {

// The real field writer's field at p, w characters.
char* real_field_chars(char* p, int w, int d, double x) {
  if (x == 0.0 || std::fabs(x) < 1.0e-50) return put_F(p, 0.0, w, d, 0);
  const double s = std::fabs(x);
  // The bounds are single-precision values compared with the double.
  const double lower = static_cast<float>(std::pow(10.0, 1 - d));
  const double upper = static_cast<float>(std::pow(10.0, d));
  if (std::isfinite(s) && s > lower && s < upper) {
    int k = static_cast<int>(std::log10(s));  // truncated toward zero
    if (k < 0) k -= 1;
    const int n = d - k;
    if (n <= d + 2) return put_F(p, x, w, n, 0);
  }
  return put_E(p, x, w, d, 1, 0, 'E', false);
}

}  // namespace

}  // namespace format_detail

using format_detail::append_field;
using format_detail::bad_real_field;
using format_detail::field_room;
using format_detail::kMaxExponentDigits;
using format_detail::kMaxField;
using format_detail::put_E;
using format_detail::put_F;
using format_detail::put_G;
using format_detail::put_I;
using format_detail::real_field_chars;

std::string edit_I(long long v, int w, int m) {
  std::string out;
  if (w < 0 || w > kMaxField || m > kMaxField) return std::string(w > 0 ? w : 1, '*');
  append_field(out, field_room(w, m, 0), [&](char* p) { return put_I(p, v, w, m); });
  return out;
}

std::string edit_F(double v, int w, int d, int scale) {
  if (w < 0 || w > kMaxField || d < 0 || d > kMaxField) return std::string(w > 0 ? w : 1, '*');
  std::string out;
  append_field(out, field_room(w, d, scale), [&](char* p) { return put_F(p, v, w, d, scale); });
  return out;
}

std::string edit_E(double v, int w, int d, int scale, int e, char letter) {
  if (bad_real_field(w, d) || e < 0 || e > kMaxExponentDigits)
    return std::string(w > 0 ? w : 1, '*');
  std::string out;
  append_field(out, field_room(w, d, 0),
               [&](char* p) { return put_E(p, v, w, d, scale, e, letter, false); });
  return out;
}

std::string edit_G(double v, int w, int d, int scale, int e) {
  if (bad_real_field(w, d) || e < 0 || e > kMaxExponentDigits)
    return std::string(w > 0 ? w : 1, '*');
  std::string out;
  append_field(out, field_room(w, d, 0), [&](char* p) { return put_G(p, v, w, d, scale, e); });
  return out;
}

std::string real_field(int w, int d, double x) {
  if (bad_real_field(w, d)) return std::string(w > 0 ? w : 1, '*');
  std::string out;
  append_field(out, field_room(w, d, 0), [&](char* p) { return real_field_chars(p, w, d, x); });
  return out;
}

}  // namespace korven
