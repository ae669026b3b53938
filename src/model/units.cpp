#include "model/units.h"

#include <stdexcept>

namespace korven::model {

double to_field_unit(const std::string& text, UnitKind, bool) {
  size_t used = 0;
  double v = 0;
  try {
    v = std::stod(text, &used);
  } catch (const std::exception&) {
    throw std::invalid_argument("cannot read \"" + text + "\" as a number");
  }
  if (used != text.size()) throw std::invalid_argument("units are not taken yet: " + text);
  return v;
}

}  // namespace korven::model
