// Time of one linear solve (BCSOLVE) and of one whole nonlinear iteration
// (ITERATE) as the wall grows: the time per station should stay flat.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/store.h"
#include "solver/bcsolve.h"
#include "solver/iterate.h"
#include "solver/stations.h"

namespace {

using korven::Store;

// A cantilever of ninc increments held at its foot, loaded along its upper
// half and resting below it on elastic-plastic p-y curves (one continued
// range); SI units.
std::unique_ptr<Store> bench_wall(int ninc) {
  auto s = std::make_unique<Store>();
  korven::ControlTables& c = s->control;
  const double h = 20.0 / ninc;
  c.IUNIT = 2;
  c.labels = korven::unit_labels(2);
  c.NINC = ninc;
  c.DX = h;
  c.DXSQ = h * h;
  c.DXCUBE = h * h * h;
  c.DX2 = 2 * h;
  c.DEFMAX = 1e9;
  c.TOLDEF = 1e-9;
  c.KIT = 100;
  c.TITLE = "BENCH";
  c.NWSEC = c.NXSEC = 1;
  c.XBOT[0] = ninc * h;
  c.ISECT[0] = 1;
  s->sections.ETOP[0] = s->sections.EBOT[0] = 2e8;
  s->sections.ITOP[0] = s->sections.IBOT[0] = 5e-4;
  s->sections.DSEC[0] = 1.0;
  korven::clear_stations(*s);
  korven::StationArrays& st = s->stations;
  for (int j = -3; j <= ninc + 3; ++j) st.ETYPE[j] = 1;
  for (int j = 0; j <= ninc; ++j) st.EI[j] = 1e5;
  for (int j = 0; j <= ninc / 2; ++j) st.Q[j] = 20.0 * h;
  korven::PyTable& py = s->py;
  for (int k = 0; k < 2; ++k) {
    py.STA[k] = k == 0 ? ninc / 2 : ninc;
    py.CONTD[k] = 1;
    py.NPTS[k] = 4;
    const double pu = (k == 0 ? 100.0 : 400.0) * h;
    py.YP[k] = {-1.0, -0.01, 0.01, 1.0};
    py.PP[k] = {pu, pu, -pu, -pu};
  }
  py.NCURVE = 2;
  return s;
}

void per_station(benchmark::State& state, int stations) {
  state.counters["time/station"] = benchmark::Counter(
      stations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BCSOLVE(benchmark::State& state) {
  const int ninc = static_cast<int>(state.range(0));
  auto s = bench_wall(ninc);
  korven::StationArrays& st = s->stations;
  for (int j = -1; j <= ninc + 1; ++j) {
    st.QW[j] = st.Q[j];
    st.SW[j] = j > ninc / 2 ? 1e4 * s->control.DX : 0.0;
  }
  for (auto _ : state) {
    korven::SolveCounts n = korven::BCSOLVE(*s);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  per_station(state, ninc + 3);
}
BENCHMARK(BM_BCSOLVE)->Arg(50)->Arg(100)->Arg(200)->Arg(409);

void BM_ITERATE(benchmark::State& state) {
  const int ninc = static_cast<int>(state.range(0));
  auto s = bench_wall(ninc);
  int iterations = 0;
  for (auto _ : state) {
    korven::ITERATE(*s);
    iterations = s->results.NITER;
    benchmark::ClobberMemory();
  }
  state.counters["iterations"] = iterations;
  state.counters["time/solve"] = benchmark::Counter(
      iterations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  per_station(state, ninc + 3);
}
BENCHMARK(BM_ITERATE)->Arg(50)->Arg(100)->Arg(200)->Arg(409)->Unit(benchmark::kMicrosecond);

}  // namespace
