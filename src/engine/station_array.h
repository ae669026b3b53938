// A per-station array indexed by station number, with the three fictitious
// stations beyond each end: stations -3 to 412.
#pragma once

#include <array>
#include <cassert>

namespace korven {

inline constexpr int kFirstStation = -3;    // first fictitious station above the top
inline constexpr int kLastStation = 412;    // last stored station
inline constexpr int kMaxIncrements = 409;  // NINC limit: tip + 3 fictitious stations fit

template <class T>
struct StationArray {
  std::array<T, kLastStation - kFirstStation + 1> v{};  // v[0] is station -3
  T& operator[](int station) {
    assert(station >= kFirstStation && station <= kLastStation);
    return v[static_cast<size_t>(station - kFirstStation)];
  }
  const T& operator[](int station) const {
    assert(station >= kFirstStation && station <= kLastStation);
    return v[static_cast<size_t>(station - kFirstStation)];
  }
};

}  // namespace korven
