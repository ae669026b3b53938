#include "input/number_file.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

#include "engine/run_end.h"

namespace korven {
namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ','; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void fail(std::string_view record, size_t line, const std::string& what) {
  input_error("record " + std::string(record) + ", line " + std::to_string(line) + ": " + what);
}

// The token as it may appear in a one-line message.
std::string shown(std::string_view token) {
  std::string out;
  for (size_t k = 0; k < token.size() && k < 40; ++k) {
    const auto c = static_cast<unsigned char>(token[k]);
    out += (c < 0x20 || c >= 0x7f) ? '?' : static_cast<char>(c);
  }
  if (token.size() > 40) out += "...";
  return out;
}

bool parse_int(std::string_view t, int& out) {
  const char* first = t.data();
  const char* last = first + t.size();
  if (first != last && *first == '+') ++first;
  if (first == last || (*first != '-' && !is_digit(*first))) return false;
  const auto res = std::from_chars(first, last, out);
  return res.ec == std::errc() && res.ptr == last;
}

// Exact powers of ten in double.
constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The usual fields of the file, [-]D[.DDD][E(+|-)XX] with at most 15
// digits: the digits as a whole number n and the power of ten k it is
// scaled by, both exact in a double while |k| <= 22, so one multiplication
// or division rounds the exact value once, as any correct reader does.
// False, nothing set, for any other form.
bool parse_plain_real(const char* p, const char* last, double& out) {
  const bool neg = p != last && *p == '-';
  if (neg) ++p;
  if (p == last || !is_digit(*p)) return false;
  uint64_t n = 0;
  int digits = 0;
  int k = 0;
  for (; p != last && is_digit(*p); ++p, ++digits) n = n * 10 + static_cast<unsigned>(*p - '0');
  if (p != last && *p == '.') {
    for (++p; p != last && is_digit(*p); ++p, ++digits, --k) {
      n = n * 10 + static_cast<unsigned>(*p - '0');
    }
  }
  if (digits > 15) return false;
  if (p != last) {
    if ((*p != 'E' && *p != 'e') || last - p < 3 || last - p > 5) return false;
    const bool neg_x = p[1] == '-';
    if (!neg_x && p[1] != '+') return false;
    int x = 0;
    for (p += 2; p != last; ++p) {
      if (!is_digit(*p)) return false;
      x = x * 10 + (*p - '0');
    }
    k += neg_x ? -x : x;
  }
  if (k > 22 || k < -22) return false;
  const double a = static_cast<double>(n);
  const double v = k >= 0 ? a * kPow10[k] : a / kPow10[-k];
  out = neg ? -v : v;
  return true;
}

// A decimal number with an optional exponent: a letter E, e, D or d with an
// optional sign, or a sign alone. No infinities or NaNs; a value too small
// for a double reads as zero, a value too large is refused.
bool parse_real(std::string_view t, double& out) {
  const char* first = t.data();
  const char* last = first + t.size();
  if (first != last && *first == '+') ++first;
  const char* digits = first != last && *first == '-' ? first + 1 : first;
  if (digits == last || !(is_digit(*digits) || *digits == '.')) return false;
  if (parse_plain_real(first, last, out)) return true;
  auto res = std::from_chars(first, last, out, std::chars_format::general);
  if (res.ec == std::errc() && res.ptr == last) return true;
  // D exponents and exponents written with their sign alone: the number
  // again with the letter E.
  char buf[128];
  if (t.size() + 2 > sizeof buf) return false;
  size_t n = 0;
  bool exponent = false;
  for (const char* p = first; p != last; ++p) {
    const char c = *p;
    if (c == 'D' || c == 'd' || c == 'E' || c == 'e') {
      if (exponent) return false;
      exponent = true;
      buf[n++] = 'e';
    } else if ((c == '+' || c == '-') && p != first && !exponent) {
      exponent = true;
      buf[n++] = 'e';
      buf[n++] = c;
    } else {
      buf[n++] = c;
    }
  }
  res = std::from_chars(buf, buf + n, out, std::chars_format::general);
  if (res.ptr != buf + n) return false;
  if (res.ec == std::errc()) return true;
  if (res.ec != std::errc::result_out_of_range) return false;
  // Out of range: an underflow (negative exponent) reads as zero.
  bool negative_exponent = false;
  for (size_t k = 0; k + 1 < n; ++k) {
    if (buf[k] == 'e') negative_exponent = buf[k + 1] == '-';
  }
  if (!negative_exponent) return false;
  out = buf[0] == '-' ? -0.0 : 0.0;
  return true;
}

}  // namespace

bool NumberFile::open(const std::string& path) {
  std::string text;
  if (!read_whole_file(path, text)) return false;
  text_ = std::move(text);
  pos_ = 0;
  line_ = 1;
  return true;
}

void NumberFile::open_text(std::string_view text) {
  text_.assign(text);
  pos_ = 0;
  line_ = 1;
}

void NumberFile::close() {
  std::string().swap(text_);
  pos_ = 0;
  line_ = 1;
}

void NumberFile::read(std::string_view record, std::initializer_list<Field> fields) {
  const size_t end = text_.size();
  size_t p = pos_;
  size_t line = line_;
  for (const Field& field : fields) {
    for (;;) {
      while (p < end && is_separator(text_[p])) ++p;
      if (p == end) fail(record, line, "end of the file before the record was complete");
      if (text_[p] != '\n') break;
      ++p;
      ++line;
    }
    size_t q = p;
    while (q < end && !is_separator(text_[q]) && text_[q] != '\n') ++q;
    const std::string_view token(text_.data() + p, q - p);
    switch (field.kind) {
      case Field::Kind::Int:
        if (!parse_int(token, *field.i)) {
          fail(record, line, "cannot read \"" + shown(token) + "\" as an integer");
        }
        break;
      case Field::Kind::Real:
        if (!parse_real(token, *field.r)) {
          fail(record, line, "cannot read \"" + shown(token) + "\" as a real number");
        }
        break;
      case Field::Kind::Text:
        fail(record, line, "a text field in a record of numbers");
    }
    p = q;
  }
  // The rest of the record's last line is skipped.
  while (p < end && text_[p] != '\n') ++p;
  if (p < end) {
    ++p;
    ++line;
  }
  pos_ = p;
  line_ = line;
}

}  // namespace korven
