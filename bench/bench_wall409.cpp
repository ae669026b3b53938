// A 409-increment sand wall on 100 generated p-y curves, in process: the
// whole run through the engine entry, and the same problem step by step
// with the time of each step, so that the next bottleneck shows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/entry.h"
#include "engine/store.h"
#include "input/control.h"
#include "input/loads.h"
#include "input/soil.h"
#include "pycurves/pycurves.h"
#include "report/header.h"
#include "report/results.h"
#include "scratch_folder.h"
#include "sections/sections.h"
#include "solver/bcsolve.h"
#include "solver/iterate.h"
#include "solver/pytable.h"

namespace {

const std::string kInput = std::string(KORVEN_SOURCE_DIR) + "/bench/data/sand-wall-409.dat";

void BM_Wall409_WholeRun(benchmark::State& state) {
  const ScratchFolder scratch;
  if (!scratch.ok()) return state.SkipWithError("cannot make a scratch folder");
  std::ofstream("NAMES.dat") << "bench\n\n\n0\n"
                             << kInput << "\nout.txt\nplot.txt\nmon.txt\npy.txt\nep.txt\n";
  auto store = std::make_unique<korven::Store>();
  for (auto _ : state) {
    korven::ikorven(*store, KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND);
  }
  if (store->run.status != 1) state.SkipWithError("the run did not complete");
  state.counters["curves"] = store->py.NCURVE;
}
BENCHMARK(BM_Wall409_WholeRun)->Unit(benchmark::kMicrosecond);

// The steps of the driver for the one problem, each timed: reading the input
// with its echo blocks, generating the curves (with their report blocks and
// the p-y curve file), reading the file back, iterating, writing the
// results, and closing the files (the last buffered writes). With argument
// 0 the report, plot-data and monitoring files are not opened: everything
// is computed and formatted, nothing of it written, so the difference
// between the two is the cost of writing.
void BM_Wall409_Steps(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const ScratchFolder scratch;
  if (!scratch.ok()) return state.SkipWithError("cannot make a scratch folder");
  const bool write = state.range(0) != 0;
  auto store = std::make_unique<korven::Store>();
  korven::Store& s = *store;
  s.run.py_path = "py.txt";
  s.run.ep_path = "ep.txt";
  s.run.nprob = 0;
  enum { kInputStep, kGeneration, kReadBack, kIteration, kResults, kClosing, kSteps };
  Clock::duration t[kSteps] = {};
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto lap = [&](int step) {
      const auto now = Clock::now();
      t[step] += now - t0;
      t0 = now;
    };
    s.run.input.open(kInput);
    if (write) {
      s.run.report.open("out.txt");
      s.run.plot.open("plot.txt");
      s.run.monitor.open("mon.txt");
    }
    s.py.NCURVE = 0;
    korven::read_title_control(s);
    korven::write_header(s);
    s.control.labels = korven::unit_labels(s.control.IUNIT);
    korven::write_control_echo_and_wall(s);
    korven::read_specdef_wallsec(s);
    korven::read_sections(s);
    korven::read_loads_and_supports(s);
    korven::read_pymod(s);
    korven::read_earth_pressure(s);
    lap(kInputStep);
    korven::PYGEN(s);
    lap(kGeneration);
    korven::read_back_py_curves(s);
    lap(kReadBack);
    korven::ITERATE(s);
    korven::BCDERIV(s);
    lap(kIteration);
    korven::write_results(s);
    lap(kResults);
    korven::read_continue(s);
    s.run.report.close();
    s.run.plot.close();
    s.run.monitor.close();
    s.run.input.close();
    lap(kClosing);
  }
  const char* names[kSteps] = {"input_us",     "generation_us", "read_back_us",
                               "iteration_us", "results_us",    "closing_us"};
  const double n = static_cast<double>(state.iterations());
  for (int i = 0; i < kSteps; ++i) {
    state.counters[names[i]] = std::chrono::duration<double, std::micro>(t[i]).count() / n;
  }
  state.counters["curves"] = s.py.NCURVE;
}
BENCHMARK(BM_Wall409_Steps)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
