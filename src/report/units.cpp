#include "report/units.h"

namespace korven {

UnitLabels unit_labels(int) { return {}; }

}  // namespace korven
