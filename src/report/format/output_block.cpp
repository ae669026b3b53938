// The output block: writes values through the steps of a layout into a
// block on the stack, handed to the output string in large pieces, and the
// format and format_to entries built on it. The fields themselves come from
// the fast writers, or from the exact general writers when those decline.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "report/format.h"
#include "report/format/fast_fields.h"
#include "report/format/fields.h"
#include "report/format/layout_steps.h"

namespace korven {

namespace {

using format_detail::append_field;
using format_detail::Descriptor;
using format_detail::e12_5_chars;
using format_detail::Edit;
using format_detail::field_room;
using format_detail::kBlankRow;
using format_detail::kBlanks;
using format_detail::kMaxDepth;
using format_detail::put_E;
using format_detail::put_F;
using format_detail::put_free_real;
using format_detail::put_G;
using format_detail::put_I;
using format_detail::put_L;
using format_detail::put_stars;
using format_detail::short_E_chars;
using format_detail::short_F_chars;
using format_detail::short_I_chars;
using Step = Layout::Step;
using Kind = Layout::Step::Kind;

[[noreturn]] void bad_layout(std::string_view layout, const char* why) {
  throw std::invalid_argument(std::string("report layout \"") + std::string(layout) + "\": " + why);
}

// The values of one write, wherever they are held.
struct Values {
  const Value* data;  // the first value
  size_t count;       // how many there are
  size_t size() const { return count; }
  const Value& operator[](size_t i) const { return data[i]; }
};

// A write whose groups pass more than kMaxPasses times, and 64 more for
// each value, or that writes more than kMaxOutput characters, spins without
// end: a layout mistake.
constexpr size_t kMaxPasses = 1 << 20;
constexpr size_t kMaxOutput = 1 << 24;

// The text of one write, gathered on the stack and handed to the output in
// large pieces: a field is a few characters, and a string append per field
// cost more than writing the field.
class Sink {
 public:
  explicit Sink(std::string& out) : out_(out) {}
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // Room for a field of n <= kRoom characters at the returned place, and
  // the field written there, up to end. The room reaches kBlankRow
  // characters further, for the short field writers' blanks.
  char* room(size_t n) {
    if (n > kRoom - used_) flush();
    return buf_ + used_;
  }
  void commit(const char* end) { used_ = static_cast<size_t>(end - buf_); }
  // Writes a field of at most room characters through write(p) -> end.
  template <class Writer>
  void field(size_t room, Writer&& write) {
    if (room > kRoom) {
      flush();
      return append_field(out_, room, write);
    }
    if (room > kRoom - used_) flush();
    used_ = static_cast<size_t>(write(buf_ + used_) - buf_);
  }
  void append(const char* text, size_t n) {
    if (n > kRoom - used_) {
      flush();
      if (n > kRoom) return (void)out_.append(text, n);
    }
    std::memcpy(buf_ + used_, text, n);
    used_ += n;
  }
  void append(std::string_view text) { append(text.data(), text.size()); }
  void fill(char c, size_t n) {
    while (n > 0) {
      if (used_ == kRoom) flush();
      const size_t part = std::min(n, kRoom - used_);
      std::memset(buf_ + used_, c, part);
      used_ += part;
      n -= part;
    }
  }
  void put(char c) {
    if (used_ == kRoom) flush();
    buf_[used_++] = c;
  }
  void blanks(size_t n) {
    if (n <= kBlankRow && n <= kRoom - used_) {
      std::memcpy(buf_ + used_, kBlanks, kBlankRow);
      used_ += n;
      return;
    }
    fill(' ', n);
  }
  // Characters written so far, those still on the stack included.
  size_t size() const { return out_.size() + used_; }
  void flush() {
    out_.append(buf_, used_);
    used_ = 0;
  }

 private:
  static constexpr size_t kRoom = 4096;
  std::string& out_;
  size_t used_ = 0;
  char buf_[kRoom + kBlankRow];
};

// Aw: a shorter text right-aligned, a longer one cut to its first w characters.
void put_A(Sink& out, std::string_view s, int w) {
  if (w < 0) {
    out.append(s);
  } else if (static_cast<int>(s.size()) >= w) {
    out.append(s.data(), static_cast<size_t>(w));
  } else {
    out.blanks(static_cast<size_t>(w) - s.size());
    out.append(s);
  }
}

// Writes values through the steps of a parsed layout.
class LayoutWriter {
 public:
  LayoutWriter(const Layout& layout, const Values& values, std::string& out)
      : layout_(layout), steps_(layout.steps()), values_(values), out_(out) {}
  LayoutWriter(const LayoutWriter&) = delete;
  LayoutWriter& operator=(const LayoutWriter&) = delete;

  void run() {
    size_t at_pass_start = 0;
    size_t i = 0;
    while (step(i)) {
      // End of the layout with values left: a new line, and the layout again
      // from its last top-level group (or from its start when it has none).
      if (next_ == values_.size() || next_ == at_pass_start) break;
      out_.put('\n');
      i = layout_.reversion();
      at_pass_start = next_;
    }
    out_.put('\n');
    out_.flush();
  }

 private:
  struct Group {
    size_t start;  // first step inside the group
    long count;    // passes left, this one included
  };

  // A real for F, E, D and G: integers convert; false for texts and logicals.
  static bool as_real(const Value& v, double& x) {
    if (v.kind == Value::Kind::Real) {
      x = v.r;
      return true;
    }
    if (v.kind == Value::Kind::Int) {
      x = static_cast<double>(v.i);
      return true;
    }
    return false;
  }

  void stars(int w) {
    out_.field(field_room(w, 0, 0), [&](char* p) { return put_stars(p, w); });
  }

  void put_value(const Descriptor& ds, const Value& v) {
    double x = 0.0;
    switch (ds.edit) {
      case Edit::I: {
        long long n = v.i;
        if (v.kind == Value::Kind::Real) {
          // A real rounds to the nearest integer (halves away from zero).
          if (!std::isfinite(v.r) || !(std::fabs(v.r) < 9.0e18)) return stars(ds.w);
          n = std::llround(v.r);
        } else if (v.kind != Value::Kind::Int) {
          return stars(ds.w);
        }
        if (ds.d < 0 && ds.w > 0 && ds.w <= static_cast<int>(kBlankRow)) {
          return out_.commit(short_I_chars(out_.room(static_cast<size_t>(ds.w)), n, ds.w));
        }
        return out_.field(field_room(ds.w, ds.d, 0),
                          [&](char* p) { return put_I(p, n, ds.w, ds.d); });
      }
      case Edit::F:
        if (!as_real(v, x)) return stars(ds.w);
        if (scale_ == 0 && ds.w > 0 && ds.d <= 9) {
          // The fixed-point fields of the report tables (F10.2, F20.3, ...).
          char* const at = out_.room(static_cast<size_t>(ds.w));
          char* const end = short_F_chars(at, x, ds.w, ds.d);
          if (end != nullptr) return out_.commit(end);
        }
        return out_.field(field_room(ds.w, ds.d, scale_),
                          [&](char* p) { return put_F(p, x, ds.w, ds.d, scale_); });
      case Edit::E:
      case Edit::D:
      case Edit::ES:
        if (!as_real(v, x)) return stars(ds.w);
        if (ds.edit == Edit::E && ds.w == 12 && ds.d == 5 && ds.e == 0 &&
            (scale_ == 0 || scale_ == 1)) {
          // The five-digit field of the printed earth-pressure rows.
          return out_.field(12, [&](char* p) {
            return scale_ == 0 ? e12_5_chars<0>(p, x) : e12_5_chars<1>(p, x);
          });
        }
        if (ds.e == 0 && ds.d >= 1) {
          // The short fields of the report tables (E10.3, 1PE12.3, 1PE13.4, ...).
          const int k = ds.edit == Edit::ES ? 1 : scale_;
          if ((k == 0 || k == 1) && ds.d + k <= 9) {
            const char letter = ds.edit == Edit::D ? 'D' : 'E';
            char* const at = out_.room(static_cast<size_t>(ds.w));
            char* const end = short_E_chars(at, x, ds.w, ds.d, k, letter);
            if (end != nullptr) return out_.commit(end);
          }
        }
        return out_.field(field_room(ds.w, ds.d, 0), [&](char* p) {
          return put_E(p, x, ds.w, ds.d, scale_, ds.e, ds.edit == Edit::D ? 'D' : 'E',
                       ds.edit == Edit::ES);
        });
      case Edit::G:
        switch (v.kind) {
          case Value::Kind::Int:
            return out_.field(field_room(ds.w, 0, 0),
                              [&](char* p) { return put_I(p, v.i, ds.w, -1); });
          case Value::Kind::Logical:
            return out_.field(field_room(ds.w, 0, 0), [&](char* p) { return put_L(p, v.l, ds.w); });
          case Value::Kind::Text:
            return put_A(out_, v.s, ds.w);
          case Value::Kind::Real:
            // Gw without decimals: as many digits as the E form leaves room for.
            return out_.field(field_room(ds.w, 0, 0), [&](char* p) {
              return put_G(p, v.r, ds.w, ds.d >= 0 ? ds.d : (ds.w > 8 ? ds.w - 7 : 1), scale_,
                           ds.e);
            });
        }
        return;
      case Edit::L:
        if (v.kind != Value::Kind::Logical && v.kind != Value::Kind::Int) return stars(ds.w);
        return out_.field(field_room(ds.w, 0, 0), [&](char* p) {
          return put_L(p, v.kind == Value::Kind::Logical ? v.l : v.i != 0, ds.w);
        });
      case Edit::A:
        switch (v.kind) {
          case Value::Kind::Text:
            return put_A(out_, v.s, ds.w);
          case Value::Kind::Logical:
            return put_A(out_, v.l ? "T" : "F", ds.w);
          case Value::Kind::Int:
            return put_A(out_, std::to_string(v.i), ds.w);
          case Value::Kind::Real: {
            std::string text;
            put_free_real(text, v.r);
            return put_A(out_, text, ds.w);
          }
        }
        return;
    }
  }

  // Runs the steps from i to the end of the layout; false when the output
  // is complete (a data descriptor found no value left, or a colon with
  // none left).
  bool step(size_t i) {
    for (;; ++i) {
      const Step& s = steps_[i];
      switch (s.kind) {
        case Kind::Text:
          out_.append(layout_.pool().data() + s.at, s.len);
          break;
        case Kind::Blanks:
          out_.blanks(static_cast<size_t>(s.count));
          break;
        case Kind::Lines:
          out_.fill('\n', static_cast<size_t>(s.count));
          break;
        case Kind::Data:
          for (long r = 0; r < s.count; ++r) {
            if (next_ >= values_.size()) return false;
            put_value(s.ds, values_[next_++]);
          }
          break;
        case Kind::Scale:
          scale_ = static_cast<int>(s.count);
          break;
        case Kind::Colon:
          if (next_ >= values_.size()) return false;
          break;
        case Kind::Open:
          groups_[depth_++] = Group{i + 1, s.count};
          break;
        case Kind::Close: {
          Group& g = groups_[depth_ - 1];
          if (--g.count > 0) {
            // Report layouts repeat a group about once per value; a layout that
            // spins far beyond that is a mistake, not a report line.
            if (++passes_ > kMaxPasses + 64 * values_.size() || out_.size() > kMaxOutput) {
              fail("repeats without end");
            }
            i = g.start - 1;
          } else {
            --depth_;
          }
          break;
        }
        case Kind::End:
          return true;
        case Kind::Fail:
          fail(s.why);
      }
    }
  }

  // The text written before the mistake stays in the output, as a caller
  // that writes field by field would have it.
  [[noreturn]] void fail(const char* why) {
    out_.flush();
    bad_layout(layout_.text(), why);
  }

  const Layout& layout_;
  const std::vector<Step>& steps_;
  const Values& values_;
  Sink out_;
  size_t next_ = 0;
  int scale_ = 0;
  Group groups_[kMaxDepth];
  int depth_ = 0;
  size_t passes_ = 0;
};

std::string format_values(std::string_view layout, const Values& values) {
  std::string out;
  out.reserve(layout.size() + 16 * values.size() + 8);
  LayoutWriter(Layout(layout), values, out).run();
  return out;
}

}  // namespace

std::string format(std::string_view layout, const std::vector<Value>& values) {
  return format_values(layout, Values{values.data(), values.size()});
}

std::string format(std::string_view layout, std::initializer_list<Value> values) {
  return format_values(layout, Values{values.begin(), values.size()});
}

void format_to(std::string& out, std::string_view layout, std::initializer_list<Value> values) {
  LayoutWriter(Layout(layout), Values{values.begin(), values.size()}, out).run();
}

void format_to(std::string& out, std::string_view layout, const std::vector<Value>& values) {
  LayoutWriter(Layout(layout), Values{values.data(), values.size()}, out).run();
}

void format_to(std::string& out, const Layout& layout, std::initializer_list<Value> values) {
  LayoutWriter(layout, Values{values.begin(), values.size()}, out).run();
}

void format_to(std::string& out, const Layout& layout, const std::vector<Value>& values) {
  LayoutWriter(layout, Values{values.data(), values.size()}, out).run();
}

}  // namespace korven
