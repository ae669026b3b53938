// The checks an engineer makes of a solved problem, taken from the store
// right after its results are printed: section stresses, the soil
// resistance used, the toe and the supports.
#pragma once

#include "results/results_model.h"

namespace korven {
struct Store;
}

namespace korven::results {

// The check of the problem the store has just solved; values may be null
// (no design values given).
DesignCheck check_design(const Store& store, const DesignValues* values);

}  // namespace korven::results
