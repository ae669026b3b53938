#include "engine/run_end.h"
#include "engine/store.h"
#include "pressure/pressure.h"

namespace korven {

int spring_count(const Store&) { return 0; }

void SPRING(Store&, int) {
  input_error(
      "earth pressure based on soil movement (KEP = 4) is not available in this version yet");
}

void finish_springs(Store&) {}

}  // namespace korven
