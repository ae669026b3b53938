// The number fields of the earth-pressure table file and of its printed
// rows. The table has thousands of rows of 13 values, so its fields are
// written here directly instead of through the general layout writer; each
// gives exactly the text the general writer gives for its descriptor.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "pressure/pressure_work.h"
#include "report/format.h"

namespace korven {
namespace {

// Powers of ten that doubles hold exactly.
constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The first `digits` significant digits of a > 0, rounded, as the digit
// characters d and the exponent E of a = 0.d times 10^E. One multiplication
// by an exact power of ten decides them when the product lies clearly off a
// rounding half (its error is below 1e-9 here); exact halves and far
// exponents take the correctly rounded general conversion.
void significant_digits(double a, int digits, char* d, int& E) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  const int b = static_cast<int>((bits >> 52) & 0x7ff) - 1022;  // a = f 2^b, f in [0.5, 1)
  // floor((b - 1) log10 2), exact over the range of doubles.
  int e = ((b - 1) * 78913) >> 18;
  const int lo = digits == 5 ? 10000 : 100000, hi = 10 * lo;
  for (int tries = 0; tries < 3 && b > -1022; ++tries) {
    const int k = digits - 1 - e;
    if (k > 22 || k < -22) break;
    const double q = k >= 0 ? a * kPow10[k] : a / kPow10[-k];
    if (!(q < 100.0 * hi)) break;
    const int f = static_cast<int>(q);
    const double frac = q - f;
    if (std::fabs(frac - 0.5) < 1.0e-7) break;
    int n = frac > 0.5 ? f + 1 : f;
    if (n < lo) {
      --e;
    } else if (n >= hi) {
      ++e;
    } else {
      for (int i = digits - 1; i >= 0; --i, n /= 10) d[i] = static_cast<char>('0' + n % 10);
      E = e + 1;
      return;
    }
  }
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, digits - 1);
  d[0] = buf[0];
  std::copy(buf + 2, buf + 1 + digits, d + 1);
  int exp = 0;
  const char* x = buf + 2 + (digits - 1) + 1;
  std::from_chars(x + (*x == '+' ? 1 : 0), r.ptr, exp);
  E = exp + 1;
}

char* put_exponent(char* p, int exp) {
  *p++ = 'E';
  *p++ = exp < 0 ? '-' : '+';
  const int a = exp < 0 ? -exp : exp;
  *p++ = static_cast<char>('0' + a / 10);
  *p++ = static_cast<char>('0' + a % 10);
  return p;
}

char* put_general(char* p, double v, int scale) {
  const std::string f = edit_E(v, 12, 5, scale);
  return std::copy(f.begin(), f.end(), p);
}

}  // namespace

char* put_e12_5(char* p, double v) {
  const double a = std::fabs(v);
  if (!std::isfinite(v) || !(a < 1.0e98)) return put_general(p, v, 0);
  char d[5] = {'0', '0', '0', '0', '0'};
  int E = 0;
  if (a > 0.0) significant_digits(a, 5, d, E);
  if (E > 99 || E < -99) return put_general(p, v, 0);
  *p++ = std::signbit(v) ? '-' : ' ';
  *p++ = '0';
  *p++ = '.';
  p = std::copy(d, d + 5, p);
  return put_exponent(p, E);
}

char* put_1pe12_5(char* p, double v) {
  const double a = std::fabs(v);
  if (!std::isfinite(v) || !(a < 1.0e98)) return put_general(p, v, 1);
  char d[6] = {'0', '0', '0', '0', '0', '0'};
  int E = 1;
  if (a > 0.0) significant_digits(a, 6, d, E);
  if (E - 1 > 99 || E - 1 < -99) return put_general(p, v, 1);
  *p++ = std::signbit(v) ? '-' : ' ';
  *p++ = d[0];
  *p++ = '.';
  p = std::copy(d + 1, d + 6, p);
  return put_exponent(p, E - 1);
}

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool parse_table_value(const char* p, const char* end, double& v, const char*& next) {
  const bool neg = p < end && *p == '-';
  if (neg) ++p;
  if (end - p < 11 || p[0] != '0' || p[1] != '.' || p[7] != 'E' || (p[8] != '+' && p[8] != '-')) {
    return false;
  }
  int n = 0;
  for (int k = 2; k < 7; ++k) {
    if (!is_digit(p[k])) return false;
    n = n * 10 + (p[k] - '0');
  }
  if (!is_digit(p[9]) || !is_digit(p[10])) return false;
  if (end - p > 11 && !(p[11] == ' ' || p[11] == ',' || p[11] == '\n' || p[11] == '\r')) {
    return false;
  }
  const int e = (p[9] - '0') * 10 + (p[10] - '0');
  const int k = (p[8] == '-' ? -e : e) - 5;
  if (k > 22 || k < -22) return false;
  const double a = k >= 0 ? n * kPow10[k] : n / kPow10[-k];
  v = neg ? -a : a;
  next = p + 11;
  return true;
}

}  // namespace korven
