// Edit-descriptor formatting: the one pure module that turns values into
// report text. Every report layout is written once, as a descriptor list.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace korven {

// One value handed to a layout: an integer, a real, a text or a logical.
struct Value {
  enum class Kind { Int, Real, Text, Logical };
  Kind kind;
  long long i = 0;  // Int
  double r = 0.0;   // Real
  std::string s;    // Text
  bool l = false;   // Logical
  Value(int v) : kind(Kind::Int), i(v) {}
  Value(long v) : kind(Kind::Int), i(v) {}
  Value(long long v) : kind(Kind::Int), i(v) {}
  Value(double v) : kind(Kind::Real), r(v) {}
  Value(const char* v) : kind(Kind::Text), s(v) {}
  Value(std::string v) : kind(Kind::Text), s(std::move(v)) {}
  Value(std::string_view v) : kind(Kind::Text), s(v) {}
  Value(bool v) : kind(Kind::Logical), l(v) {}
};

// Writes values through a layout such as "10X,I3,7X,I2,8X,E10.3" (outer
// parentheses optional; blanks or commas between descriptors). Descriptors:
// nX, TRn, 'literal' or "literal" (a doubled quote inside is one quote), nH
// literal, Iw, Iw.m, Fw.d, Ew.d, Ew.dEe, ESw.d, Dw.d, Gw.d, Gw.dEe, kP scale
// factor (holds for the rest of the write, all its lines), Lw, Aw, A, /, :
// and repeated groups n(...). Output stops at the first data descriptor (or
// colon) for which no value is left; when values remain after the last
// descriptor, a new line starts and the layout is used again from its last
// top-level group (from its start when it has no group). Every line, the
// last included, ends in '\n'. Values of another kind: an integer under F, E,
// D or G is written as a real; a real under I is rounded to the nearest
// integer; under A an integer or real is written in free form and a logical
// as T or F; G writes integers as Iw, logicals as Lw, texts as Aw; any other
// mismatch fills the field with asterisks. A malformed layout throws
// std::invalid_argument.
std::string format(std::string_view layout, const std::vector<Value>& values);
std::string format(std::string_view layout, std::initializer_list<Value> values = {});
// The same text appended to out, for writers that keep one buffer.
void format_to(std::string& out, std::string_view layout, std::initializer_list<Value> values);
void format_to(std::string& out, std::string_view layout, const std::vector<Value>& values);

// A layout read once into its steps, for a writer that prints the same
// layout many times: writing through it gives exactly the text of the
// layout itself, mistakes included (they are found when a write reaches
// them, as with the text).
class Layout {
 public:
  struct Step;
  explicit Layout(std::string_view text);
  ~Layout();
  Layout(Layout&&) noexcept;
  Layout& operator=(Layout&&) noexcept;
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  const std::string& text() const { return text_; }          // the layout as given
  const std::vector<Step>& steps() const { return steps_; }  // ends in an end or a mistake
  const std::string& pool() const { return pool_; }          // the literal texts of the steps
  size_t reversion() const { return reversion_; }            // step a new line goes on from

 private:
  std::string text_;
  std::vector<Step> steps_;
  std::string pool_;
  size_t reversion_ = 0;
};

void format_to(std::string& out, const Layout& layout, std::initializer_list<Value> values);
void format_to(std::string& out, const Layout& layout, const std::vector<Value>& values);

// Single edit descriptors, exactly w characters (w asterisks when the value
// does not fit). scale is the current kP scale factor. m < 0: Iw without m.
// w = 0 for I and F: as narrow as the value allows. e = 0: no exponent width
// given (two digits, and three without the letter beyond 99, as 0.100+101).
std::string edit_I(long long v, int w, int m = -1);
std::string edit_F(double v, int w, int d, int scale = 0);
std::string edit_E(double v, int w, int d, int scale = 0, int e = 0, char letter = 'E');
std::string edit_G(double v, int w, int d, int scale = 0, int e = 0);

// Iw (1 <= w <= 32) written at p, exactly the w characters of edit_I,
// for writers that fill a line themselves; returns the end.
char* edit_I_to(char* p, long long v, int w);
// Ew.d (scale 0) or 1PEw.d (scale 1) written at p, exactly the w characters
// of edit_E, for writers that fill a line of many such fields themselves
// (the earth-pressure table has thousands of rows of 13); returns the end.
char* edit_E_to(char* p, double v, int w, int d, int scale = 0);
// The same for E12.5 and 1PE12.5, the fields of the earth-pressure table,
// without the choice of form; the end is p + 12.
char* edit_E12_5_to(char* p, double v);
char* edit_1PE12_5_to(char* p, double v);

// The real field writer of the report: fixed-point form with as many
// decimals as give d significant digits, else 1PEw.d.
std::string real_field(int w, int d, double x);

// A free-format output line: the values one after another, separated by
// blanks, reals with enough digits that a free-format read gives back the
// same double. Ends in '\n'.
std::string free_line(const std::vector<Value>& values);
std::string free_line(std::initializer_list<Value> values);
// The same line appended to out.
void free_line_to(std::string& out, std::initializer_list<Value> values);

}  // namespace korven
