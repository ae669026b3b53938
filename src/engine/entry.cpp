/*
 * Entry points of the engine library. ikorven runs the driver on the store the library keeps.
 * korven_run runs one input on a fresh store: it checks its arguments, makes the output folder,
 * names the files from the stem, fills the run state and calls run_files. It then hands back the
 * output texts, the status and the message. Each entry catches exceptions and reports them through
 * a status code and the caller's message buffer.
 */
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
  // On a mismatch the store is left untouched. 0 means only that the driver ran; how the run ended
  // is read through ikorven_status.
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
  // One byte is kept for the terminator: with size 5, "internal error" becomes "inte" followed by
  // '\0'.
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(message, text.data(), n);
  message[n] = '\0';
}

int32_t ikorven_status(const Store& store, char* message, int32_t size) {
  copy_message(store.run.status_message, message, size);
  return store.run.status;
}

int32_t korven_run(const char* input, const char* output_dir, int32_t flags, char* message,
                   int32_t size, const RunOptions& options) {
  namespace fs = std::filesystem;
  static_assert(std::tuple_size<OutputTexts>::value == kOutputKinds, "a text per output kind");
  try {
    // Without files the output folder is optional, since nothing is written into it.
    const bool write_files = (flags & KORVEN_NO_FILES) == 0;
    if (input == nullptr || *input == '\0') {
      copy_message("no input data file given", message, size);
      return KORVEN_INPUT_ERROR;
    }
    const bool no_dir = output_dir == nullptr || *output_dir == '\0';
    if (no_dir && write_files) {
      copy_message("no output folder given", message, size);
      return KORVEN_INPUT_ERROR;
    }
    const fs::path in(input);
    const fs::path dir(no_dir ? "" : output_dir);
    if (write_files) {
      std::error_code ec;
      // The error_code forms report failure instead of throwing; the is_directory check catches
      // both a failed creation and a file already holding the name.
      fs::create_directories(dir, ec);
      if (!fs::is_directory(dir, ec)) {
        copy_message("cannot create the output folder '" + dir.string() + "'", message, size);
        return KORVEN_INPUT_ERROR;
      }
    }
    // The files are named as the korven program names them.
    std::string stem = options.name.empty() ? in.stem().string() : options.name;
    // An empty stem, from the name or from the input, falls back to the input's whole file name.
    if (stem.empty()) stem = in.filename().string();
    const std::string base = (dir / stem).string();
    // A new Store for each call means nothing carries over from an earlier run or from
    // library_store.
    auto store = std::make_unique<Store>();
    RunState& run = store->run;
    run.version =
        std::string(KORVEN_VERSION_TEXT).substr(0, 12);  // as the program's NAMES.dat gives it
    run.input_path = in.string();
    if (options.input_text != nullptr) run.input_text = *options.input_text;
    run.report_path = base + ".out";
    run.plot_path = base + ".plt";
    run.monitor_path = base + ".mon";
    run.py_path = base + ".pyc";
    run.ep_path = base + ".ept";
    run.write_files = write_files;
    run.keep_texts = options.texts != nullptr;
    // The store's default sink is dropped unless the caller asked for console output.
    if ((flags & KORVEN_CONSOLE) == 0) run.console = nullptr;
    if (options.observer != nullptr) run.observer = *options.observer;
    if (options.base != nullptr) *options.base = base;
    run_files(*store);
    if (options.texts != nullptr) {
      // The texts are moved out because the store is destroyed when the call returns.
      for (int k = 0; k < kOutputKinds; ++k) {
        (*options.texts)[static_cast<size_t>(k)] = std::move(run.texts[k]);
      }
    }
    copy_message(run.status_message, message, size);
    return run.status;
  } catch (const std::exception& e) {
    copy_message(std::string("internal error: ") + e.what(), message, size);
  } catch (...) {
    copy_message("internal error", message, size);
  }
  // This return is reached only after an exception was caught.
  return KORVEN_INPUT_ERROR;
}

int32_t korven_run(const char* input, const char* output_dir, int32_t flags, char* message,
                   int32_t size, const ProblemObserver* observer, std::string* base,
                   const std::string& name) {
  RunOptions options;
  options.observer = observer;
  options.base = base;
  options.name = name;
  // The other options, input_text and texts, stay null, so this form reads the input file and
  // keeps no texts.
  return korven_run(input, output_dir, flags, message, size, options);
}

}  // namespace korven
