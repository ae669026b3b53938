// Formats arbitrary doubles through F, E, G and the real field writer and
// checks the width and that the printed text reads back to the value within
// half a unit of its last digit; free-format lines must read back exactly and
// be the shortest text that does.
// With the Fortran runtime linked in, F, kPF, E, 1PE and G fields must also
// match its text byte for byte. The rest of the input is tried as a layout.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "report/format.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Reads a printed real field back; false for asterisks, Inf and NaN.
// Sets ulp to one unit of the last printed digit.
bool read_back(std::string text, double& value, double& ulp) {
  if (text.find('*') != std::string::npos || text.find_first_of("IN") != std::string::npos) {
    return false;
  }
  const size_t point = text.find('.');
  check(point != std::string::npos);
  size_t end = point + 1;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  const int decimals = static_cast<int>(end - point - 1);
  int exponent = 0;
  if (end < text.size()) {
    size_t e = end;
    if (text[e] == 'E' || text[e] == 'D') ++e;
    exponent = std::atoi(text.c_str() + e);
    text = text.substr(0, end) + "E" + std::to_string(exponent);
  }
  char* stop = nullptr;
  value = std::strtod(text.c_str(), &stop);
  check(*stop == '\0' || *stop == ' ');
  ulp = std::pow(10.0, exponent - decimals);
  return true;
}

void check_close(const std::string& text, double expected) {
  double value = 0.0, ulp = 0.0;
  if (!read_back(text, value, ulp)) return;
  if (!std::isfinite(expected) || !std::isfinite(ulp) || ulp == 0.0) return;
  const double slack = 1e-12 * (std::fabs(expected) + ulp);
  check(std::fabs(value - expected) <= 0.5 * ulp + slack);
}

// The free-format text of a finite real as the library's shortest
// round-trip conversion gives it, with an upper-case exponent and ".0" after
// a whole number: the text the free-format writer's own digit search must
// reproduce.
std::string shortest_text(double x) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x);
  std::string text(buf, res.ptr);
  for (char& c : text) c = c == 'e' ? 'E' : c;
  if (text.find_first_of(".E") == std::string::npos) text += ".0";
  return text;
}

#ifdef KORVEN_FUZZ_FORTRAN
extern "C" void fortran_edit(double x, const char* desc, int desc_len, char* text, int text_len);

// One field through the Fortran runtime and through the formatter. The
// descriptors keep to what the runtime accepts: E and G with d >= 1.
void compare_with_fortran(double x, int w, int d, int k, uint8_t pick) {
  if (!std::isfinite(x)) return;
  char desc[48];
  switch (pick % 5) {
    case 0:
      std::snprintf(desc, sizeof desc, "F%d.%d", w, d);
      break;
    case 1:
      std::snprintf(desc, sizeof desc, "%dPF%d.%d", k < 0 ? 0 : k, w, d);
      break;
    case 2:
      std::snprintf(desc, sizeof desc, "E%d.%d", w, d < 1 ? 1 : d);
      break;
    case 3:
      std::snprintf(desc, sizeof desc, "1PE%d.%d", w, d);
      break;
    default:
      std::snprintf(desc, sizeof desc, "G%d.%d", w, d < 1 ? 1 : d);
      break;
  }
  char text[64];
  fortran_edit(x, desc, static_cast<int>(std::strlen(desc)), text, w);
  const std::string ours = korven::format(std::string("(") + desc + ")", {x});
  check(ours == std::string(text, static_cast<size_t>(w)) + "\n");
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 11) return 0;
  double x = 0.0;
  std::memcpy(&x, data, sizeof x);
  const int w = 1 + data[8] % 40;
  const int d = data[9] % 20;
  const int k = data[10] % 5 - 2;
  const size_t width = static_cast<size_t>(w);

  const std::string f = korven::edit_F(x, w, d, k);
  check(f.size() == width);
  check_close(f, x * std::pow(10.0, k));
  const std::string e = korven::edit_E(x, w, d, k);
  check(e.size() == width);
  check_close(e, x);
  const std::string g = korven::edit_G(x, w, d, k);
  check(g.size() == width);
  check_close(g, x);
  const std::string r = korven::real_field(w, d, x);
  check(r.size() == width);
  check_close(r, std::fabs(x) < 1e-50 ? 0.0 : x);

#ifdef KORVEN_FUZZ_FORTRAN
  compare_with_fortran(x, w, d, k, data[10] / 5);
#endif

  const std::string line = korven::free_line({x});
  char* stop = nullptr;
  const double back = std::strtod(line.c_str(), &stop);
  check(*stop == '\n');
  check(std::isnan(x) ? std::isnan(back) : std::memcmp(&back, &x, sizeof x) == 0);
  if (std::isfinite(x)) check(line == shortest_text(x) + "\n");

  const std::string_view layout(reinterpret_cast<const char*>(data) + 11, size - 11);
  try {
    const std::string out = korven::format(layout, {x, 7, "text", true, -x});
    check(!out.empty() && out.back() == '\n');
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
