// The fast field writers: the short fields of the report tables (Iw, Fw.d,
// Ew.d, 1PEw.d) and the E12.5 fields of the earth-pressure table, from one
// scaling by an exact power of ten, two digits at a time. Each hands the
// fields it cannot take to the exact general writers. Defined here, so that
// the writers of a layout and of a table inline them.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/powers_of_ten.h"
#include "report/format/fields.h"

namespace korven::format_detail {

// The numbers 00 to 99 as two characters each, for writers that put out
// digits two at a time.
inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The magnitude a >= 0 scaled by 10^d and rounded to a whole number, ties to
// even on the exact value, when the scaled value is below 2^52: the exact
// product is t + r, with r from a fused multiply-add, and since t is then
// exact to a half, r can only decide a t that lies halfway. False (nothing
// set) for larger values or more than 22 decimals.
inline bool scaled_whole(double a, int d, uint64_t& whole) {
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

// Fw.d without a scale factor, w >= 1 and d <= 9, of a finite value whose
// scaled whole number scaled_whole gives (below 2^52): the field from its
// right end, digits two at a time, then the sign and the blanks. The zero
// before the point is written when there is room, and always for F w.0 of
// a value that rounds to zero. nullptr, with nothing written, for any other
// value: the general writer takes it. Writes blanks up to kBlankRow
// characters past p whatever w: the caller's room reaches that far.
inline char* short_F_chars(char* p, double v, int w, int d) {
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
inline bool scaled_digits(double a, int sig, uint64_t& n, int& e10) {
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
inline char* short_I_chars(char* p, long long v, int w) {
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
inline char* short_E_chars(char* p, double v, int w, int d, int k, char letter) {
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

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the E12.5 writer lays its characters out in little-endian words");

// The shown exponents of the E12.5 fields from one exact power of ten,
// "E-17" to "E+27", as the words of their four characters.
inline constexpr int kE12LowExp = -17;
inline constexpr int kE12Exps = 45;
struct ExponentWords {
  uint32_t word[kE12Exps];  // the four characters of exponent kE12LowExp + i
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
inline constexpr ExponentWords kE12Exponent = make_exponent_words();

// "?0.00000", the first eight characters of the E12.5 field of a zero, as a
// word with the sign's place empty.
inline constexpr uint64_t kE12ZeroHead = 0x30303030302e3000ULL;

// The first two digits of a field, 00 to 99, as the word of its first four
// characters, the sign's place empty: "?D.D".
struct LeadWords {
  uint32_t word[100];  // the sign's place, digit i / 10, the point, digit i % 10
};
constexpr LeadWords make_lead_words() {
  LeadWords t{};
  for (int i = 0; i < 100; ++i) {
    t.word[i] = static_cast<uint32_t>('0' + i / 10) << 8 | static_cast<uint32_t>('.') << 16 |
                static_cast<uint32_t>('0' + i % 10) << 24;
  }
  return t;
}
inline constexpr LeadWords kE12Lead = make_lead_words();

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

// Every field the fast E12.5 form below does not take (fast_fields.cpp).
char* edit_E_any_to(char* p, double v, int w, int d, int scale);

// The E12.5 and 1PE12.5 fields (K = 0 or 1) of a normal or zero value,
// written whole at p: five or six significant digits with ties to even on
// the exact value, as scaled_digits gives them, laid out as " 0.DDDDDE+XX"
// or " D.DDDDDE+XX" (a minus sign in place of the blank), as one word of
// eight characters and one of four. A subnormal or not finite value, one
// too far from 1 for an exact power of ten, or one whose scaled value lies
// at a half goes on to the general writer.
template <int K>
inline char* e12_5_chars(char* p, double v) {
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

}  // namespace korven::format_detail
