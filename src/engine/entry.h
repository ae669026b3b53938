// The engine entry: handshake, run, and the status of the last run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/summary.h"

namespace korven {
struct Store;

// The store the library owns for its lifetime.
Store& library_store();

// Checks the handshake pair and runs the driver; 1 on a mismatch, else 0.
// Never lets an exception out.
int32_t ikorven(Store& store, int32_t first, int32_t second);

// The text of each output file of a run, by OutputKind (store.h); empty
// for a file the run did not write.
using OutputTexts = std::array<std::optional<std::string>, 5>;

// What a caller of korven_run may ask beyond a run into files.
struct RunOptions {
  const ProblemObserver* observer = nullptr;  // told every event of the run; nullptr: none
  std::string* base = nullptr;  // receives the files' path without extension; nullptr: not asked
  std::string name;             // the files' name; empty: the input's file name less its extension
  // The input's classic records, read instead of the file at `input`,
  // whose path still names the input in the report; nullptr: the file.
  const std::string* input_text = nullptr;
  // Receives the text of every output file the run wrote; nullptr: not
  // kept. With KORVEN_NO_FILES in the flags no file is made at all.
  OutputTexts* texts = nullptr;
};

// Runs one input into one output folder on a store of its own (KORVEN_RUN),
// as options ask. With KORVEN_NO_FILES output_dir may be null or empty: the
// files are then named in messages and in the report by `name` alone.
// Never lets an exception out.
int32_t korven_run(const char* input, const char* output_dir, int32_t flags, char* message,
                   int32_t size, const RunOptions& options);

// The same, telling the observer, when given, every event of the run; the
// files are named after `name` (the input's file name without its
// extension when empty), and `base` receives their path without extension.
int32_t korven_run(const char* input, const char* output_dir, int32_t flags, char* message,
                   int32_t size, const ProblemObserver* observer = nullptr,
                   std::string* base = nullptr, const std::string& name = "");

// Copies text into a caller's buffer of size bytes (cut to size - 1, always
// terminated); nothing when message is null or size is not positive.
void copy_message(const std::string& text, char* message, int32_t size);

// KORVEN_* code of the last run; copies its closing message into message.
int32_t ikorven_status(const Store& store, char* message, int32_t size);

}  // namespace korven
