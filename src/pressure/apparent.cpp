#include "engine/run_end.h"
#include "engine/store.h"
#include "pressure/pressure.h"

namespace korven {

void APPARENT(Store&) {
  input_error(
      "apparent earth-pressure diagrams (KEP = 3, 5, 6) are not available in this version yet");
}

}  // namespace korven
