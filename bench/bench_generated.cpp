// A 409-increment wall whose earth pressure and p-y curves are both
// generated from the soil: the whole run, and for scale the copying of the
// files it writes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/entry.h"
#include "engine/store.h"
#include "pressure/pressure.h"

namespace {

// The anchored example, 409 increments of 12 in, sand to below the tip.
const char* kInput =
    "ANCHORED WALL, 409 INCREMENTS, GENERATED EARTH PRESSURE AND P-Y CURVES\n"
    "1 0 1 1 0 2 2 0 0 0 1 0 1 2 0\n"
    "409 12.0 60.0 0.0001 4908.0 12.0 4908.0 100 0 0 0\n"
    "0.0 409.0 1\n"
    "0 0 6 0\nPZ27 SHEET PILE\n18.0 0.0 18.0 12.0 0.0 0.0 0.375 0.375\n"
    "0.0 0.0 0.0 184.2 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0\n0 0 0.0 0 0 0 0 1 2 0\nPZ27\n"
    "0 0\n0\n0\n"
    "5.0 1.5 29000000.0 20.0 15.0 8.0 30000.0\n1\n1 0.0 0.0 0.0\n"
    "240.0 12.0 12.0 120.0 264.0 1.0 0 10.0 0.0\n"
    "1.0 0.0 0.0 0.0 0.0 0.0\n"
    "2\n1 20000.0 120.0 0.0 0.0 1.0\n3 5.0 90.0 60.0 0.0 1.0\n"
    "3 1 0\n"
    "4 0.0 96.0\n0.066 0.0 32.0 0.0 90.0 0.0\n0.066 0.0 32.0 0.0 90.0 0.0\n"
    "2 96.0 180.0\n0.068 10.0 0.0 0.005 500.0 0.0\n0.068 12.0 0.0 0.005 500.0 0.0\n"
    "4 180.0 6000.0\n0.070 0.0 36.0 0.0 125.0 0.0\n0.070 0.0 36.0 0.0 125.0 0.0\n"
    "0\n";

const char* kOutputs[] = {"out.txt", "plot.txt", "mon.txt", "py.txt", "ep.txt"};

bool enter_scratch() {
  char dir[] = "/tmp/korven-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return false;
  std::ofstream("input.dat") << kInput;
  std::ofstream("NAMES.dat") << "bench\n\n\n0\ninput.dat\nout.txt\nplot.txt\nmon.txt\npy.txt\n"
                                "ep.txt\n";
  return true;
}

void BM_GeneratedRun409(benchmark::State& state) {
  if (!enter_scratch()) {
    state.SkipWithError("cannot make a scratch folder");
    return;
  }
  korven::Store* store = new korven::Store();
  for (auto _ : state) {
    korven::ikorven(*store, KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND);
  }
  if (store->run.status != 1) state.SkipWithError("the run did not complete");
  delete store;
  state.SetLabel("per problem run");
}
BENCHMARK(BM_GeneratedRun409)->Unit(benchmark::kMicrosecond);

// The earth-pressure step alone on the same problem: EPRESS with its table
// file, and the read-back with its report rows, plot block and station loads.
void BM_GeneratedPressureStep409(benchmark::State& state) {
  if (!enter_scratch()) {
    state.SkipWithError("cannot make a scratch folder");
    return;
  }
  korven::Store* store = new korven::Store();
  korven::ikorven(*store, KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND);
  for (auto _ : state) {
    store->run.report.open("step-out.txt");
    store->run.plot.open("step-plot.txt");
    store->soil.WCUR = store->soil.WA;
    korven::EPRESS(*store);
    korven::load_generated_pressure(*store);
    store->run.report.close();
    store->run.plot.close();
  }
  state.SetLabel(std::to_string(store->pressure.NR) + " table rows");
  delete store;
}
BENCHMARK(BM_GeneratedPressureStep409)->Unit(benchmark::kMicrosecond);

// Reading and writing again every file the run writes: the floor a run
// that writes them cannot go below.
void BM_CopyGeneratedOutputs409(benchmark::State& state) {
  if (!enter_scratch()) {
    state.SkipWithError("cannot make a scratch folder");
    return;
  }
  korven::Store* store = new korven::Store();
  korven::ikorven(*store, KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND);
  delete store;
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const char* name : kOutputs) {
      std::ifstream in(name, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      std::ofstream(std::string("copy-") + name, std::ios::binary) << text;
      bytes += text.size();
    }
  }
  state.SetLabel(std::to_string(bytes) + " bytes of output");
}
BENCHMARK(BM_CopyGeneratedOutputs409)->Unit(benchmark::kMicrosecond);

}  // namespace
