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

char* put_e12_5(char* p, double v) { return edit_E_to(p, v, 12, 5, 0); }

char* put_1pe12_5(char* p, double v) { return edit_E_to(p, v, 12, 5, 1); }

bool parse_table_value(const char* p, const char* end, double& v, const char*& next) {
  const bool neg = p < end && *p == '-';
  if (neg) ++p;
  if (end - p < 11) return false;
  if (end - p > 11 && !(p[11] == ' ' || p[11] == ',' || p[11] == '\n' || p[11] == '\r')) {
    return false;
  }
  // "0.DDDDDE" as one little-endian word, the exponent sign and its two
  // digits as another: the fixed characters compared at once, the digit
  // places tested together (a byte outside '0'..'9' sets its top bit in
  // either the sum or the difference).
  uint64_t head = 0;
  std::memcpy(&head, p, sizeof head);
  if ((head & 0xff0000000000ffffULL) != 0x4500000000002e30ULL) return false;
  uint32_t tail = 0;
  std::memcpy(&tail, p + 8, 3);
  const char sign = static_cast<char>(tail & 0xff);
  if (sign != '+' && sign != '-') return false;
  const uint64_t digits = (head & 0x00ffffffffff0000ULL) | 0x3000000000003030ULL;
  const uint64_t exp_digits = (tail & 0x00ffff00u) | 0x3030303030000030ULL;
  const auto not_digits = [](uint64_t w) {
    return ((w + 0x4646464646464646ULL) | (w - 0x3030303030303030ULL)) & 0x8080808080808080ULL;
  };
  if ((not_digits(digits) | not_digits(exp_digits)) != 0) return false;
  const auto d = [&](int i) { return static_cast<int>(static_cast<unsigned char>(p[i]) - '0'); };
  const int n = (((d(2) * 10 + d(3)) * 10 + d(4)) * 10 + d(5)) * 10 + d(6);
  const int e = d(9) * 10 + d(10);
  const int k = (sign == '-' ? -e : e) - 5;
  if (k > 22 || k < -22) return false;
  const double a = k >= 0 ? n * kPow10[k] : n / kPow10[-k];
  v = neg ? -a : a;
  next = p + 11;
  return true;
}

}  // namespace korven
