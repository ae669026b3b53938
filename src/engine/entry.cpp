#include "engine/entry.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/driver.h"
#include "engine/store.h"
#include "korven.h"

namespace korven {

Store& library_store() {
  // Allocated on first use and kept until the library is unloaded.
  static const std::unique_ptr<Store> store = std::make_unique<Store>();
  return *store;
}

int32_t ikorven(Store& store, int32_t first, int32_t second) {
  if (first != KORVEN_HANDSHAKE_FIRST) return 1;
  if (second != KORVEN_HANDSHAKE_SECOND) return 1;
  try {
    run_driver(store);
  } catch (...) {
    store.run.status = KORVEN_INPUT_ERROR;
    store.run.status_message = "internal error";
  }
  return 0;
}

int32_t ikorven_status(const Store& store, char* message, int32_t size) {
  if (message != nullptr && size > 0) {
    const size_t n = std::min(store.run.status_message.size(), static_cast<size_t>(size - 1));
    std::memcpy(message, store.run.status_message.data(), n);
    message[n] = '\0';
  }
  return store.run.status;
}

}  // namespace korven
