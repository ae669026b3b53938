// The number fields of the earth-pressure table file and of its printed
// rows. The table has thousands of rows of 13 values, so its lines are
// filled field by field with the report formatter's field writer instead
// of going through a layout; the reader takes the fields back.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/powers_of_ten.h"
#include "pressure/pressure_work.h"
#include "report/format.h"

namespace korven {
namespace {

// A field 0.DDDDD E XX is the whole number DDDDD times 10^(XX-5): for the
// exponents XX from -17 to 27, which keep the power exact, the factor that
// multiplies and the one that divides, one of them 1, so the value is
// rounded once either way.
constexpr int kLowExp = -17;
constexpr int kExps = 45;
struct Scales {
  double up[kExps];
  double down[kExps];
};
constexpr Scales make_scales() {
  Scales t{};
  for (int i = 0; i < kExps; ++i) {
    const int k = kLowExp + i - 5;
    t.up[i] = k >= 0 ? kPow10[k] : 1.0;
    t.down[i] = k >= 0 ? 1.0 : kPow10[-k];
  }
  return t;
}
constexpr Scales kScales = make_scales();

}  // namespace

char* put_e12_5(char* p, double v) { return edit_E12_5_to(p, v); }

char* put_1pe12_5(char* p, double v) { return edit_1PE12_5_to(p, v); }

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the table reader takes its fields as little-endian words");

namespace {

// The field "0.DDDDDE(+|-)XX" in the 11 characters at p, its sign taken
// before and its "0." seen by the caller: its magnitude, or false for any
// other text.
inline bool table_digits(const char* p, double& a) {
  // "0.DDDDDE" and, from p[3], "DDDE+XX" as two little-endian words, both
  // whole loads.
  uint64_t head = 0;
  uint64_t tail = 0;
  std::memcpy(&head, p, sizeof head);
  std::memcpy(&tail, p + 3, sizeof tail);
  // "E" and the exponent's sign less "E+": 0 for '+', 2 << 8 for '-', else
  // not the field.
  const auto mark = static_cast<unsigned>((tail >> 32) & 0xffff) - ('E' | '+' << 8);
  if ((mark & ~0x200u) != 0) return false;
  // The digits of the number and of the exponent in one word, a zero
  // before them: 0 D D D D D X X. Eight digit places tested together (a
  // byte outside '0'..'9' sets its top bit in the sum or the difference),
  // then each pair of places made one number: D, DD, DD, XX.
  uint64_t w = ((head >> 8) & 0x0000ffffffffff00ULL) | (tail & 0xffff000000000000ULL) | 0x30;
  if ((((w + 0x4646464646464646ULL) | (w - 0x3030303030303030ULL)) & 0x8080808080808080ULL) != 0) {
    return false;
  }
  w -= 0x3030303030303030ULL;
  w = w * 10 + (w >> 8);
  // The three digit pairs weighed 10^4, 10^2 and 1 land together in the
  // top 17 bits of one product, the other partial products below them or
  // gone (10^4 and 10^2 are even, so nothing reaches bit 63 from above).
  const auto n = static_cast<int>(
      ((w & 0x000000ff00ff00ffULL) * ((10000ULL << 47) | (100ULL << 31) | (1ULL << 15))) >> 47);
  const auto e = static_cast<int>((w >> 48) & 0xff);
  const auto at = static_cast<unsigned>((mark != 0 ? -e : e) - kLowExp);
  if (at >= kExps) return false;
  a = n * kScales.up[at] / kScales.down[at];
  return true;
}

}  // namespace

bool parse_table_value(const char* p, const char* end, double& v, const char*& next) {
  const bool neg = p < end && *p == '-';
  if (neg) ++p;
  if (end - p < 11 || p[0] != '0' || p[1] != '.') return false;
  if (end - p > 11 && !(p[11] == ' ' || p[11] == ',' || p[11] == '\n' || p[11] == '\r')) {
    return false;
  }
  double a = 0.0;
  if (!table_digits(p, a)) return false;
  v = neg ? -a : a;
  next = p + 11;
  return true;
}

bool parse_table_field(const char* p, const char* end, double& v, const char*& next) {
  if (parse_table_value(p, end, v, next)) return true;
  const auto sep = [](char c) { return c == ' ' || c == ',' || c == '\n' || c == '\r'; };
  double mant = 0.0;
  const auto m = std::from_chars(p, end, mant);
  if (m.ec != std::errc()) return false;
  if (m.ptr == end || sep(*m.ptr)) {
    v = mant;
    next = m.ptr;
    return true;
  }
  // Beyond two exponent digits the field drops its letter: 0.30726+300.
  // The mantissa and the exponent go back together into one text, so the
  // value is rounded once, as a general conversion of 0.30726E+300 rounds it.
  if (*m.ptr != '+' && *m.ptr != '-') return false;
  const char* e = m.ptr + 1;
  const char* digits = e;
  while (e < end && *e >= '0' && *e <= '9') ++e;
  if (e == digits || e - digits > 4 || (e < end && !sep(*e))) return false;
  char text[64];
  const auto mant_len = static_cast<size_t>(m.ptr - p);
  const auto exp_len = static_cast<size_t>(e - m.ptr);
  if (mant_len + 1 + exp_len > sizeof text) return false;
  std::memcpy(text, p, mant_len);
  text[mant_len] = 'E';
  std::memcpy(text + mant_len + 1, m.ptr, exp_len);
  const char* text_end = text + mant_len + 1 + exp_len;
  const auto r = std::from_chars(text, text_end, v);
  // A value below the smallest a double holds reads as zero; the largest
  // doubles show rounded up past it (0.17977+309) and read as the largest.
  const bool largest = exp_len == 4 && std::memcmp(m.ptr, "+309", 4) == 0;
  if (r.ec == std::errc::result_out_of_range && *m.ptr == '-') {
    v = 0.0;
  } else if (r.ec == std::errc::result_out_of_range && largest) {
    v = *p == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  } else if (r.ec != std::errc() || r.ptr != text_end) {
    return false;
  }
  next = e;
  return true;
}

bool parse_table_row(const char*& p, const char* end, double (&row)[kEpFileColumns]) {
  constexpr int kField = 13;  // 1X,E12.5
  if (end - p < kEpFileColumns * kField + 1 || p[kEpFileColumns * kField] != '\n') return false;
  double v[kEpFileColumns];
  for (int col = 0; col < kEpFileColumns; ++col) {
    const char* q = p + col * kField;
    // A blank, the sign or a blank, "0." and the rest of the field; the
    // next field's blank or the line end closes it.
    uint32_t lead = 0;
    std::memcpy(&lead, q, sizeof lead);
    constexpr uint32_t plus = ' ' | ' ' << 8 | '0' << 16 | '.' << 24;
    constexpr uint32_t minus = ' ' | '-' << 8 | '0' << 16 | '.' << 24;
    if (lead != plus && lead != minus) return false;
    double a = 0.0;
    if (!table_digits(q + 2, a)) return false;
    v[col] = lead == minus ? -a : a;
  }
  std::memcpy(row, v, sizeof v);
  p += kEpFileColumns * kField + 1;
  return true;
}

}  // namespace korven
