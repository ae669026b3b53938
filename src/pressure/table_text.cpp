// The number fields of the earth-pressure table file and of its printed
// rows. The table has thousands of rows of 13 values, so its lines are
// filled field by field with the report formatter's field writer instead
// of going through a layout; the reader takes the fields back.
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
  if (end - p < 11 || p[0] != '0' || p[1] != '.' || p[7] != 'E' || (p[8] != '+' && p[8] != '-')) {
    return false;
  }
  if (end - p > 11 && !(p[11] == ' ' || p[11] == ',' || p[11] == '\n' || p[11] == '\r')) {
    return false;
  }
  // Seven digit places, tested together: a character below '0' wraps round
  // to a large unsigned value, so one test per place finds any non-digit.
  const unsigned d[7] = {static_cast<unsigned>(p[2] - '0'), static_cast<unsigned>(p[3] - '0'),
                         static_cast<unsigned>(p[4] - '0'), static_cast<unsigned>(p[5] - '0'),
                         static_cast<unsigned>(p[6] - '0'), static_cast<unsigned>(p[9] - '0'),
                         static_cast<unsigned>(p[10] - '0')};
  if ((d[0] > 9) | (d[1] > 9) | (d[2] > 9) | (d[3] > 9) | (d[4] > 9) | (d[5] > 9) | (d[6] > 9)) {
    return false;
  }
  const int n = static_cast<int>((((d[0] * 10 + d[1]) * 10 + d[2]) * 10 + d[3]) * 10 + d[4]);
  const int e = static_cast<int>(d[5] * 10 + d[6]);
  const int k = (p[8] == '-' ? -e : e) - 5;
  if (k > 22 || k < -22) return false;
  const double a = k >= 0 ? n * kPow10[k] : n / kPow10[-k];
  v = neg ? -a : a;
  next = p + 11;
  return true;
}

}  // namespace korven
