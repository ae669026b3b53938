// Runs of the generated-pressure example through the re-entrant entry from
// 1, 2, 4 and 8 threads at once, each run into a folder of its own or into
// memory alone, as a caller's thread pool makes them. Compare items_per_second across thread
// counts: runs share nothing, so walls per second should grow with the
// threads up to the free cores.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/entry.h"
#include "korven.h"

namespace {

void entry_threads(benchmark::State& state, bool files) {
  // Each thread runs into folders of its own under a scratch folder of its own.
  char dir[] = "/tmp/korven-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("cannot make a scratch folder");
    return;
  }
  const std::string input = std::string(KORVEN_SOURCE_DIR) + "/examples/anchored-generated.dat";
  long number = 0;
  for (auto _ : state) {
    const std::string out = std::string(dir) + "/" + std::to_string(number++);
    char message[256];
    korven::OutputTexts texts;
    korven::RunOptions options;
    options.texts = &texts;
    const int32_t status = korven::korven_run(input.c_str(), files ? out.c_str() : nullptr,
                                              files ? 0 : KORVEN_NO_FILES, message,
                                              static_cast<int32_t>(sizeof message), options);
    if (status != KORVEN_COMPLETED) state.SkipWithError("the run did not complete");
  }
  state.SetItemsProcessed(state.iterations());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Into files, the texts kept as well (as the Python package runs with a folder).
void BM_EntryThreads(benchmark::State& state) { entry_threads(state, true); }
BENCHMARK(BM_EntryThreads)->ThreadRange(1, 8)->UseRealTime()->Unit(benchmark::kMillisecond);

// In memory only (as the Python package runs without a folder).
void BM_EntryThreadsInMemory(benchmark::State& state) { entry_threads(state, false); }
BENCHMARK(BM_EntryThreadsInMemory)->ThreadRange(1, 8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
