#include "input/number_file.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/powers_of_ten.h"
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

// The usual fields of the file, [-]D[.DDD][E(+|-)X[X[X]]] with at most 15
// digits, read from p as far as that form goes; p is left after it. The
// digits make a whole number n and the power of ten k it is scaled by, both
// exact in a double while |k| <= 22, so one multiplication or division
// rounds the exact value once, as any correct reader does. False, nothing
// set, when the text at p does not start with that form or is out of those
// bounds.
bool scan_plain_real(const char*& at, const char* last, double& out) {
  const char* p = at;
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
  if (p != last && (*p == 'E' || *p == 'e')) {
    ++p;
    if (p == last || (*p != '+' && *p != '-')) return false;
    const bool neg_x = *p == '-';
    ++p;
    int x = 0;
    int x_digits = 0;
    for (; p != last && x_digits < 3 && is_digit(*p); ++p, ++x_digits) x = x * 10 + (*p - '0');
    if (x_digits == 0) return false;
    k += neg_x ? -x : x;
  }
  if (k > 22 || k < -22) return false;
  const double a = static_cast<double>(n);
  const double v = k >= 0 ? a * kPow10[k] : a / kPow10[-k];
  out = neg ? -v : v;
  at = p;
  return true;
}

// The same form as the whole of [p, last).
bool parse_plain_real(const char* p, const char* last, double& out) {
  double v = 0.0;
  if (!scan_plain_real(p, last, v) || p != last) return false;
  out = v;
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

// How read() sees each character: inside a token, between tokens, or the
// end of a line.
enum CharClass : unsigned char { kToken, kSeparator, kLineEnd };

constexpr std::array<CharClass, 256> char_classes() {
  std::array<CharClass, 256> t{};
  t[' '] = t['\t'] = t['\r'] = t[','] = kSeparator;
  t['\n'] = kLineEnd;
  return t;
}
constexpr std::array<CharClass, 256> kClass = char_classes();

CharClass class_of(char c) { return kClass[static_cast<unsigned char>(c)]; }

// Separators from p; false when they run to the end of the line or of the
// text, where read() goes on to the next line or stops.
bool skip_separators(const char*& p, const char* end) {
  while (p != end && class_of(*p) == kSeparator) ++p;
  return p != end && *p != '\n';
}

// True when the token read() would take ends at p.
bool token_ends(const char* p, const char* end) { return p == end || class_of(*p) != kToken; }

// A plain count of at most 9 digits, the whole token, read from p.
bool scan_count(const char*& p, const char* end, int& out) {
  const char* q = p;
  int v = 0;
  for (; q != end && q - p < 9 && is_digit(*q); ++q) v = v * 10 + (*q - '0');
  if (q == p || !token_ends(q, end)) return false;
  out = v;
  p = q;
  return true;
}

unsigned digit_at(const char* p) { return static_cast<unsigned>(*p - '0'); }

// [-]D.DDDE(+|-)XX from p, the form of the generator's point fields, taken
// by fixed positions: the same n and k as scan_plain_real finds in it, so
// the same value. False for any other form.
bool scan_e_3(const char*& at, const char* end, double& out) {
  const char* p = at;
  const bool neg = p != end && *p == '-';
  if (neg) ++p;
  if (end - p < 9 || p[1] != '.' || p[5] != 'E' || (p[6] != '+' && p[6] != '-')) return false;
  const unsigned d0 = digit_at(p), d1 = digit_at(p + 2), d2 = digit_at(p + 3), d3 = digit_at(p + 4),
                 x1 = digit_at(p + 7), x0 = digit_at(p + 8);
  if (d0 > 9 || d1 > 9 || d2 > 9 || d3 > 9 || x1 > 9 || x0 > 9) return false;
  const int x = static_cast<int>(x1 * 10 + x0);
  const int k = (p[6] == '-' ? -x : x) - 3;
  if (k > 22 || k < -22) return false;
  const double a = static_cast<double>(((d0 * 10 + d1) * 10 + d2) * 10 + d3);
  const double v = k >= 0 ? a * kPow10[k] : a / kPow10[-k];
  out = neg ? -v : v;
  at = p + 9;
  return true;
}

// A plain real, the whole token, read from p.
bool scan_real_token(const char*& p, const char* end, double& out) {
  const char* q = p;
  double v = 0.0;
  if (!scan_e_3(q, end, v) && !scan_plain_real(q, end, v)) return false;
  if (!token_ends(q, end)) return false;
  out = v;
  p = q;
  return true;
}

// The point line exactly as the generator writes it, I5,2(nX,kPE10.3) with
// n 1 or 2 and each real of the form [-]D.DDDE(+|-)XX, taken with every
// character at its place: p is left after its line end. False, nothing set,
// for any other text.
bool writers_point_line(const char*& p, const char* end, int& k, double& a, double& b) {
  const ptrdiff_t left = end - p;
  int width = 0;  // nX,E10.3
  if (left >= 28 && p[27] == '\n') {
    width = 11;
  } else if (left >= 30 && p[29] == '\n') {
    width = 12;
  } else {
    return false;
  }
  int i = 0;
  while (i < 4 && p[i] == ' ') ++i;
  int kk = 0;
  for (; i < 5; ++i) {
    if (!is_digit(p[i])) return false;
    kk = kk * 10 + (p[i] - '0');
  }
  double v[2] = {0.0, 0.0};
  for (int f = 0; f < 2; ++f) {
    const char* q = p + 5 + f * width;
    const char* sign = q + width - 10;
    for (const char* blank = q; blank != sign; ++blank) {
      if (*blank != ' ') return false;
    }
    if (*sign != ' ' && *sign != '-') return false;
    const char* at = *sign == '-' ? sign : sign + 1;
    if (!scan_e_3(at, end, v[f]) || at != q + width) return false;
  }
  k = kk;
  a = v[0];
  b = v[1];
  p += 5 + 2 * width + 1;
  return true;
}

// One point line "k a b" from p, each field a whole token of the plain
// forms, the rest of the line skipped: p is left after its line end (or at
// the end of the text) and line_ends counts that end. False, nothing set,
// when the record is not wholly on this line or a field has another form;
// read() then takes the record.
bool point_line(const char*& p, const char* end, int& k, double& a, double& b, size_t& line_ends) {
  int kk = 0;
  double aa = 0.0, bb = 0.0;
  const char* q = p;
  if (writers_point_line(q, end, kk, aa, bb)) {
    p = q;
    line_ends = 1;
    k = kk;
    a = aa;
    b = bb;
    return true;
  }
  if (!skip_separators(q, end) || !scan_count(q, end, kk)) return false;
  if (!skip_separators(q, end) || !scan_real_token(q, end, aa)) return false;
  if (!skip_separators(q, end) || !scan_real_token(q, end, bb)) return false;
  const void* nl = std::memchr(q, '\n', static_cast<size_t>(end - q));
  if (nl != nullptr) {
    p = static_cast<const char*>(nl) + 1;
    line_ends = 1;
  } else {
    p = end;
    line_ends = 0;
  }
  k = kk;
  a = aa;
  b = bb;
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

void NumberFile::read_point(std::string_view record, int& k, double& a, double& b) {
  const char* const first = text_.data();
  const char* p = first + pos_;
  size_t line_ends = 0;
  if (point_line(p, first + text_.size(), k, a, b, line_ends)) {
    pos_ = static_cast<size_t>(p - first);
    line_ += line_ends;
    return;
  }
  read(record, {k, a, b});
}

}  // namespace korven
