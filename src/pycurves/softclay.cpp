#include "engine/run_end.h"
#include "pycurves/pygen_work.h"

namespace korven {

void SOFTCL(Store&, PyLayers&, OutFile&, int n, int, int) {
  input_error("p-y layer " + std::to_string(n + 1) +
              ": the soft clay criterion is not available in this version yet");
}

}  // namespace korven
