// The free-format lines of the plot-data file against the general shortest
// std::to_chars on the same values. The values are p-y curve points as the
// file holds them: read back from E10.3 text, so of one to four significant
// digits, about half of them negative, with a few of full precision among
// them. Each iteration times both passes, one after the other in turns, so
// the ratio is measured side by side.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "report/format.h"

namespace {

std::vector<double> curve_points() {
  std::mt19937_64 gen(409);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  std::vector<double> v;
  char text[32];
  while (v.size() < 2048) {
    const int e = static_cast<int>(gen() % 9) - 4;
    double x = mant(gen) * std::pow(10.0, e);
    if (gen() % 2 == 0) x = -x;
    if (gen() % 16 != 0) {
      std::snprintf(text, sizeof text, "%.3E", x);
      x = std::strtod(text, nullptr);
    }
    v.push_back(x);
  }
  return v;
}

using Clock = std::chrono::steady_clock;

void BM_FreeLineVsToChars(benchmark::State& state) {
  const std::vector<double> values = curve_points();
  std::string out;
  out.reserve(64 * values.size());
  auto lines = [&] {
    out.clear();
    for (size_t i = 0; i + 1 < values.size(); i += 2) {
      korven::free_line_to(out, {values[i], values[i + 1]});
    }
    benchmark::DoNotOptimize(out.data());
  };
  auto conversions = [&] {
    char buf[64];
    for (double x : values) {
      const auto r = std::to_chars(buf, buf + sizeof buf, x);
      benchmark::DoNotOptimize(r.ptr);
      benchmark::ClobberMemory();
    }
  };
  Clock::duration t_lines{}, t_conv{};
  bool lines_first = true;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (lines_first)
      lines();
    else
      conversions();
    const auto t1 = Clock::now();
    if (lines_first)
      conversions();
    else
      lines();
    const auto t2 = Clock::now();
    t_lines += lines_first ? t1 - t0 : t2 - t1;
    t_conv += lines_first ? t2 - t1 : t1 - t0;
    lines_first = !lines_first;
  }
  const double n = static_cast<double>(state.iterations()) * static_cast<double>(values.size());
  const double w = std::chrono::duration<double, std::nano>(t_lines).count();
  const double r = std::chrono::duration<double, std::nano>(t_conv).count();
  state.counters["line_ns_per_value"] = w / n;
  state.counters["to_chars_ns"] = r / n;
  state.counters["ratio"] = w / r;
}
BENCHMARK(BM_FreeLineVsToChars);

}  // namespace
