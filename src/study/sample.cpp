// Monte Carlo samples. The generator of variant i is seeded from the study's
// seed and i alone, and every distribution is drawn from its uniform numbers
// by formulas of this file rather than the library's distributions (whose
// algorithms differ between libraries), so that a study gives the same
// samples whatever the thread order.
#include <cmath>
#include <random>

#include "study/study.h"

namespace korven::study {

namespace {

// SplitMix64: spreads nearby seeds far apart.
uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

constexpr double kTwoPi = 6.283185307179586476925286766559;

// A standard normal number from two uniform numbers (Box-Muller).
double standard_normal(const std::function<double()>& uniform) {
  const double u1 = 1.0 - uniform();  // in (0, 1]: its logarithm is finite
  const double u2 = uniform();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(kTwoPi * u2);
}

double draw_once(const Distribution& d, const std::function<double()>& uniform) {
  switch (d.kind) {
    case Distribution::Kind::Normal:
      return d.mean + d.sd * standard_normal(uniform);
    case Distribution::Kind::Lognormal: {
      // The mean and deviation given are those of the value; its logarithm's follow.
      const double s2 = std::log1p((d.sd * d.sd) / (d.mean * d.mean));
      const double mu = std::log(d.mean) - 0.5 * s2;
      return std::exp(mu + std::sqrt(s2) * standard_normal(uniform));
    }
    case Distribution::Kind::Uniform:
      return d.low + (d.high - d.low) * uniform();
    case Distribution::Kind::Triangular: {
      const double u = uniform();
      const double span = d.high - d.low;
      if (span <= 0.0) return d.low;
      const double split = (d.mode - d.low) / span;
      if (u < split) return d.low + std::sqrt(u * span * (d.mode - d.low));
      return d.high - std::sqrt((1.0 - u) * span * (d.high - d.mode));
    }
  }
  return d.mean;
}

}  // namespace

double draw(const Distribution& d, const std::function<double()>& uniform) {
  if (!d.truncated) return draw_once(d, uniform);
  // Drawn again until inside: the shape within the bounds stays the distribution's.
  for (int tries = 0; tries < 100000; ++tries) {
    const double x = draw_once(d, uniform);
    if (x >= d.lo && x <= d.hi) return x;
  }
  throw StudyError("the truncation keeps almost none of the distribution");
}

std::vector<std::vector<Value>> sample_variants(const std::vector<StudyKey>& keys,
                                                const std::vector<Distribution>& distributions,
                                                uint64_t seed, size_t samples) {
  std::vector<std::vector<Value>> variants;
  variants.reserve(samples);
  for (size_t i = 0; i < samples; ++i) {
    std::mt19937_64 generator(mix(mix(seed) ^ static_cast<uint64_t>(i)));
    // 53 random bits: every double of [0, 1) on an even grid.
    const std::function<double()> uniform = [&generator] {
      return static_cast<double>(generator() >> 11) * 0x1.0p-53;
    };
    std::vector<Value> row;
    for (size_t k = 0; k < keys.size(); ++k) {
      double x = 0.0;
      try {
        x = draw(distributions[k], uniform);
      } catch (const StudyError& e) {
        throw StudyError("monte_carlo.vary[" + std::to_string(k) + "]: " + e.what());
      }
      if (keys[k].integer) {
        row.emplace_back(static_cast<long long>(std::llround(x)));
      } else {
        row.emplace_back(x);
      }
    }
    variants.push_back(std::move(row));
  }
  return variants;
}

}  // namespace korven::study
