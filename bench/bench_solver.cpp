// Time of one linear solve (BCSOLVE) and of one whole nonlinear iteration
// (ITERATE) as the wall grows: the time per station should stay flat.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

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
  // The wall is 20 long, so h shrinks as ninc grows: ninc 50 gives h 0.4, and XBOT[0] = ninc*h =
  // 20.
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
  // Station arrays take indices from -3 to ninc+3; EI is set only on the real stations 0..ninc.
  for (int j = -3; j <= ninc + 3; ++j) st.ETYPE[j] = 1;
  for (int j = 0; j <= ninc; ++j) st.EI[j] = 1e5;
  // Load on the upper half: with ninc 50 and h 0.4, Q is 8 at stations 0 to 25.
  for (int j = 0; j <= ninc / 2; ++j) st.Q[j] = 20.0 * h;
  korven::PyTable& py = s->py;
  // Curve 0 at station ninc/2 and curve 1 at the foot, each flat at plus or minus pu beyond 0.01
  // of deflection, with pu 100h and 400h.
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

// With both flags the counter becomes time / (iterations × stations), so it reads as seconds per
// station.
void per_station(benchmark::State& state, int stations) {
  state.counters["time/station"] = benchmark::Counter(
      stations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BCSOLVE(benchmark::State& state) {
  const int ninc = static_cast<int>(state.range(0));
  auto s = bench_wall(ninc);
  korven::StationArrays& st = s->stations;
  // BCSOLVE runs here without ITERATE, so its load and spring terms are set by hand: springs of
  // 1e4·DX below mid-height, none above.
  for (int j = -1; j <= ninc + 1; ++j) {
    st.QW[j] = st.Q[j];
    st.SW[j] = j > ninc / 2 ? 1e4 * s->control.DX : 0.0;
  }
  for (auto _ : state) {
    korven::SolveCounts n = korven::BCSOLVE(*s);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  // ninc+3 stations are solved, -1 to ninc+1.
  per_station(state, ninc + 3);
}
BENCHMARK(BM_BCSOLVE)->Arg(50)->Arg(100)->Arg(200)->Arg(409);

// The floor: the same difference equations solved by the plain
// pentadiagonal recursion over the same station arrays, with no specified
// points, no equation codes and no closure counts.
void plain_recursion(const korven::Store& s, std::vector<double>& a, std::vector<double>& b,
                     std::vector<double>& c, std::vector<double>& y) {
  const korven::StationArrays& st = s.stations;
  const int ninc = s.control.NINC;
  const double h = s.control.DX, h2 = h * h, h3 = h2 * h;
  // Maps station j to vector index j+3, so station -3 is index 0 and a vector of ninc+7 covers
  // -3..ninc+3.
  const auto at = [](int j) { return static_cast<size_t>(j + 3); };
  // The forward sweep reads two stations back, so rows -3 and -2 start it at zero.
  a[at(-3)] = a[at(-2)] = b[at(-3)] = b[at(-2)] = c[at(-3)] = c[at(-2)] = 0.0;
  for (int j = -1; j <= ninc + 1; ++j) {
    const double fm = st.EI[j - 1], f0 = st.EI[j], fp = st.EI[j + 1];
    const double gm = 0.25 * h * (h * st.P[j - 1] + st.R[j - 1]);
    const double gp = 0.25 * h * (h * st.P[j + 1] + st.R[j + 1]);
    // The five band coefficients of row j, with right side ef, built from EI and the P, R, SW, QW
    // and T terms of the neighbouring stations.
    const double ea = fm - gm, eb = -2.0 * (fm + f0), ed = -2.0 * (f0 + fp), ee = fp - gp;
    const double ec = fm + 4.0 * f0 + fp + h3 * st.SW[j] + gm + gp;
    const double ef = h3 * st.QW[j] - 0.5 * h2 * (st.T[j - 1] - st.T[j + 1]);
    const double d = ea * b[at(j - 2)] + eb;
    const double e = d * b[at(j - 1)] + ea * c[at(j - 2)] + ec;
    // A zero pivot gives a zero multiplier, not a division by zero.
    const double m = e == 0.0 ? 0.0 : -1.0 / e;
    c[at(j)] = m * ee;
    b[at(j)] = m * (d * c[at(j - 1)] + ed);
    a[at(j)] = m * (d * a[at(j - 1)] + ea * a[at(j - 2)] - ef);
  }
  // Back substitution starts from zero deflection two stations past the foot, at ninc+2 and
  // ninc+3.
  y[at(ninc + 2)] = y[at(ninc + 3)] = 0.0;
  for (int j = ninc + 1; j >= -1; --j) {
    y[at(j)] = a[at(j)] + b[at(j)] * y[at(j + 1)] + c[at(j)] * y[at(j + 2)];
  }
}

// BCSOLVE and the plain recursion on the same wall, timed in turn within
// each iteration: the ratio of the two is measured side by side.
void BM_BCSOLVE_vs_plain(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int ninc = static_cast<int>(state.range(0));
  auto s = bench_wall(ninc);
  korven::StationArrays& st = s->stations;
  for (int j = -1; j <= ninc + 1; ++j) {
    st.QW[j] = st.Q[j];
    st.SW[j] = j > ninc / 2 ? 1e4 * s->control.DX : 0.0;
  }
  const size_t n = static_cast<size_t>(ninc + 7);
  std::vector<double> a(n), b(n), c(n), y(n);
  constexpr int kRepeats = 16;  // solves per timed stretch, so the clock costs nothing
  Clock::duration t_solver{}, t_plain{};
  bool solver_first = true;
  for (auto _ : state) {
    auto solver = [&] {
      const auto t0 = Clock::now();
      for (int r = 0; r < kRepeats; ++r) {
        korven::SolveCounts counts = korven::BCSOLVE(*s);
        benchmark::DoNotOptimize(counts);
        benchmark::ClobberMemory();
      }
      t_solver += Clock::now() - t0;
    };
    auto plain = [&] {
      const auto t0 = Clock::now();
      for (int r = 0; r < kRepeats; ++r) {
        plain_recursion(*s, a, b, c, y);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
      }
      t_plain += Clock::now() - t0;
    };
    // The order flips every iteration so neither solver always runs with the caches the other left
    // behind.
    if (solver_first) {
      solver();
      plain();
    } else {
      plain();
      solver();
    }
    solver_first = !solver_first;
  }
  // Each iteration does kRepeats solves of ninc+3 stations: 16 × 53 = 848 station solves for ninc
  // 50.
  const double solves = static_cast<double>(state.iterations()) * kRepeats * (ninc + 3);
  state.counters["bcsolve_ns/station"] =
      std::chrono::duration<double, std::nano>(t_solver).count() / solves;
  state.counters["plain_ns/station"] =
      std::chrono::duration<double, std::nano>(t_plain).count() / solves;
  state.counters["ratio"] = std::chrono::duration<double>(t_solver).count() /
                            std::chrono::duration<double>(t_plain).count();
}
BENCHMARK(BM_BCSOLVE_vs_plain)->Arg(50)->Arg(100)->Arg(200)->Arg(409);

void BM_ITERATE(benchmark::State& state) {
  const int ninc = static_cast<int>(state.range(0));
  auto s = bench_wall(ninc);
  int iterations = 0;
  for (auto _ : state) {
    korven::ITERATE(*s);
    // Only the count of the last call is kept, and it feeds both counters below.
    iterations = s->results.NITER;
    benchmark::ClobberMemory();
  }
  state.counters["iterations"] = iterations;
  // As in per_station, this becomes time / (iterations × solves), the time of one nonlinear solve.
  state.counters["time/solve"] = benchmark::Counter(
      iterations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  per_station(state, ninc + 3);
}
BENCHMARK(BM_ITERATE)->Arg(50)->Arg(100)->Arg(200)->Arg(409)->Unit(benchmark::kMicrosecond);

}  // namespace
