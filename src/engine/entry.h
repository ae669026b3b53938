// The engine entry: handshake, run, and the status of the last run.
#pragma once

#include <cstdint>
#include <string>

#include "engine/summary.h"

namespace korven {
struct Store;

// The store the library owns for its lifetime.
Store& library_store();

// Checks the handshake pair and runs the driver; 1 on a mismatch, else 0.
// Never lets an exception out.
int32_t ikorven(Store& store, int32_t first, int32_t second);

// Runs one input into one output folder on a store of its own (KORVEN_RUN),
// telling the observer, when given, every event of the run; the files are
// named after `name` (the input's file name without its extension when
// empty), and `base` receives their path without extension. Never lets an
// exception out.
int32_t korven_run(const char* input, const char* output_dir, int32_t flags, char* message,
                   int32_t size, const ProblemObserver* observer = nullptr,
                   std::string* base = nullptr, const std::string& name = "");

// Copies text into a caller's buffer of size bytes (cut to size - 1, always
// terminated); nothing when message is null or size is not positive.
void copy_message(const std::string& text, char* message, int32_t size);

// KORVEN_* code of the last run; copies its closing message into message.
int32_t ikorven_status(const Store& store, char* message, int32_t size);

}  // namespace korven
