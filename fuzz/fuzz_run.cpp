// Runs a whole problem from an arbitrary input data file in a scratch folder.
#include <cstddef>
#include <cstdint>

#include "run_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  korven::fuzzing::enter_scratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korven::fuzzing::run_input(data, size);
  return 0;
}
