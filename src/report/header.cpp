#include "report/header.h"

#include "engine/store.h"

namespace korven {

PathParts split_path(const std::string&) { return {}; }
void write_header(Store&) {}

}  // namespace korven
