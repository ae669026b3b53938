#include "engine/entry.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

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

void copy_message(const std::string& text, char* message, int32_t size) {
  if (message == nullptr || size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(message, text.data(), n);
  message[n] = '\0';
}

int32_t ikorven_status(const Store& store, char* message, int32_t size) {
  copy_message(store.run.status_message, message, size);
  return store.run.status;
}

int32_t korven_run(const char* input, const char* output_dir, int32_t flags, char* message,
                   int32_t size, const ProblemObserver* observer, std::string* base_out,
                   const std::string& name) {
  namespace fs = std::filesystem;
  try {
    if (input == nullptr || *input == '\0') {
      copy_message("no input data file given", message, size);
      return KORVEN_INPUT_ERROR;
    }
    if (output_dir == nullptr || *output_dir == '\0') {
      copy_message("no output folder given", message, size);
      return KORVEN_INPUT_ERROR;
    }
    const fs::path in(input);
    const fs::path dir(output_dir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
      copy_message("cannot create the output folder '" + dir.string() + "'", message, size);
      return KORVEN_INPUT_ERROR;
    }
    // The files are named as the korven program names them.
    std::string stem = name.empty() ? in.stem().string() : name;
    if (stem.empty()) stem = in.filename().string();
    const std::string base = (dir / stem).string();
    auto store = std::make_unique<Store>();
    RunState& run = store->run;
    run.version =
        std::string(KORVEN_VERSION_TEXT).substr(0, 12);  // as the program's NAMES.dat gives it
    run.input_path = in.string();
    run.report_path = base + ".out";
    run.plot_path = base + ".plt";
    run.monitor_path = base + ".mon";
    run.py_path = base + ".pyc";
    run.ep_path = base + ".ept";
    if ((flags & KORVEN_CONSOLE) == 0) run.console = nullptr;
    if (observer != nullptr) run.observer = *observer;
    if (base_out != nullptr) *base_out = base;
    run_files(*store);
    copy_message(run.status_message, message, size);
    return run.status;
  } catch (const std::exception& e) {
    copy_message(std::string("internal error: ") + e.what(), message, size);
  } catch (...) {
    copy_message("internal error", message, size);
  }
  return KORVEN_INPUT_ERROR;
}

}  // namespace korven
