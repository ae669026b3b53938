// Runs a whole input data file through the engine in a scratch folder; the
// run fuzzers share it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Moves into a new scratch folder and writes NAMES.dat there.
inline void enter_scratch() {
  char dir[] = "/tmp/korven-fuzz-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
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
