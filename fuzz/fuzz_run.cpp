// Runs a whole problem from an arbitrary input data file in a scratch folder;
// no output may hold a value that is not a finite number.
#include <cstddef>
#include <cstdint>

#include "output_check.h"
#include "run_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  korven::fuzzing::enter_scratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korven::fuzzing::run_input(data, size);
  korven::fuzzing::check_outputs(data, size);
  return 0;
}
