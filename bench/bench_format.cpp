// The field writers of the report against std::to_chars with the same
// precision on the same values: zeros, tiny, huge, negative, halfway cases
// and ordinary magnitudes. Each iteration times both, one after the other,
// so the ratio is measured side by side.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "report/format.h"

namespace {

std::vector<double> bench_values() {
  std::vector<double> v = {0.0,     -0.0,    1e-300, -1e-300, 5e-324,   1e-50,   1e300,
                           -1e300,  1.7e308, 0.125,  2.5,     -0.375,   1.0625,  999.9995,
                           0.99995, 9.9995,  -2.675, 1.005,   123.4565, -0.0005, 1e-5};
  std::mt19937_64 gen(2026);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  while (v.size() < 1024) {
    // Ordinary report magnitudes, about half of them negative.
    const int e = static_cast<int>(gen() % 13) - 6;
    double x = mant(gen) * std::pow(10.0, e);
    if (gen() % 2 == 0) x = -x;
    v.push_back(x);
  }
  return v;
}

using Clock = std::chrono::steady_clock;

// Time of one pass of a writer, or of to_chars, over the values.
template <class Fn>
Clock::duration pass(const std::vector<double>& values, Fn fn) {
  const auto t0 = Clock::now();
  for (double x : values) fn(x);
  return Clock::now() - t0;
}

// The three writers and their to_chars counterparts: F12.3 and fixed with 3
// decimals, E12.4 and scientific with 4 digits, 1PE12.4 and scientific with
// 5 digits. Each iteration times all six passes, writers and to_chars in
// turn, first one then the other, so every ratio is measured side by side.
void BM_FormatWritersVsToChars(benchmark::State& state) {
  const std::vector<double> values = bench_values();
  auto keep = [](const std::string& s) { benchmark::DoNotOptimize(s.data()); };
  auto conv = [](double x, std::chars_format f, int precision) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, f, precision);
    benchmark::DoNotOptimize(r.ptr);
    benchmark::ClobberMemory();
  };
  const std::function<void(double)> writers[3] = {
      [&](double x) { keep(korven::edit_F(x, 12, 3)); },
      [&](double x) { keep(korven::edit_E(x, 12, 4)); },
      [&](double x) { keep(korven::edit_E(x, 12, 4, 1)); }};
  const std::function<void(double)> refs[3] = {
      [&](double x) { conv(x, std::chars_format::fixed, 3); },
      [&](double x) { conv(x, std::chars_format::scientific, 3); },
      [&](double x) { conv(x, std::chars_format::scientific, 4); }};
  Clock::duration t_w[3] = {}, t_r[3] = {};
  bool writers_first = true;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      if (writers_first) {
        t_w[i] += pass(values, writers[i]);
        t_r[i] += pass(values, refs[i]);
      } else {
        t_r[i] += pass(values, refs[i]);
        t_w[i] += pass(values, writers[i]);
      }
    }
    writers_first = !writers_first;
  }
  const char* names[3] = {"F", "E", "1PE"};
  Clock::duration all_w{}, all_r{};
  const double n = static_cast<double>(state.iterations()) * static_cast<double>(values.size());
  for (int i = 0; i < 3; ++i) {
    all_w += t_w[i];
    all_r += t_r[i];
    const double w = std::chrono::duration<double, std::nano>(t_w[i]).count();
    const double r = std::chrono::duration<double, std::nano>(t_r[i]).count();
    state.counters[std::string(names[i]) + "_ns"] = w / n;
    state.counters[std::string(names[i]) + "_to_chars_ns"] = r / n;
    state.counters[std::string("ratio_") + names[i]] = w / r;
  }
  state.counters["ratio"] =
      std::chrono::duration<double>(all_w).count() / std::chrono::duration<double>(all_r).count();
}
BENCHMARK(BM_FormatWritersVsToChars);

}  // namespace
