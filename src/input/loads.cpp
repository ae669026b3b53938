#include "input/loads.h"

#include "engine/store.h"

namespace korven {

void read_loads_and_supports(Store&) {}
void read_pymod(Store&) {}

}  // namespace korven
