// The p-y curve table that the solver walks; it persists into a later
// problem that neither reads nor generates curves.
#pragma once

#include <array>

#include "engine/growing_table.h"

namespace korven {

inline constexpr int kMaxPyCurves = 200;    // curves the table holds
inline constexpr int kMaxPyPoints = 34;     // points of one curve
inline constexpr int kGenSidePoints = 17;   // points of one side of a generated curve in the file
inline constexpr int kGenCurvePoints = 33;  // points of a generated curve in the table

struct PyTable {
  int NCURVE = 0;                            // curves in use
  std::array<int, kMaxPyCurves> STA{};       // station of each curve
  std::array<int, kMaxPyCurves> CONTD{};     // 1: interpolated along the stations to the next curve
  std::array<int, kMaxPyCurves> NPTS{};      // points of each curve
  std::array<double, kMaxPyCurves> DEPTH{};  // depth of each curve of a generated table (in / m)
  GrowingTable<std::array<double, kMaxPyPoints>, kMaxPyCurves>
      YP;  // deflection of each point (in / m)
  GrowingTable<std::array<double, kMaxPyPoints>, kMaxPyCurves> PP;  // resistance times h (lb / kN)

  // User curves as read (PYUSER), kept so that an omitted value keeps its
  // previous one, as every free-format field does.
  std::array<double, kMaxPyCurves> PMULT{};  // P-MULTIPLIER of each user curve (-)
  std::array<double, kMaxPyCurves> YMULT{};  // Y-MULTIPLIER of each user curve (-)
  double YIN = 0.0;                          // deflection of the last PYPOINT read (in / m)
  double PIN = 0.0;  // resistance of the last PYPOINT read, per length (lb/in / kN/m)

  // Segment (1..NPTS-1) where PYLIN last found each curve's deflection: where
  // its next search starts. Only a starting point; results do not depend on it.
  std::array<int, kMaxPyCurves> SEG{};
};

}  // namespace korven
