// The exported C functions of libkorven.

#include "engine/entry.h"
#include "korven.h"

// Both entries work on the one store the library keeps for its lifetime, so its tables persist
// from one call to the next.
extern "C" __attribute__((visibility("default"))) int32_t IKORVEN(int32_t first, int32_t second) {
  return korven::ikorven(korven::library_store(), first, second);
}

extern "C" __attribute__((visibility("default"))) int32_t IKORVEN_STATUS(char* message,
                                                                         int32_t size) {
  return korven::ikorven_status(korven::library_store(), message, size);
}
