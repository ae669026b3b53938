// Values with units in the named input: "30 ft", "9.5 m", "120 pcf",
// "18 kN/m3", "25 deg", converted into the unit a field takes in the
// problem's unit system (input/fields.h).
//
// A value is a number, optionally followed by a unit: "-3 in", "0.5in",
// "1.2e6 psi". A bare number is already in the field's unit. A unit is one
// name ("ft", "kN", "pcf") or names joined by "-", "*" or "·" with at most
// one "/" ("kN/m3", "lb-in", "kN*m", "1/ft"), each name optionally raised
// to a power 1 to 4 ("in2", "m^3", "in⁴"). Names of SI units keep their
// case ("kN", "MPa", "m"; "kn" and "M" are refused, so that no prefix is
// guessed); the English ones take any case ("PSI", "Ft"). Thousands
// separators and decimal commas are refused: "1,200" could be either.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "input/fields.h"

namespace korven::model {

// A value whose text cannot be read, or whose unit does not fit its field.
class UnitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value as written.
struct Quantity {
  std::string text;  // the whole text as given, for messages
  double value;      // the number in front of the unit, as written
  std::string unit;  // the unit as written without blanks ("kN/m3"); "" for a bare number
};

// Splits a text into its number and unit. Throws UnitError when the text is
// not a number, has separators in the number, or names no unit this reader
// knows.
Quantity parse_quantity(std::string_view text);

// The value of q in the unit that a field of this kind takes in the English
// (si false) or SI system. Throws UnitError when the unit measures something
// else than the kind, or when a kind without unit is given one.
double to_field_unit(const Quantity& q, UnitKind kind, bool si);

// parse_quantity and to_field_unit at once.
double read_quantity(std::string_view text, UnitKind kind, bool si);

// What a field of this kind takes, for messages: "a length (in or m)",
// "an angle (deg)", "a count (a plain number)".
std::string kind_description(UnitKind kind);

// The value with the unit of the kind in that system, in the fewest digits
// that read back to the same value: "30 ft", "9.144 m", "12" for a count.
std::string format_quantity(double value, UnitKind kind, bool si);

// The number of SI units of the kind in one English unit (0.0254 for a
// length, 0.3048 for a depth, 1 for an angle or a kind without unit).
double si_per_english(UnitKind kind);

// The value of a field of this kind moved from one system to the other
// (unchanged when both are the same).
double convert_system(double value, UnitKind kind, bool from_si, bool to_si);

// Every unit name this reader takes, in groups of one quantity, for the
// reference: {"length", "in, inch, inches, ft, ..."}.
struct UnitGroup {
  const char* quantity;            // what the names measure ("length")
  std::vector<std::string> names;  // the names taken, as written
};
std::vector<UnitGroup> unit_names();

}  // namespace korven::model
