// The free-format reals: the shortest text that reads back as the same
// double, with a point or an exponent so that it reads as a real, and the
// free-format output lines built from such texts.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/powers_of_ten.h"
#include "report/format.h"
#include "report/format/fields.h"

namespace korven {
namespace format_detail {

namespace {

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

}  // namespace

// The same text appended to out.
void put_free_real(std::string& out, double x) {
  char buf[kFreeRealRoom];
  out.append(buf, static_cast<size_t>(free_real_chars(buf, x) - buf));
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

}  // namespace format_detail

using format_detail::free_values;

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
