// The JSON Schema of the named input, generated from the field table.
#pragma once

#include <nlohmann/json.hpp>

namespace korven::model {

nlohmann::json named_schema();

}  // namespace korven::model
