// Runs a whole input data file through the engine in a scratch folder; the
// run fuzzers share it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/entry.h"
#include "engine/store.h"

namespace korven::fuzzing {

inline void write_file(const std::string& path, const uint8_t* data, size_t size) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

// The scratch folder of the run, removed when the fuzzer exits.
inline std::string& scratch() {
  static std::string dir = "/tmp/korven-fuzz-XXXXXX";
  return dir;
}

inline void remove_scratch() {
  if (chdir("/") == 0) std::filesystem::remove_all(scratch());
}

// Moves into a new scratch folder and writes NAMES.dat there.
inline void enter_scratch() {
  if (mkdtemp(scratch().data()) == nullptr || chdir(scratch().c_str()) != 0) std::abort();
  std::atexit(remove_scratch);
  const std::string names = "fuzz\n\n\n0\nin.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\nep.txt\n";
  write_file("NAMES.dat", reinterpret_cast<const uint8_t*>(names.data()), names.size());
}

// One run on a store that persists across inputs, as the library's does.
inline void run_input(const uint8_t* data, size_t size) {
  static Store* store = new Store();
  write_file("in.dat", data, size);
  ikorven(*store, KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND);
}

}  // namespace korven::fuzzing
