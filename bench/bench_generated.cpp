// A 409-increment wall whose earth pressure and p-y curves are both
// generated from the soil: the whole run, and for scale the copying of the
// files it writes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/entry.h"
#include "engine/store.h"
#include "pressure/pressure.h"
#include "scratch_folder.h"

namespace {

// The anchored example, 409 increments of 12 in, sand to below the tip.
const std::string kInput = std::string(KORVEN_SOURCE_DIR) + "/bench/data/generated-wall-409.dat";

const char* kOutputs[] = {"out.txt", "plot.txt", "mon.txt", "py.txt", "ep.txt"};

void write_names() {
  std::ofstream("NAMES.dat") << "bench\n\n\n0\n"
                             << kInput << "\nout.txt\nplot.txt\nmon.txt\npy.txt\nep.txt\n";
}

void BM_GeneratedRun409(benchmark::State& state) {
  const ScratchFolder scratch;
  if (!scratch.ok()) return state.SkipWithError("cannot make a scratch folder");
  write_names();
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
  const ScratchFolder scratch;
  if (!scratch.ok()) return state.SkipWithError("cannot make a scratch folder");
  write_names();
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
  const ScratchFolder scratch;
  if (!scratch.ok()) return state.SkipWithError("cannot make a scratch folder");
  write_names();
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

// Creates the file and writes text into it with plain system calls.
bool write_file(const std::string& name, const std::string& text) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return close(fd) == 0 && done == text.size();
}

// The whole run in process against the writing of the same bytes into as
// many files, in turn, as the median of the pair ratios: what the run costs
// beyond the files it must write.
void BM_GeneratedRun409_VsWriting(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const ScratchFolder scratch;
  if (!scratch.ok()) return state.SkipWithError("cannot make a scratch folder");
  write_names();
  auto store = std::make_unique<korven::Store>();
  korven::ikorven(*store, KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND);
  std::vector<std::string> texts;
  for (const char* name : kOutputs) {
    std::ifstream in(name, std::ios::binary);
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<double> ratios;
  double t_run = 0.0, t_write = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    korven::ikorven(*store, KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND);
    const auto t1 = Clock::now();
    for (size_t i = 0; i < texts.size(); ++i) {
      if (!write_file(std::string("copy-") + kOutputs[i], texts[i])) {
        state.SkipWithError("cannot write a copy");
      }
    }
    const auto t2 = Clock::now();
    const double a = std::chrono::duration<double, std::micro>(t1 - t0).count();
    const double b = std::chrono::duration<double, std::micro>(t2 - t1).count();
    ratios.push_back(a / b);
    t_run += a;
    t_write += b;
  }
  if (store->run.status != 1) state.SkipWithError("the run did not complete");
  std::sort(ratios.begin(), ratios.end());
  const double n = static_cast<double>(ratios.size());
  state.counters["run_us"] = t_run / n;
  state.counters["write_us"] = t_write / n;
  state.counters["median_ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}
BENCHMARK(BM_GeneratedRun409_VsWriting)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
