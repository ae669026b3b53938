// Time of a whole run of the example problem through the engine entry.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/entry.h"
#include "engine/store.h"
#include "scratch_folder.h"

namespace {

// ScratchFolder makes a temporary folder current, so NAMES.dat and the five outputs it names land
// there; the example is named by absolute path.
void BM_WholeRun(benchmark::State& state) {
  const ScratchFolder scratch;
  if (!scratch.ok()) return state.SkipWithError("cannot make a scratch folder");
  const std::string example = std::string(KORVEN_SOURCE_DIR) + "/examples/anchored-wall.dat";
  std::ofstream("NAMES.dat") << "bench\n\n\n0\n"
                             << example << "\nout.txt\nplot.txt\nmon.txt\npy.txt\nep.txt\n";
  // The one Store is reused by every timed run.
  korven::Store* store = new korven::Store();
  for (auto _ : state) {
    korven::ikorven(*store, KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND);
  }
  delete store;
  state.SetLabel("per problem run");
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMicrosecond);

}  // namespace
