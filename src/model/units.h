// Values with units in the named input: "30 ft", "9.5 m", "120 pcf",
// "18 kN/m3", "25 deg", converted into the unit a field takes in the
// problem's unit system (input/fields.h).
#pragma once

#include <string>

#include "input/fields.h"

namespace korven::model {

// The value of a text with a unit ("30 ft") in the unit that a field of
// that kind takes in the English or SI system. Throws std::invalid_argument
// with a message for the user when the text is not a number with a unit of
// that kind.
double to_field_unit(const std::string& text, UnitKind kind, bool si);

}  // namespace korven::model
