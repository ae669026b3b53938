// Runs a whole problem from an arbitrary input data file in a scratch folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/entry.h"
#include "engine/store.h"

namespace {

void write_file(const std::string& path, const uint8_t* data, size_t size) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

// The scratch folder of the run, removed when the fuzzer exits.
std::string& scratch() {
  static std::string dir = "/tmp/korven-fuzz-XXXXXX";
  return dir;
}

void remove_scratch() {
  if (chdir("/") == 0) std::filesystem::remove_all(scratch());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (mkdtemp(scratch().data()) == nullptr || chdir(scratch().c_str()) != 0) std::abort();
  std::atexit(remove_scratch);
  const std::string names = "fuzz\n\n\n0\nin.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\nep.txt\n";
  write_file("NAMES.dat", reinterpret_cast<const uint8_t*>(names.data()), names.size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static korven::Store* store = new korven::Store();  // persists across inputs, as in the library
  write_file("in.dat", data, size);
  korven::ikorven(*store, KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND);
  return 0;
}
