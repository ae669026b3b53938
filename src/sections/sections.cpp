#include "sections/sections.h"

#include "engine/store.h"

namespace korven {

void read_sections(Store&) {}

}  // namespace korven
