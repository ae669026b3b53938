#include "input/soil.h"

#include "engine/store.h"

namespace korven {

void read_earth_pressure(Store&) {}

}  // namespace korven
