// Starting points for a new problem: a commented named input of each common
// wall type, in English or SI units, with generated earth pressure and p-y
// curves and values an engineer would meet.
#pragma once

#include <string>
#include <vector>

namespace korven::model {

// "cantilever", "anchored", "braced", "soldier-pile".
std::vector<std::string> template_kinds();

// The template as classic records. Throws std::invalid_argument for an
// unknown kind.
std::string template_records(const std::string& kind, bool si);

// The template as commented TOML.
std::string template_toml(const std::string& kind, bool si);

}  // namespace korven::model
