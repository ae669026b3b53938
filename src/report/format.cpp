#include "report/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/powers_of_ten.h"

namespace korven {

// The E12.5 and 1PE12.5 field writer, below with the other single fields.
template <int K>
static char* e12_5_chars(char* p, double v);

namespace {

// A double's exact decimal expansion has at most 767 significant digits and
// 1074 decimals, so rounding to more is exact and anything beyond is zeros.
constexpr int kExactDigits = 767;
constexpr int kExactDecimals = 1074;
// Room for the longest conversion: 309 integer digits, the point and every
// decimal of the exact expansion.
constexpr int kConvBuffer = 309 + 1 + kExactDecimals + 16;
// Widths and digit counts above this are layout mistakes, not report fields.
constexpr int kMaxField = 255;
// Exponents of doubles have at most three digits.
constexpr int kMaxExponentDigits = 9;

// A non-negative magnitude as decimal digits: 0.D1 D2 ... Dn x 10^exp. Digits
// past n are zeros; an empty digit string is zero.
struct Decimal {
  char digit[kConvBuffer];
  int n = 0;
  int exp = 0;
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

char* put_stars(char* p, int w) {
  const size_t n = static_cast<size_t>(w > 0 ? w : 1);
  std::memset(p, '*', n);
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

// The numbers 00 to 99 as two characters each, for writers that put out
// digits two at a time.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A row of blanks that the short field writers copy whole: a fixed copy is
// one store, a fill of a varying length a library call.
constexpr size_t kBlankRow = 32;
constexpr char kBlanks[kBlankRow + 1] = "                                ";

// The magnitude a >= 0 scaled by 10^d and rounded to a whole number, ties to
// even on the exact value, when the scaled value is below 2^52: the exact
// product is t + r, with r from a fused multiply-add, and since t is then
// exact to a half, r can only decide a t that lies halfway. False (nothing
// set) for larger values or more than 22 decimals.
bool scaled_whole(double a, int d, uint64_t& whole) {
  if (d > 22) return false;
  const double p = kPow10[d];
  const double t = a * p;
  if (!(t < 4503599627370496.0)) return false;  // 2^52
  // t is not negative, so its whole part is its truncation.
  const double below = static_cast<double>(static_cast<uint64_t>(t));
  const double frac = t - below;
  whole = static_cast<uint64_t>(below);
  if (frac > 0.5) {
    ++whole;
  } else if (frac == 0.5) {
    // Only a product that lies halfway needs the exact remainder.
    const double r = std::fma(a, p, -t);
    if (r > 0.0 || (r == 0.0 && (whole & 1) != 0)) ++whole;
  }
  return true;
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

// Fw.d without a scale factor, w >= 1 and d <= 9, of a finite value whose
// scaled whole number scaled_whole gives (below 2^52): the field from its
// right end, digits two at a time, then the sign and the blanks. The zero
// before the point is written when there is room, and always for F w.0 of
// a value that rounds to zero. nullptr, with nothing written, for any other
// value: the general writer takes it. Writes blanks up to kBlankRow
// characters past p whatever w: the caller's room reaches that far.
char* short_F_chars(char* p, double v, int w, int d) {
  const double a = std::fabs(v);
  uint64_t whole = 0;
  if (!scaled_whole(a, d, whole)) return nullptr;  // NaN and infinities too
  const bool neg = std::signbit(v);
  // Digits before the point: those of whole beyond its last d (whole <
  // 2^52 has at most 16). Counted, not divided out: a division by a power
  // of ten that is not a constant is the slowest step a field could take.
  int nd = 1;
  while (nd < 16 && whole >= kPow10Int[nd]) ++nd;
  const int nint = nd > d ? nd - d : 0;
  const bool zero_needed = nint == 0 && d == 0;
  const int bare = (neg ? 1 : 0) + nint + (zero_needed ? 1 : 0) + 1 + d;
  if (bare > w) return put_stars(p, w);
  const bool zero = zero_needed || (nint == 0 && w > bare);
  if (w <= static_cast<int>(kBlankRow)) {
    std::memcpy(p, kBlanks, kBlankRow);
  } else {
    std::memset(p, ' ', static_cast<size_t>(w));
  }
  char* const end = p + w;
  char* r = end;
  // The d decimals (zeros where whole has fewer digits), the point, then
  // the digits before it, all taken from whole two at a time.
  int after = d;
  for (; after >= 2; after -= 2, whole /= 100u) {
    r -= 2;
    std::memcpy(r, kPairs + 2 * (whole % 100u), 2);
  }
  if (after == 1) {
    *--r = static_cast<char>('0' + whole % 10u);
    whole /= 10u;
  }
  *--r = '.';
  for (int left = nint; left >= 2; left -= 2, whole /= 100u) {
    r -= 2;
    std::memcpy(r, kPairs + 2 * (whole % 100u), 2);
  }
  if (nint % 2 == 1) *--r = static_cast<char>('0' + whole);
  if (zero) *--r = '0';
  if (neg) *--r = '-';
  return end;
}

// The magnitude a > 0 rounded to sig significant digits (sig <= 15), ties to
// even on the exact value, as a whole number n of sig digits and the
// exponent e10 of its first digit (a is about n x 10^(e10-sig+1)). One
// multiplication or division by an exact power of ten, whose exact
// remainder from a fused multiply-add decides a result that lies halfway.
// The exponent estimated from the binary exponent is never too high and at
// most one too low; one too low shows as a result of sig+1 digits and is
// taken again one place up, which also covers a rounding up into a new
// decade. False when a lies too far from 1 for an exact power of ten.
bool scaled_digits(double a, int sig, uint64_t& n, int& e10) {
  if (sig < 1 || sig > 15 || !(a >= 2.2250738585072014e-308) || !std::isfinite(a)) return false;
  // floor(log10(2^b)) for the binary exponent b of the normal a, in integers.
  uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  const int b = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  int e = (b * 78913) >> 18;
  for (int attempt = 0; attempt < 2; ++attempt, ++e) {
    const int s = sig - 1 - e;
    if (s > 22 || s < -22) return false;
    const double q = s >= 0 ? a * kPow10[s] : a / kPow10[-s];
    if (!(q < 4503599627370496.0)) return false;  // 2^52
    // q is not negative, so its whole part is its truncation.
    const double below = static_cast<double>(static_cast<uint64_t>(q));
    const double frac = q - below;
    uint64_t m = static_cast<uint64_t>(below);
    if (frac > 0.5) {
      ++m;
    } else if (frac == 0.5) {
      // Only a result that lies halfway needs the exact remainder.
      const double r = s >= 0 ? std::fma(a, kPow10[s], -q) : std::fma(-q, kPow10[-s], a);
      if (r > 0.0 || (r == 0.0 && (m & 1) != 0)) ++m;
    }
    if (m >= kPow10Int[sig]) continue;
    if (m < kPow10Int[sig - 1]) return false;
    n = m;
    e10 = e;
    return true;
  }
  return false;
}

// Iw without a minimum digit count, 1 <= w <= kBlankRow: the digits from
// the right end, two at a time, then the sign. Writes blanks up to
// kBlankRow characters past p: the caller's room reaches that far.
char* short_I_chars(char* p, long long v, int w) {
  uint64_t n = v < 0 ? 0ULL - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  int nd = 1;  // digits of n
  for (uint64_t t = n; t >= 10; t /= 10) ++nd;
  if (nd + (v < 0 ? 1 : 0) > w) return put_stars(p, w);
  std::memcpy(p, kBlanks, kBlankRow);
  char* const end = p + w;
  char* r = end;
  for (; n >= 10; n /= 100) {
    r -= 2;
    std::memcpy(r, kPairs + 2 * (n % 100), 2);
  }
  if (nd % 2 == 1) *--r = static_cast<char>('0' + n);
  if (v < 0) *--r = '-';
  return end;
}

// The Ew.d and 1PEw.d fields (k = 0 or 1, d >= 1, d + k <= 9 significant
// digits, no exponent width) of the report tables, for a zero or a normal
// value: the digits are one product (or quotient) by an exact power of ten,
// rounded here, and go out two at a time from the right. The estimated
// decimal exponent is never too high and at most one too low; too low shows
// as one digit too many and is taken again one place up, which also covers
// a rounding up into a new decade. A product that lies exactly at a half
// cannot be told from the exact value's neighbours, so that field, and every
// field outside the above (subnormal or not finite values, values too far
// from 1 for an exact power of ten, fields too narrow), returns nullptr with
// nothing written: the general writer takes it. Writes blanks up to
// kBlankRow characters past p whatever w: the caller's room reaches that far.
char* short_E_chars(char* p, double v, int w, int d, int k, char letter) {
  static constexpr uint32_t kTop[] = {1u,      10u,      100u,      1000u,      10000u,
                                      100000u, 1000000u, 10000000u, 100000000u, 1000000000u};
  const int sig = d + k;
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  const bool neg = (bits >> 63) != 0;
  const int bare = (neg ? 1 : 0) + sig + 5;  // sign, digits, point, E+XX
  if (bare > w) return nullptr;
  uint32_t m = 0;  // the significant digits as one number
  int x = 0;       // the exponent shown
  if ((bits << 1) != 0) {
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased == 0 || biased == 0x7ff) return nullptr;
    const double a = std::fabs(v);
    // Powers of ten from 10^-32 to 10^32 as the nearest doubles.
    static constexpr double kNear10[] = {
        1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20,
        1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,
        1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,
        1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,
        1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,  1e31,  1e32};
    // floor(log10(2^b)) is the decimal exponent of a or one below it; the
    // power of ten above settles most of the latter. Being rounded, that
    // power can put e one too high, but only for a value within half a unit
    // of it, whose digits round up to it all the same; should the digits
    // ever fall short of sig, the general writer takes the field.
    int e = ((biased - 1023) * 78913) >> 18;
    if (e >= -31 && e <= 31 && a >= kNear10[e + 33]) ++e;
    for (;; ++e) {
      const int s = sig - 1 - e;
      if (s > 22 || s < -22) return nullptr;
      const double q = s >= 0 ? a * kPow10[s] : a / kPow10[-s];
      // q < 10^(sig+1) <= 10^10, so its whole part and fraction are exact.
      const auto below = static_cast<uint64_t>(q);
      const double frac = q - static_cast<double>(below);
      uint64_t r = below;
      if (frac > 0.5) {
        ++r;
      } else if (frac == 0.5) {
        return nullptr;
      }
      if (r < kTop[sig - 1]) return nullptr;
      if (r < kTop[sig]) {
        m = static_cast<uint32_t>(r);
        break;
      }
    }
    x = e + 1 - k;  // |x| <= 32: two digits
  }
  const bool zero = k == 0 && w > bare;
  const int pad = w - bare - (zero ? 1 : 0);
  if (pad <= static_cast<int>(kBlankRow)) {
    std::memcpy(p, kBlanks, kBlankRow);
  } else {
    std::memset(p, ' ', static_cast<size_t>(pad));
  }
  p += pad;
  if (neg) *p++ = '-';
  if (zero) *p++ = '0';
  // The digits after the point from the right, then the point and, for
  // 1P, the first digit before it.
  char* const end = p + sig + 1;
  char* r = end;
  int after = d;
  for (; after >= 2; after -= 2, m /= 100u) {
    r -= 2;
    std::memcpy(r, kPairs + 2 * (m % 100u), 2);
  }
  if (after == 1) {
    *--r = static_cast<char>('0' + m % 10u);
    m /= 10u;
  }
  *--r = '.';
  if (k == 1) *--r = static_cast<char>('0' + m);
  const int ax = x < 0 ? -x : x;
  end[0] = letter;
  end[1] = x < 0 ? '-' : '+';
  std::memcpy(end + 2, kPairs + 2 * ax, 2);
  return end + 4;
}

// E and 1PE fields (scale factor 0 or 1, two or three exponent digits, at
// least one decimal): the sig digits and their exponent, then the field:
// for 1P the first digit before the point, for 0P all behind it. Writes
// exactly w characters at p and returns their end, or nullptr, with
// nothing written, when the field does not fit in w.
[[gnu::always_inline]] inline char* plain_E_chars(char* p, double a, bool neg, int w, int d, int k,
                                                  char letter) {
  const int sig = k == 1 ? d + 1 : d;
  char digits[kMaxField + 40];
  uint64_t whole = 0;  // the digits as a whole number, when they fit in one
  bool by_whole = true;
  int ex = 0;  // the value is D.DDD x 10^ex
  if (a == 0.0) {
    by_whole = sig <= 19;
    if (!by_whole) std::memset(digits, '0', static_cast<size_t>(sig));
  } else if (!scaled_digits(a, sig, whole, ex)) {
    by_whole = false;
    // "D.DDDe+XX" ("De+XX" for one digit): the first digit moves onto the
    // point, so the digits follow one another.
    char* conv = digits;
    const char* end =
        std::to_chars(conv, conv + sizeof digits, a, std::chars_format::scientific, sig - 1).ptr;
    const char* q = conv + (sig > 1 ? sig + 1 : 1);  // at the 'e'
    int x = 0;
    for (const char* r = q + 2; r < end; ++r) x = x * 10 + (*r - '0');
    ex = q[1] == '-' ? -x : x;
    if (sig > 1) {
      conv[1] = conv[0];
      std::memmove(conv, conv + 1, static_cast<size_t>(sig));
    }
  }
  const int x = (a == 0.0) ? 0 : ex + 1 - k;
  const int ax = x < 0 ? -x : x;
  // The digits with the point, and four characters of exponent: the letter,
  // the sign and two digits, or the sign and three digits beyond 99.
  const int mantissa = sig + 1;
  const int bare = (neg ? 1 : 0) + mantissa + 4;
  if (bare > w) return nullptr;
  const bool zero = k == 0 && w > bare;
  const int pad = w - bare - (zero ? 1 : 0);
  if (pad > 2) {
    std::memset(p, ' ', static_cast<size_t>(pad));
  } else if (pad > 0) {
    // A blank or two, as report and table fields have: no call for them.
    p[0] = ' ';
    p[pad - 1] = ' ';
  }
  p += pad > 0 ? pad : 0;
  if (neg) *p++ = '-';
  if (zero) *p++ = '0';
  const int point = k == 1 ? 1 : 0;
  if (by_whole && whole < 4294967296ULL) {
    // Nine digits or fewer: the cheaper 32-bit division.
    uint32_t n = static_cast<uint32_t>(whole);
    for (int j = mantissa - 1; j > point; --j, n /= 10) p[j] = static_cast<char>('0' + n % 10);
    if (point == 1) p[0] = static_cast<char>('0' + n % 10);
  } else if (by_whole) {
    for (int j = mantissa - 1; j > point; --j, whole /= 10)
      p[j] = static_cast<char>('0' + whole % 10);
    if (point == 1) p[0] = static_cast<char>('0' + whole % 10);
  } else {
    if (point == 1) p[0] = digits[0];
    std::memcpy(p + point + 1, digits + point, static_cast<size_t>(sig - point));
  }
  p[point] = '.';
  p += mantissa;
  if (ax <= 99) *p++ = letter;
  *p++ = x < 0 ? '-' : '+';
  if (ax > 99) *p++ = static_cast<char>('0' + ax / 100);
  *p++ = static_cast<char>('0' + ax / 10 % 10);
  *p++ = static_cast<char>('0' + ax % 10);
  return p;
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

// The most characters a field of width w writes; w = 0 (I and F only) is as
// wide as the value needs: for I its digits with at most m leading zeros, for
// F every digit before the point of a double moved k places, and d decimals.
size_t field_room(int w, int d, int k) {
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

// The text of one write, gathered on the stack and handed to the output in
// large pieces: a field is a few characters, and a string append per field
// cost more than writing the field.
class Sink {
 public:
  explicit Sink(std::string& out) : out_(out) {}
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // Room for a field of n <= kRoom characters at the returned place, and
  // the field written there, up to end. The room reaches kBlankRow
  // characters further, for the short field writers' blanks.
  char* room(size_t n) {
    if (n > kRoom - used_) flush();
    return buf_ + used_;
  }
  void commit(const char* end) { used_ = static_cast<size_t>(end - buf_); }
  // Writes a field of at most room characters through write(p) -> end.
  template <class Writer>
  void field(size_t room, Writer&& write) {
    if (room > kRoom) {
      flush();
      return append_field(out_, room, write);
    }
    if (room > kRoom - used_) flush();
    used_ = static_cast<size_t>(write(buf_ + used_) - buf_);
  }
  void append(const char* text, size_t n) {
    if (n > kRoom - used_) {
      flush();
      if (n > kRoom) return (void)out_.append(text, n);
    }
    std::memcpy(buf_ + used_, text, n);
    used_ += n;
  }
  void append(std::string_view text) { append(text.data(), text.size()); }
  void fill(char c, size_t n) {
    while (n > 0) {
      if (used_ == kRoom) flush();
      const size_t part = std::min(n, kRoom - used_);
      std::memset(buf_ + used_, c, part);
      used_ += part;
      n -= part;
    }
  }
  void put(char c) {
    if (used_ == kRoom) flush();
    buf_[used_++] = c;
  }
  void blanks(size_t n) {
    if (n <= kBlankRow && n <= kRoom - used_) {
      std::memcpy(buf_ + used_, kBlanks, kBlankRow);
      used_ += n;
      return;
    }
    fill(' ', n);
  }
  // Characters written so far, those still on the stack included.
  size_t size() const { return out_.size() + used_; }
  void flush() {
    out_.append(buf_, used_);
    used_ = 0;
  }

 private:
  static constexpr size_t kRoom = 4096;
  std::string& out_;
  size_t used_ = 0;
  char buf_[kRoom + kBlankRow];
};

// Aw: a shorter text right-aligned, a longer one cut to its first w characters.
void put_A(Sink& out, std::string_view s, int w) {
  if (w < 0) {
    out.append(s);
  } else if (static_cast<int>(s.size()) >= w) {
    out.append(s.data(), static_cast<size_t>(w));
  } else {
    out.blanks(static_cast<size_t>(w) - s.size());
    out.append(s);
  }
}

// The shortest text of a finite x != 0 with at most 15 significant digits,
// in the layout of the plain shortest conversion: fixed point unless
// scientific is shorter, the exponent with a sign and at least two digits.
// One candidate: m = |x| / 10^q rounded to a whole number, with q the place
// of the 15th digit, so that m < 10^15. Then m and 10^|q| (|q| <= 22) are
// exact doubles and one multiplication or division rounds their product
// correctly, so m * 10^q == |x| says exactly whether the decimal reads back
// as x. The rounding interval of x is narrower than the step 10^q, so at
// most one multiple of 10^q reads back, and the rounded quotient finds it:
// it lies within 1/8 of the exact quotient, which the computed one misses
// by at most 1/16. Any shorter decimal that reads back is that multiple too,
// so m without its trailing zeros gives the shortest digits. Written at p;
// returns the end, or null for zero, subnormals, more than 15 digits, digits
// below 10^-22 or a 15th digit above 10^22, and whole numbers from 2^53 in
// fixed point, whose digits the conversion writes out in full. The pieces
// are moved in blocks of fixed size, which the text then overwrites or
// leaves behind: at most 32 characters from p are written.
char* short_real_chars(char* p, double x) {
  const double a = std::fabs(x);
  uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  if ((bits >> 52) == 0) return nullptr;  // zero or subnormal
  // floor(log10(2^b)) for the binary exponent b is the leading digit's place
  // or one below it; from one below, the quotient comes out 10 times too
  // large and is taken again one place up.
  const int b = static_cast<int>(bits >> 52) - 1023;
  int q = ((b * 78913) >> 18) - 14;
  if (q < -22) q = -22;  // a coarser step: the digits of |x| < 10^-8 end by 10^-22
  if (q > 22) return nullptr;
  double t = q >= 0 ? a / kPow10[q] : a * kPow10[-q];
  if (!(t < 1e15)) {
    if (++q > 22) return nullptr;
    t = q >= 0 ? a / kPow10[q] : a * kPow10[-q];
    if (!(t < 1e15)) return nullptr;
  }
  // t is not negative, so its whole part is its truncation; a t that lies
  // halfway cannot read back either way.
  uint64_t m = static_cast<uint64_t>(t);
  if (t - static_cast<double>(m) >= 0.5) ++m;
  const double back =
      q >= 0 ? static_cast<double>(m) * kPow10[q] : static_cast<double>(m) / kPow10[-q];
  if (back != a) return nullptr;
  // At most 15 trailing zeros: taken off by 8, 4, 2 and 1.
  if (m % 100000000 == 0) m /= 100000000, q += 8;
  if (m % 10000 == 0) m /= 10000, q += 4;
  if (m % 100 == 0) m /= 100, q += 2;
  if (m % 10 == 0) m /= 10, q += 1;
  char digits[32] = {};  // room for a block moved from past the last digit
  const int n = static_cast<int>(std::to_chars(digits, digits + 16, m).ptr - digits);
  const int e = q + n - 1;  // decimal exponent of the leading digit
  // |e| < 100 here, so the exponent has two digits.
  const int sci_len = n + (n > 1 ? 1 : 0) + 4;
  const int fixed_len = e < 0 ? n + 1 - e : (e + 1 >= n ? e + 1 : n + 1);
  const bool fixed = fixed_len <= sci_len;
  if (fixed && e + 1 >= n && !(a < 9007199254740992.0)) return nullptr;  // 2^53
  if (std::signbit(x)) *p++ = '-';
  if (!fixed) {
    p[0] = digits[0];
    p[1] = '.';
    std::memcpy(p + 2, digits + 1, 16);
    p += n > 1 ? n + 1 : 1;
    const int ae = e < 0 ? -e : e;
    *p++ = 'E';
    *p++ = e < 0 ? '-' : '+';
    *p++ = static_cast<char>('0' + ae / 10);
    *p++ = static_cast<char>('0' + ae % 10);
  } else if (e < 0) {
    // Fixed point wins below 1 only with at most three zeros after the point.
    std::memcpy(p, "0.000000", 8);
    p += 1 - e;
    std::memcpy(p, digits, 16);
    p += n;
  } else if (e + 1 < n) {
    std::memcpy(p, digits, 16);
    p[e + 1] = '.';
    std::memcpy(p + e + 2, digits + e + 1, 16);
    p += n + 1;
  } else {
    // A whole number in fixed point has at most five zeros after its digits.
    std::memcpy(p, digits, 16);
    p += n;
    std::memcpy(p, "00000000", 8);
    p += e + 1 - n;
    *p++ = '.';
    *p++ = '0';
  }
  return p;
}

// Room for any free-format real and the blocks its writer moves.
constexpr int kFreeRealRoom = 48;

// Shortest text that reads back as the same double, always with a decimal
// point or an exponent so that it reads as a real; written at p, which has
// room for kFreeRealRoom characters. Returns the end.
char* free_real_chars(char* p, double x) {
  if (std::isnan(x)) {
    std::memcpy(p, "NaN", 3);
    return p + 3;
  }
  if (std::isinf(x)) {
    if (x < 0) *p++ = '-';
    std::memcpy(p, "Infinity", 8);
    return p + 8;
  }
  if (char* end = short_real_chars(p, x)) return end;
  // The general conversion writes at most 24 characters.
  char* end = std::to_chars(p, p + kFreeRealRoom - 2, x).ptr;
  bool real_form = false;
  for (char* c = p; c != end; ++c) {
    if (*c == 'e') *c = 'E';
    if (*c == '.' || *c == 'E') real_form = true;
  }
  if (!real_form) {
    end[0] = '.';
    end[1] = '0';
    end += 2;
  }
  return end;
}

// The same text appended to out.
void put_free_real(std::string& out, double x) {
  char buf[kFreeRealRoom];
  out.append(buf, static_cast<size_t>(free_real_chars(buf, x) - buf));
}

// ---- The layout interpreter ----

[[noreturn]] void bad_layout(std::string_view layout, const char* why) {
  throw std::invalid_argument(std::string("report layout \"") + std::string(layout) + "\": " + why);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

enum class Edit { I, F, E, D, ES, G, L, A };

struct Descriptor {
  Edit edit;
  int w = -1;  // -1: not given (A: the whole text)
  int d = -1;  // decimals, or minimum digits for I; -1: not given
  int e = 0;   // exponent digits; 0: not given
};

// The values of one write, wherever they are held.
struct Values {
  const Value* data;
  size_t count;
  size_t size() const { return count; }
  const Value& operator[](size_t i) const { return data[i]; }
};

constexpr int kMaxDepth = 16;
constexpr size_t kMaxPasses = 1 << 20;
constexpr size_t kMaxOutput = 1 << 24;

}  // namespace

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
  Kind kind;
  Descriptor ds{Edit::A};
  long count = 1;
  size_t at = 0;              // Text: offset in the pool; else the step's place in the layout
  size_t len = 0;             // Text: length
  const char* why = nullptr;  // Fail
};

namespace {

using Step = Layout::Step;
using Kind = Layout::Step::Kind;

// Splits the layout body into steps, from a place in it to its end or its
// first mistake, exactly as a write reads it from there.
class LayoutParser {
 public:
  LayoutParser(std::string_view body, std::vector<Step>& steps, std::string& pool)
      : body_(body), steps_(steps), pool_(pool) {}

  // Position of the parenthesis that closes the one at open (skipping
  // literals), or npos.
  size_t closing_paren(size_t open) const {
    int depth = 0;
    for (size_t p = open; p < body_.size(); ++p) {
      const char c = body_[p];
      if (c == '\'' || c == '"') {
        p = literal_end(p) - 1;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        return p;
      }
    }
    return std::string_view::npos;
  }

  // Start (repeat count included) of the last top-level group, else 0.
  size_t reversion_point() const {
    size_t found = 0;
    int depth = 0;
    for (size_t p = 0; p < body_.size(); ++p) {
      const char c = body_[p];
      if (c == '\'' || c == '"') {
        p = literal_end(p) - 1;
      } else if (c == '(') {
        if (depth == 0) {
          size_t s = p;
          while (s > 0 && is_digit(body_[s - 1])) --s;
          found = s;
        }
        ++depth;
      } else if (c == ')') {
        --depth;
      }
    }
    return found;
  }

  // Appends the steps from pos to the end of the body (or to its first
  // mistake) at group depth 0.
  void parse_from(size_t pos) {
    pos_ = pos;
    depth_ = 0;
    while (parse_one()) {
    }
  }

 private:
  struct Mistake {
    const char* why;
  };

  // One past the closing quote of the literal starting at p.
  size_t literal_end(size_t p) const {
    const char q = body_[p];
    for (++p; p < body_.size(); ++p) {
      if (body_[p] != q) continue;
      if (p + 1 < body_.size() && body_[p + 1] == q) {
        ++p;
        continue;
      }
      return p + 1;
    }
    return body_.size();
  }

  void add(Kind kind, long count = 1) {
    Step s{kind};
    s.count = count;
    s.at = at_;
    steps_.push_back(s);
  }

  void add_text(std::string_view text) {
    Step s{Kind::Text};
    s.at = pool_.size();
    s.len = text.size();
    pool_ += text;
    steps_.push_back(s);
  }

  bool read_uint(long& n) {
    if (pos_ >= body_.size() || !is_digit(body_[pos_])) return false;
    n = 0;
    while (pos_ < body_.size() && is_digit(body_[pos_])) {
      n = n * 10 + (body_[pos_++] - '0');
      if (n > 1000000) throw Mistake{"number too large"};
    }
    return true;
  }

  int read_field(const char* what) {
    long n = 0;
    if (!read_uint(n)) throw Mistake{what};
    if (n > kMaxField) throw Mistake{"field too wide"};
    return static_cast<int>(n);
  }

  void literal() {
    const size_t end = literal_end(pos_);
    if (end > body_.size() || body_[end - 1] != body_[pos_] || end - pos_ < 2) {
      throw Mistake{"unterminated literal"};
    }
    const char q = body_[pos_];
    std::string text;
    for (size_t p = pos_ + 1; p + 1 < end; ++p) {
      text += body_[p];
      if (body_[p] == q) ++p;  // a doubled quote stands for one
    }
    add_text(text);
    pos_ = end;
  }

  Descriptor read_descriptor(char letter) {
    Descriptor ds{Edit::A};
    switch (letter) {
      case 'I':
        ds.edit = Edit::I;
        break;
      case 'F':
        ds.edit = Edit::F;
        break;
      case 'D':
        ds.edit = Edit::D;
        break;
      case 'G':
        ds.edit = Edit::G;
        break;
      case 'L':
        ds.edit = Edit::L;
        break;
      case 'A':
        ds.edit = Edit::A;
        break;
      case 'E':
        ds.edit = Edit::E;
        if (pos_ < body_.size() && upper(body_[pos_]) == 'S') {
          ds.edit = Edit::ES;
          ++pos_;
        }
        break;
      default:
        throw Mistake{"unknown edit descriptor"};
    }
    if (ds.edit == Edit::A) {
      long w = 0;
      if (read_uint(w)) {
        if (w < 1 || w > kMaxField) throw Mistake{"bad A width"};
        ds.w = static_cast<int>(w);
      }
      return ds;
    }
    ds.w = read_field("missing field width");
    const bool zero_ok = ds.edit == Edit::I || ds.edit == Edit::F;
    if (ds.w == 0 && !zero_ok) throw Mistake{"zero field width"};
    if (pos_ < body_.size() && body_[pos_] == '.') {
      ++pos_;
      ds.d = read_field("missing digits after '.'");
    }
    const bool needs_d =
        ds.edit == Edit::F || ds.edit == Edit::E || ds.edit == Edit::D || ds.edit == Edit::ES;
    if (needs_d && ds.d < 0) throw Mistake{"missing decimals"};
    if (ds.edit == Edit::L && ds.d >= 0) throw Mistake{"decimals on L"};
    const bool takes_e = ds.edit == Edit::E || ds.edit == Edit::ES || ds.edit == Edit::G;
    if (takes_e && ds.d >= 0 && pos_ + 1 < body_.size() && upper(body_[pos_]) == 'E' &&
        is_digit(body_[pos_ + 1])) {
      ++pos_;
      ds.e = read_field("missing exponent digits");
      if (ds.e == 0 || ds.e > kMaxExponentDigits) throw Mistake{"bad exponent width"};
    }
    return ds;
  }

  // Adds the next step; false after the end or a mistake.
  bool parse_one() {
    try {
      return parse_step();
    } catch (const Mistake& m) {
      add(Kind::Fail);
      steps_.back().why = m.why;
      return false;
    }
  }

  bool parse_step() {
    while (pos_ < body_.size() && (is_blank(body_[pos_]) || body_[pos_] == ',')) ++pos_;
    at_ = pos_;
    if (pos_ >= body_.size()) {
      if (depth_ != 0) throw Mistake{"unbalanced parentheses"};
      add(Kind::End);
      return false;
    }
    char c = body_[pos_];
    if (c == ')') {
      if (depth_ == 0) throw Mistake{"unbalanced parentheses"};
      add(Kind::Close);
      --depth_;
      ++pos_;
      return true;
    }
    if (c == '\'' || c == '"') {
      literal();
      return true;
    }
    if (c == ':') {
      ++pos_;
      add(Kind::Colon);
      return true;
    }
    const bool sign = c == '+' || c == '-';
    const bool minus = c == '-';
    if (sign) ++pos_;
    long n = 1;
    const bool counted = read_uint(n);
    if (sign && !counted) throw Mistake{"sign without a number"};
    if (pos_ >= body_.size()) throw Mistake{"number without a descriptor"};
    c = upper(body_[pos_++]);
    if (c == 'P') {
      if (!counted) throw Mistake{"P without a scale factor"};
      add(Kind::Scale, minus ? -n : n);
      return true;
    }
    if (sign) throw Mistake{"signed repeat count"};
    if (counted && n == 0) throw Mistake{"zero repeat count"};
    switch (c) {
      case 'X':
        add(Kind::Blanks, n);
        return true;
      case '/':
        add(Kind::Lines, n);
        return true;
      case '(': {
        if (depth_ == kMaxDepth) throw Mistake{"groups nested too deep"};
        size_t q = pos_;
        while (q < body_.size() && (is_blank(body_[q]) || body_[q] == ',')) ++q;
        if (q < body_.size() && body_[q] == ')') throw Mistake{"empty group"};
        add(Kind::Open, n);
        ++depth_;
        return true;
      }
      case 'H':
        if (!counted || pos_ + static_cast<size_t>(n) > body_.size()) {
          throw Mistake{"bad H literal"};
        }
        add_text(body_.substr(pos_, static_cast<size_t>(n)));
        pos_ += static_cast<size_t>(n);
        return true;
      case 'T':
        if (pos_ < body_.size() && upper(body_[pos_]) == 'R') {
          ++pos_;
          add(Kind::Blanks, read_field("missing TR count"));
          return true;
        }
        throw Mistake{"T and TL tabbing are not supported"};
      default:
        break;
    }
    const Descriptor ds = read_descriptor(c);
    add(Kind::Data, n);
    steps_.back().ds = ds;
    return true;
  }

  std::string_view body_;
  std::vector<Step>& steps_;
  std::string& pool_;
  size_t pos_ = 0;
  size_t at_ = 0;  // where the step being read starts
  int depth_ = 0;
};

// Writes values through the steps of a parsed layout.
class LayoutWriter {
 public:
  LayoutWriter(const Layout& layout, const Values& values, std::string& out)
      : layout_(layout), steps_(layout.steps()), values_(values), out_(out) {}
  LayoutWriter(const LayoutWriter&) = delete;
  LayoutWriter& operator=(const LayoutWriter&) = delete;

  void run() {
    size_t at_pass_start = 0;
    size_t i = 0;
    while (step(i)) {
      // End of the layout with values left: a new line, and the layout again
      // from its last top-level group (or from its start when it has none).
      if (next_ == values_.size() || next_ == at_pass_start) break;
      out_.put('\n');
      i = layout_.reversion();
      at_pass_start = next_;
    }
    out_.put('\n');
    out_.flush();
  }

 private:
  struct Group {
    size_t start;  // first step inside the group
    long count;    // passes left, this one included
  };

  // A real for F, E, D and G: integers convert; false for texts and logicals.
  static bool as_real(const Value& v, double& x) {
    if (v.kind == Value::Kind::Real) {
      x = v.r;
      return true;
    }
    if (v.kind == Value::Kind::Int) {
      x = static_cast<double>(v.i);
      return true;
    }
    return false;
  }

  void stars(int w) {
    out_.field(field_room(w, 0, 0), [&](char* p) { return put_stars(p, w); });
  }

  void put_value(const Descriptor& ds, const Value& v) {
    double x = 0.0;
    switch (ds.edit) {
      case Edit::I: {
        long long n = v.i;
        if (v.kind == Value::Kind::Real) {
          // A real rounds to the nearest integer (halves away from zero).
          if (!std::isfinite(v.r) || !(std::fabs(v.r) < 9.0e18)) return stars(ds.w);
          n = std::llround(v.r);
        } else if (v.kind != Value::Kind::Int) {
          return stars(ds.w);
        }
        if (ds.d < 0 && ds.w > 0 && ds.w <= static_cast<int>(kBlankRow)) {
          return out_.commit(short_I_chars(out_.room(static_cast<size_t>(ds.w)), n, ds.w));
        }
        return out_.field(field_room(ds.w, ds.d, 0),
                          [&](char* p) { return put_I(p, n, ds.w, ds.d); });
      }
      case Edit::F:
        if (!as_real(v, x)) return stars(ds.w);
        if (scale_ == 0 && ds.w > 0 && ds.d <= 9) {
          // The fixed-point fields of the report tables (F10.2, F20.3, ...).
          char* const at = out_.room(static_cast<size_t>(ds.w));
          char* const end = short_F_chars(at, x, ds.w, ds.d);
          if (end != nullptr) return out_.commit(end);
        }
        return out_.field(field_room(ds.w, ds.d, scale_),
                          [&](char* p) { return put_F(p, x, ds.w, ds.d, scale_); });
      case Edit::E:
      case Edit::D:
      case Edit::ES:
        if (!as_real(v, x)) return stars(ds.w);
        if (ds.edit == Edit::E && ds.w == 12 && ds.d == 5 && ds.e == 0 &&
            (scale_ == 0 || scale_ == 1)) {
          // The five-digit field of the printed earth-pressure rows.
          return out_.field(12, [&](char* p) {
            return scale_ == 0 ? e12_5_chars<0>(p, x) : e12_5_chars<1>(p, x);
          });
        }
        if (ds.e == 0 && ds.d >= 1) {
          // The short fields of the report tables (E10.3, 1PE12.3, 1PE13.4, ...).
          const int k = ds.edit == Edit::ES ? 1 : scale_;
          if ((k == 0 || k == 1) && ds.d + k <= 9) {
            const char letter = ds.edit == Edit::D ? 'D' : 'E';
            char* const at = out_.room(static_cast<size_t>(ds.w));
            char* const end = short_E_chars(at, x, ds.w, ds.d, k, letter);
            if (end != nullptr) return out_.commit(end);
          }
        }
        return out_.field(field_room(ds.w, ds.d, 0), [&](char* p) {
          return put_E(p, x, ds.w, ds.d, scale_, ds.e, ds.edit == Edit::D ? 'D' : 'E',
                       ds.edit == Edit::ES);
        });
      case Edit::G:
        switch (v.kind) {
          case Value::Kind::Int:
            return out_.field(field_room(ds.w, 0, 0),
                              [&](char* p) { return put_I(p, v.i, ds.w, -1); });
          case Value::Kind::Logical:
            return out_.field(field_room(ds.w, 0, 0), [&](char* p) { return put_L(p, v.l, ds.w); });
          case Value::Kind::Text:
            return put_A(out_, v.s, ds.w);
          case Value::Kind::Real:
            // Gw without decimals: as many digits as the E form leaves room for.
            return out_.field(field_room(ds.w, 0, 0), [&](char* p) {
              return put_G(p, v.r, ds.w, ds.d >= 0 ? ds.d : (ds.w > 8 ? ds.w - 7 : 1), scale_,
                           ds.e);
            });
        }
        return;
      case Edit::L:
        if (v.kind != Value::Kind::Logical && v.kind != Value::Kind::Int) return stars(ds.w);
        return out_.field(field_room(ds.w, 0, 0), [&](char* p) {
          return put_L(p, v.kind == Value::Kind::Logical ? v.l : v.i != 0, ds.w);
        });
      case Edit::A:
        switch (v.kind) {
          case Value::Kind::Text:
            return put_A(out_, v.s, ds.w);
          case Value::Kind::Logical:
            return put_A(out_, v.l ? "T" : "F", ds.w);
          case Value::Kind::Int:
            return put_A(out_, std::to_string(v.i), ds.w);
          case Value::Kind::Real: {
            std::string text;
            put_free_real(text, v.r);
            return put_A(out_, text, ds.w);
          }
        }
        return;
    }
  }

  // Runs the steps from i to the end of the layout; false when the output
  // is complete (a data descriptor found no value left, or a colon with
  // none left).
  bool step(size_t i) {
    for (;; ++i) {
      const Step& s = steps_[i];
      switch (s.kind) {
        case Kind::Text:
          out_.append(layout_.pool().data() + s.at, s.len);
          break;
        case Kind::Blanks:
          out_.blanks(static_cast<size_t>(s.count));
          break;
        case Kind::Lines:
          out_.fill('\n', static_cast<size_t>(s.count));
          break;
        case Kind::Data:
          for (long r = 0; r < s.count; ++r) {
            if (next_ >= values_.size()) return false;
            put_value(s.ds, values_[next_++]);
          }
          break;
        case Kind::Scale:
          scale_ = static_cast<int>(s.count);
          break;
        case Kind::Colon:
          if (next_ >= values_.size()) return false;
          break;
        case Kind::Open:
          groups_[depth_++] = Group{i + 1, s.count};
          break;
        case Kind::Close: {
          Group& g = groups_[depth_ - 1];
          if (--g.count > 0) {
            // Report layouts repeat a group about once per value; a layout that
            // spins far beyond that is a mistake, not a report line.
            if (++passes_ > kMaxPasses + 64 * values_.size() || out_.size() > kMaxOutput) {
              fail("repeats without end");
            }
            i = g.start - 1;
          } else {
            --depth_;
          }
          break;
        }
        case Kind::End:
          return true;
        case Kind::Fail:
          fail(s.why);
      }
    }
  }

  // The text written before the mistake stays in the output, as a caller
  // that writes field by field would have it.
  [[noreturn]] void fail(const char* why) {
    out_.flush();
    bad_layout(layout_.text(), why);
  }

  const Layout& layout_;
  const std::vector<Step>& steps_;
  const Values& values_;
  Sink out_;
  size_t next_ = 0;
  int scale_ = 0;
  Group groups_[kMaxDepth];
  int depth_ = 0;
  size_t passes_ = 0;
};

bool bad_real_field(int w, int d) { return w < 1 || w > kMaxField || d < 0 || d > kMaxField; }

std::string format_values(std::string_view layout, const Values& values) {
  std::string out;
  out.reserve(layout.size() + 16 * values.size() + 8);
  LayoutWriter(Layout(layout), values, out).run();
  return out;
}

}  // namespace

Layout::Layout(std::string_view text) : text_(text) {
  std::string_view body = text_;
  while (!body.empty() && is_blank(body.front())) body.remove_prefix(1);
  while (!body.empty() && is_blank(body.back())) body.remove_suffix(1);
  LayoutParser whole(body, steps_, pool_);
  if (!body.empty() && body.front() == '(' && whole.closing_paren(0) == body.size() - 1) {
    body = body.substr(1, body.size() - 2);
  }
  LayoutParser parser(body, steps_, pool_);
  parser.parse_from(0);
  // A write that reaches the end with values left goes on from the last
  // top-level group: from its step, or from steps read from that place
  // when it lies inside a step (a repeat count run into the decimals
  // before it).
  const size_t from = parser.reversion_point();
  const Step& last = steps_.back();
  if (from == 0 || last.kind != Kind::End) return;
  for (size_t i = 0; i < steps_.size(); ++i) {
    if (steps_[i].kind != Kind::Text && steps_[i].at == from) {
      reversion_ = i;
      return;
    }
  }
  reversion_ = steps_.size();
  parser.parse_from(from);
}

Layout::~Layout() = default;
Layout::Layout(Layout&&) noexcept = default;
Layout& Layout::operator=(Layout&&) noexcept = default;

std::string format(std::string_view layout, const std::vector<Value>& values) {
  return format_values(layout, Values{values.data(), values.size()});
}

std::string format(std::string_view layout, std::initializer_list<Value> values) {
  return format_values(layout, Values{values.begin(), values.size()});
}

void format_to(std::string& out, std::string_view layout, std::initializer_list<Value> values) {
  LayoutWriter(Layout(layout), Values{values.begin(), values.size()}, out).run();
}

void format_to(std::string& out, std::string_view layout, const std::vector<Value>& values) {
  LayoutWriter(Layout(layout), Values{values.data(), values.size()}, out).run();
}

void format_to(std::string& out, const Layout& layout, std::initializer_list<Value> values) {
  LayoutWriter(layout, Values{values.begin(), values.size()}, out).run();
}

void format_to(std::string& out, const Layout& layout, const std::vector<Value>& values) {
  LayoutWriter(layout, Values{values.data(), values.size()}, out).run();
}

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

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the E12.5 writer lays its characters out in little-endian words");

namespace {

// The shown exponents of the E12.5 fields from one exact power of ten,
// "E-17" to "E+27", as the words of their four characters.
constexpr int kE12LowExp = -17;
constexpr int kE12Exps = 45;
struct ExponentWords {
  uint32_t word[kE12Exps];
};
constexpr ExponentWords make_exponent_words() {
  ExponentWords t{};
  for (int i = 0; i < kE12Exps; ++i) {
    const int x = kE12LowExp + i;
    const int a = x < 0 ? -x : x;
    t.word[i] = static_cast<uint32_t>('E') | static_cast<uint32_t>(x < 0 ? '-' : '+') << 8 |
                static_cast<uint32_t>('0' + a / 10) << 16 |
                static_cast<uint32_t>('0' + a % 10) << 24;
  }
  return t;
}
constexpr ExponentWords kE12Exponent = make_exponent_words();

// "?0.00000", the first eight characters of the E12.5 field of a zero, as a
// word with the sign's place empty.
constexpr uint64_t kE12ZeroHead = 0x30303030302e3000ULL;

// The first two digits of a field, 00 to 99, as the word of its first four
// characters, the sign's place empty: "?D.D".
struct LeadWords {
  uint32_t word[100];
};
constexpr LeadWords make_lead_words() {
  LeadWords t{};
  for (int i = 0; i < 100; ++i) {
    t.word[i] = static_cast<uint32_t>('0' + i / 10) << 8 | static_cast<uint32_t>('.') << 16 |
                static_cast<uint32_t>('0' + i % 10) << 24;
  }
  return t;
}
constexpr LeadWords kE12Lead = make_lead_words();

// a x 10^s, a normal magnitude, rounded to the nearest whole number m:
// false when 10^s is not exact in a double or the product lies at a half.
// The rounding of the product to a double cannot cross a half, only reach
// one, and only the exact product can tell such a half from its
// neighbours. The product is below 2^24, so adding the half is exact, or,
// when the sum passes a power of two, rounds it to a double with the same
// whole part or onto the power itself, which reads as a half and so goes
// the long way too.
inline bool round_scaled(double a, int s, uint32_t& m) {
  if (static_cast<unsigned>(s + 22) > 44u) return false;
  const double q = (s >= 0 ? a * kPow10[s] : a / kPow10[-s]) + 0.5;
  const auto whole = static_cast<int32_t>(q);
  m = static_cast<uint32_t>(whole);
  return q != whole;
}

}  // namespace

// The E12.5 and 1PE12.5 fields (K = 0 or 1) of a normal or zero value,
// written whole at p: five or six significant digits with ties to even on
// the exact value, as scaled_digits gives them, laid out as " 0.DDDDDE+XX"
// or " D.DDDDDE+XX" (a minus sign in place of the blank), as one word of
// eight characters and one of four. A subnormal or not finite value, one
// too far from 1 for an exact power of ten, or one whose scaled value lies
// at a half goes on to the general writer.
static char* edit_E_any_to(char* p, double v, int w, int d, int scale);
template <int K>
static char* e12_5_chars(char* p, double v) {
  constexpr int sig = 5 + K;
  constexpr uint32_t top = K == 0 ? 100000u : 1000000u;
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  const uint64_t sign = ' ' + (bits >> 63) * uint64_t{'-' - ' '};
  if ((bits << 1) == 0) {
    const uint64_t head = kE12ZeroHead | sign;
    std::memcpy(p, &head, sizeof head);
    std::memcpy(p + 8, &kE12Exponent.word[-kE12LowExp], 4);
    return p + 12;
  }
  const int biased = static_cast<int>((bits << 1) >> 53);
  // A subnormal (0) or not finite (0x7ff) value.
  if (static_cast<unsigned>(biased - 1) >= 0x7feu) return edit_E_any_to(p, v, 12, 5, K);
  const double a = std::fabs(v);
  // floor(log10(2^b)): the decimal exponent of a, or one below it. One
  // below shows as sig + 1 digits and is taken again one place up, which
  // also covers a rounding up into the next decade.
  int e = ((biased - 1023) * 78913) >> 18;
  uint32_t m = 0;  // the significant digits as one number
  if (!round_scaled(a, sig - 1 - e, m)) return edit_E_any_to(p, v, 12, 5, K);
  if (m >= top) {
    ++e;
    if (!round_scaled(a, sig - 1 - e, m) || m >= top) return edit_E_any_to(p, v, 12, 5, K);
  }
  // Two digits at a time from m / 10^4 as a binary fraction of 32 bits,
  // which holds the next two pairs exactly for every m below 10^6: the
  // first pair takes the digit before the point (a zero for E12.5) and the
  // first after it.
  const uint64_t f0 = m * uint64_t{429497};  // ceil(2^32 / 10^4)
  const uint64_t f1 = (f0 & 0xffffffffu) * 100u;
  const uint64_t f2 = (f1 & 0xffffffffu) * 100u;
  uint16_t c1 = 0;
  uint16_t c2 = 0;
  std::memcpy(&c1, kPairs + 2 * (f1 >> 32), 2);
  std::memcpy(&c2, kPairs + 2 * (f2 >> 32), 2);
  const uint64_t head = sign | kE12Lead.word[f0 >> 32] | uint64_t{c1} << 32 | uint64_t{c2} << 48;
  std::memcpy(p, &head, sizeof head);
  std::memcpy(p + 8, &kE12Exponent.word[e + 1 - K - kE12LowExp], 4);
  return p + 12;
}

// Every field the fast form above does not take.
[[gnu::noinline]] static char* edit_E_any_to(char* p, double v, int w, int d, int scale) {
  if (std::isfinite(v) && (scale == 0 || scale == 1) && d >= 1 && !bad_real_field(w, d)) {
    char* end = plain_E_chars(p, std::fabs(v), std::signbit(v), w, d, scale, 'E');
    if (end != nullptr) return end;
  }
  const std::string field = edit_E(v, w, d, scale);
  return std::copy(field.begin(), field.end(), p);
}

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

std::string edit_G(double v, int w, int d, int scale, int e) {
  if (bad_real_field(w, d) || e < 0 || e > kMaxExponentDigits)
    return std::string(w > 0 ? w : 1, '*');
  std::string out;
  append_field(out, field_room(w, d, 0), [&](char* p) { return put_G(p, v, w, d, scale, e); });
  return out;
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

std::string real_field(int w, int d, double x) {
  if (bad_real_field(w, d)) return std::string(w > 0 ? w : 1, '*');
  std::string out;
  append_field(out, field_room(w, d, 0), [&](char* p) { return real_field_chars(p, w, d, x); });
  return out;
}

namespace {

// The line is put together in a block of characters, appended whenever the
// next value might not fit and at the end: one append for a line of numbers.
void free_values(std::string& out, const Value* values, size_t n) {
  char block[256];
  char* p = block;
  for (size_t i = 0; i < n; ++i) {
    if (block + sizeof block - p < kFreeRealRoom + 1) {
      out.append(block, static_cast<size_t>(p - block));
      p = block;
    }
    if (i > 0) *p++ = ' ';
    const Value& v = values[i];
    switch (v.kind) {
      case Value::Kind::Int:
        p = std::to_chars(p, p + 24, v.i).ptr;
        break;
      case Value::Kind::Real:
        p = free_real_chars(p, v.r);
        break;
      case Value::Kind::Logical:
        *p++ = v.l ? 'T' : 'F';
        break;
      case Value::Kind::Text:
        out.append(block, static_cast<size_t>(p - block));
        p = block;
        out += v.s;
        break;
    }
  }
  *p++ = '\n';
  out.append(block, static_cast<size_t>(p - block));
}

}  // namespace

std::string free_line(const std::vector<Value>& values) {
  std::string out;
  out.reserve(24 * values.size() + 1);
  free_values(out, values.data(), values.size());
  return out;
}

std::string free_line(std::initializer_list<Value> values) {
  std::string out;
  out.reserve(24 * values.size() + 1);
  free_values(out, values.begin(), values.size());
  return out;
}

void free_line_to(std::string& out, std::initializer_list<Value> values) {
  free_values(out, values.begin(), values.size());
}

}  // namespace korven
