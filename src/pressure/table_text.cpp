// The number fields of the earth-pressure table file and of its printed
// rows. The table has thousands of rows of 13 values, so its lines are
// filled field by field with the report formatter's field writer instead
// of going through a layout; the reader takes the fields back.
#include <cstdint>
#include <cstring>

#include "pressure/pressure_work.h"
#include "report/format.h"

namespace korven {
namespace {

// Powers of ten that doubles hold exactly.
constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

char* put_e12_5(char* p, double v) { return edit_E12_5_to(p, v); }

char* put_1pe12_5(char* p, double v) { return edit_1PE12_5_to(p, v); }

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the table reader takes its fields as little-endian words");

namespace {

// The field "0.DDDDDE(+|-)XX" in the 11 characters at p, its sign taken
// before: its magnitude, or false for any other text.
inline bool table_digits(const char* p, double& a) {
  // "0.DDDDDE" as one little-endian word and "DDDE+XX" from p[3] as
  // another, both whole loads: the fixed characters compared at once, the
  // exponent's sign and digits taken from the second word's top bytes.
  uint64_t head = 0;
  uint64_t tail = 0;
  std::memcpy(&head, p, sizeof head);
  std::memcpy(&tail, p + 3, sizeof tail);
  if ((head & 0xff0000000000ffffULL) != 0x4500000000002e30ULL) return false;
  const auto sign = static_cast<unsigned>((tail >> 40) & 0xff);
  const auto x1 = static_cast<unsigned>((tail >> 48) & 0xff) - '0';
  const auto x0 = static_cast<unsigned>(tail >> 56) - '0';
  if ((sign != '+' && sign != '-') || x1 > 9 || x0 > 9) return false;
  // The five digits behind three zeros, as eight digit places tested
  // together (a byte outside '0'..'9' sets its top bit in the sum or the
  // difference) and turned into a number in three multiplications.
  uint64_t w = ((head << 8) & 0xffffffffff000000ULL) | 0x303030ULL;
  if ((((w + 0x4646464646464646ULL) | (w - 0x3030303030303030ULL)) & 0x8080808080808080ULL) != 0) {
    return false;
  }
  w -= 0x3030303030303030ULL;
  w = w * 10 + (w >> 8);
  w = (((w & 0x000000ff000000ffULL) * (100 + (1000000ULL << 32))) +
       (((w >> 16) & 0x000000ff000000ffULL) * (1 + (10000ULL << 32)))) >>
      32;
  const int n = static_cast<int>(w);
  const int e = static_cast<int>(x1 * 10 + x0);
  const int k = (sign == '-' ? -e : e) - 5;
  if (k > 22 || k < -22) return false;
  a = k >= 0 ? n * kPow10[k] : n / kPow10[-k];
  return true;
}

}  // namespace

bool parse_table_value(const char* p, const char* end, double& v, const char*& next) {
  const bool neg = p < end && *p == '-';
  if (neg) ++p;
  if (end - p < 11) return false;
  if (end - p > 11 && !(p[11] == ' ' || p[11] == ',' || p[11] == '\n' || p[11] == '\r')) {
    return false;
  }
  double a = 0.0;
  if (!table_digits(p, a)) return false;
  v = neg ? -a : a;
  next = p + 11;
  return true;
}

bool parse_table_row(const char*& p, const char* end, double (&row)[kEpFileColumns]) {
  constexpr int kField = 13;  // 1X,E12.5
  if (end - p < kEpFileColumns * kField + 1 || p[kEpFileColumns * kField] != '\n') return false;
  double v[kEpFileColumns];
  for (int col = 0; col < kEpFileColumns; ++col) {
    const char* q = p + col * kField;
    // A blank, the sign or a blank, the field; the next field's blank or
    // the line end closes it.
    if (q[0] != ' ' || (q[1] != ' ' && q[1] != '-')) return false;
    double a = 0.0;
    if (!table_digits(q + 2, a)) return false;
    v[col] = q[1] == '-' ? -a : a;
  }
  std::memcpy(row, v, sizeof v);
  p += kEpFileColumns * kField + 1;
  return true;
}

}  // namespace korven
