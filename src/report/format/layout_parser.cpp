// The layout parser: reads a Fortran-style descriptor list into the steps
// of a Layout, once, so that a layout written many times is read only once.
// A mistake becomes a step of its own where the text goes wrong.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "report/format.h"
#include "report/format/fields.h"
#include "report/format/layout_steps.h"

namespace korven {

namespace {

using format_detail::Descriptor;
using format_detail::Edit;
using format_detail::kMaxDepth;
using format_detail::kMaxExponentDigits;
using format_detail::kMaxField;
using Step = Layout::Step;
using Kind = Layout::Step::Kind;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Splits the layout body into steps, from a place in it to its end or its
// first mistake, exactly as a write reads it from there.
class LayoutParser {
 public:
  LayoutParser(std::string_view body, std::vector<Step>& steps, std::string& pool)
      : body_(body), steps_(steps), pool_(pool) {}

  // Position of the parenthesis that closes the one at open (skipping
  // literals), or npos.
  size_t closing_paren(size_t open) const {
    int depth = 0;
    for (size_t p = open; p < body_.size(); ++p) {
      const char c = body_[p];
      if (c == '\'' || c == '"') {
        p = literal_end(p) - 1;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        return p;
      }
    }
    return std::string_view::npos;
  }

  // Start (repeat count included) of the last top-level group, else 0.
  size_t reversion_point() const {
    size_t found = 0;
    int depth = 0;
    for (size_t p = 0; p < body_.size(); ++p) {
      const char c = body_[p];
      if (c == '\'' || c == '"') {
        p = literal_end(p) - 1;
      } else if (c == '(') {
        if (depth == 0) {
          size_t s = p;
          while (s > 0 && is_digit(body_[s - 1])) --s;
          found = s;
        }
        ++depth;
      } else if (c == ')') {
        --depth;
      }
    }
    return found;
  }

  // Appends the steps from pos to the end of the body (or to its first
  // mistake) at group depth 0.
  void parse_from(size_t pos) {
    pos_ = pos;
    depth_ = 0;
    while (parse_one()) {
    }
  }

 private:
  struct Mistake {
    const char* why;  // what is wrong, for the message
  };

  // One past the closing quote of the literal starting at p.
  size_t literal_end(size_t p) const {
    const char q = body_[p];
    for (++p; p < body_.size(); ++p) {
      if (body_[p] != q) continue;
      if (p + 1 < body_.size() && body_[p + 1] == q) {
        ++p;
        continue;
      }
      return p + 1;
    }
    return body_.size();
  }

  void add(Kind kind, long count = 1) {
    Step s{kind};
    s.count = count;
    s.at = at_;
    steps_.push_back(s);
  }

  void add_text(std::string_view text) {
    Step s{Kind::Text};
    s.at = pool_.size();
    s.len = text.size();
    pool_ += text;
    steps_.push_back(s);
  }

  bool read_uint(long& n) {
    if (pos_ >= body_.size() || !is_digit(body_[pos_])) return false;
    n = 0;
    while (pos_ < body_.size() && is_digit(body_[pos_])) {
      n = n * 10 + (body_[pos_++] - '0');
      if (n > 1000000) throw Mistake{"number too large"};
    }
    return true;
  }

  int read_field(const char* what) {
    long n = 0;
    if (!read_uint(n)) throw Mistake{what};
    if (n > kMaxField) throw Mistake{"field too wide"};
    return static_cast<int>(n);
  }

  void literal() {
    const size_t end = literal_end(pos_);
    if (end > body_.size() || body_[end - 1] != body_[pos_] || end - pos_ < 2) {
      throw Mistake{"unterminated literal"};
    }
    const char q = body_[pos_];
    std::string text;
    for (size_t p = pos_ + 1; p + 1 < end; ++p) {
      text += body_[p];
      if (body_[p] == q) ++p;  // a doubled quote stands for one
    }
    add_text(text);
    pos_ = end;
  }

  Descriptor read_descriptor(char letter) {
    Descriptor ds{Edit::A};
    switch (letter) {
      case 'I':
        ds.edit = Edit::I;
        break;
      case 'F':
        ds.edit = Edit::F;
        break;
      case 'D':
        ds.edit = Edit::D;
        break;
      case 'G':
        ds.edit = Edit::G;
        break;
      case 'L':
        ds.edit = Edit::L;
        break;
      case 'A':
        ds.edit = Edit::A;
        break;
      case 'E':
        ds.edit = Edit::E;
        if (pos_ < body_.size() && upper(body_[pos_]) == 'S') {
          ds.edit = Edit::ES;
          ++pos_;
        }
        break;
      default:
        throw Mistake{"unknown edit descriptor"};
    }
    if (ds.edit == Edit::A) {
      long w = 0;
      if (read_uint(w)) {
        if (w < 1 || w > kMaxField) throw Mistake{"bad A width"};
        ds.w = static_cast<int>(w);
      }
      return ds;
    }
    ds.w = read_field("missing field width");
    const bool zero_ok = ds.edit == Edit::I || ds.edit == Edit::F;
    if (ds.w == 0 && !zero_ok) throw Mistake{"zero field width"};
    if (pos_ < body_.size() && body_[pos_] == '.') {
      ++pos_;
      ds.d = read_field("missing digits after '.'");
    }
    const bool needs_d =
        ds.edit == Edit::F || ds.edit == Edit::E || ds.edit == Edit::D || ds.edit == Edit::ES;
    if (needs_d && ds.d < 0) throw Mistake{"missing decimals"};
    if (ds.edit == Edit::L && ds.d >= 0) throw Mistake{"decimals on L"};
    const bool takes_e = ds.edit == Edit::E || ds.edit == Edit::ES || ds.edit == Edit::G;
    if (takes_e && ds.d >= 0 && pos_ + 1 < body_.size() && upper(body_[pos_]) == 'E' &&
        is_digit(body_[pos_ + 1])) {
      ++pos_;
      ds.e = read_field("missing exponent digits");
      if (ds.e == 0 || ds.e > kMaxExponentDigits) throw Mistake{"bad exponent width"};
    }
    return ds;
  }

  // Adds the next step; false after the end or a mistake.
  bool parse_one() {
    try {
      return parse_step();
    } catch (const Mistake& m) {
      add(Kind::Fail);
      steps_.back().why = m.why;
      return false;
    }
  }

  bool parse_step() {
    while (pos_ < body_.size() && (is_blank(body_[pos_]) || body_[pos_] == ',')) ++pos_;
    at_ = pos_;
    if (pos_ >= body_.size()) {
      if (depth_ != 0) throw Mistake{"unbalanced parentheses"};
      add(Kind::End);
      return false;
    }
    char c = body_[pos_];
    if (c == ')') {
      if (depth_ == 0) throw Mistake{"unbalanced parentheses"};
      add(Kind::Close);
      --depth_;
      ++pos_;
      return true;
    }
    if (c == '\'' || c == '"') {
      literal();
      return true;
    }
    if (c == ':') {
      ++pos_;
      add(Kind::Colon);
      return true;
    }
    const bool sign = c == '+' || c == '-';
    const bool minus = c == '-';
    if (sign) ++pos_;
    long n = 1;
    const bool counted = read_uint(n);
    if (sign && !counted) throw Mistake{"sign without a number"};
    if (pos_ >= body_.size()) throw Mistake{"number without a descriptor"};
    c = upper(body_[pos_++]);
    if (c == 'P') {
      if (!counted) throw Mistake{"P without a scale factor"};
      add(Kind::Scale, minus ? -n : n);
      return true;
    }
    if (sign) throw Mistake{"signed repeat count"};
    if (counted && n == 0) throw Mistake{"zero repeat count"};
    switch (c) {
      case 'X':
        add(Kind::Blanks, n);
        return true;
      case '/':
        add(Kind::Lines, n);
        return true;
      case '(': {
        if (depth_ == kMaxDepth) throw Mistake{"groups nested too deep"};
        size_t q = pos_;
        while (q < body_.size() && (is_blank(body_[q]) || body_[q] == ',')) ++q;
        if (q < body_.size() && body_[q] == ')') throw Mistake{"empty group"};
        add(Kind::Open, n);
        ++depth_;
        return true;
      }
      case 'H':
        if (!counted || pos_ + static_cast<size_t>(n) > body_.size()) {
          throw Mistake{"bad H literal"};
        }
        add_text(body_.substr(pos_, static_cast<size_t>(n)));
        pos_ += static_cast<size_t>(n);
        return true;
      case 'T':
        if (pos_ < body_.size() && upper(body_[pos_]) == 'R') {
          ++pos_;
          add(Kind::Blanks, read_field("missing TR count"));
          return true;
        }
        throw Mistake{"T and TL tabbing are not supported"};
      default:
        break;
    }
    const Descriptor ds = read_descriptor(c);
    add(Kind::Data, n);
    steps_.back().ds = ds;
    return true;
  }

  std::string_view body_;
  std::vector<Step>& steps_;
  std::string& pool_;
  size_t pos_ = 0;
  size_t at_ = 0;  // where the step being read starts
  int depth_ = 0;
};

}  // namespace

Layout::Layout(std::string_view text) : text_(text) {
  std::string_view body = text_;
  while (!body.empty() && is_blank(body.front())) body.remove_prefix(1);
  while (!body.empty() && is_blank(body.back())) body.remove_suffix(1);
  LayoutParser whole(body, steps_, pool_);
  if (!body.empty() && body.front() == '(' && whole.closing_paren(0) == body.size() - 1) {
    body = body.substr(1, body.size() - 2);
  }
  LayoutParser parser(body, steps_, pool_);
  parser.parse_from(0);
  // A write that reaches the end with values left goes on from the last
  // top-level group: from its step, or from steps read from that place
  // when it lies inside a step (a repeat count run into the decimals
  // before it).
  const size_t from = parser.reversion_point();
  const Step& last = steps_.back();
  if (from == 0 || last.kind != Kind::End) return;
  for (size_t i = 0; i < steps_.size(); ++i) {
    if (steps_[i].kind != Kind::Text && steps_[i].at == from) {
      reversion_ = i;
      return;
    }
  }
  reversion_ = steps_.size();
  parser.parse_from(from);
}

Layout::~Layout() = default;
Layout::Layout(Layout&&) noexcept = default;
Layout& Layout::operator=(Layout&&) noexcept = default;

}  // namespace korven
