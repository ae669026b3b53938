/*
 * Writes the labelled lines of a cross-section echo: 5 blanks, a label, a value and the unit
 * labels held in u_. head builds the text up to the value, and print layouts then finish it with
 * units. count and plain write their fields directly and end the line themselves. value2 and
 * modulus2 put a top value and a bottom value on one line.
 */
#include "report/format.h"
#include "sections/sections_internal.h"

namespace korven {

// The part of a line that the field writers build: 5 blanks, the label and
// the real field of width 13 with 5 digits. The layouts below finish it.
std::string EchoLines::head(std::string_view label, double x) const {
  return std::string(5, ' ') + std::string(label) + real_field(13, 5, x);
}

void EchoLines::value(std::string_view label, double x) {
  out_.print("A,' ',A2", {head(label, x), u_.UDIM2});
}

void EchoLines::modulus(std::string_view label, double x) {
  out_.print("A,' ',A3,A1,A2,A2,A1",
             {head(label, x), u_.UFORS3, u_.USLASH, u_.ULEN2, u_.UPOW, u_.UTWO});
}

void EchoLines::area(std::string_view label, double x) {
  out_.print("A,' ',A2,A2,A1", {head(label, x), u_.ULEN2, u_.UPOW, u_.UTWO});
}

void EchoLines::force(std::string_view label, double x) {
  out_.print("A,' ',A3", {head(label, x), u_.UFORS3});
}

void EchoLines::count(std::string_view label, int n) {
  out_.write_blanks(5);
  out_.write_text(label);
  // An integer field of the same width 13, so counts line up under the real values.
  out_.write_int(13, n);
  out_.end_line();
}

void EchoLines::plain(std::string_view label, double x) {
  out_.write_blanks(5);
  out_.write_text(label);
  out_.write_real(13, 5, x);
  out_.end_line();
}

void EchoLines::choice(std::string_view label, std::string_view text) {
  out_.print("5X,A,5X,A", {label, text});
}

void EchoLines::type(std::string_view text) { out_.print("5X,' CROSS SECTION TYPE  :',A", {text}); }

void EchoLines::value2(std::string_view label, double top, double bot) {
  // The top value's unit and 7 blanks go into the string, and the layout adds the bottom value's
  // unit.
  const std::string line =
      head(label, top) + " " + u_.UDIM2 + std::string(7, ' ') + real_field(13, 5, bot);
  out_.print("A,' ',A2", {line, u_.UDIM2});
}

void EchoLines::modulus2(double top, double bot) {
  // Unlike value2, no blanks separate the top value's unit from the bottom value.
  const std::string line = head(" YOUNG MODULUS       : ", top) + " " + u_.UFORS3 + u_.USLASH +
                           u_.ULEN2 + u_.UPOW + u_.UTWO + real_field(13, 5, bot);
  out_.print("A,' ',A3,A1,A2,A2,A1", {line, u_.UFORS3, u_.USLASH, u_.ULEN2, u_.UPOW, u_.UTWO});
}

}  // namespace korven
