// Soil, surcharge and earth-pressure input of the current problem.
// Tables are stored from entry 0: point or row k is entry k-1.
#pragma once

#include <array>

namespace korven {

inline constexpr int kMaxEpPoints = 2000;  // EPPOINT records of a specified diagram
inline constexpr int kMaxPyModRows = 50;   // PYMODROW records

struct SoilTables {
  double WA = 0.0;  // loaded width of the wall at and above ZWIDTH (in / m)
  double WP = 0.0;  // loaded width of the wall below ZWIDTH (in / m)

  // Specified active earth pressure (KEP = 1)
  int NEP = 0;                                // number of EPPOINT records
  std::array<double, kMaxEpPoints> ZEP{};     // depth of the point below the top (in / m)
  std::array<double, kMaxEpPoints> PEP{};     // pressure times wall width, as given (lb/in / kN/m)
  std::array<double, kMaxEpPoints> EPLOAD{};  // load per station: PEP*h (lb / kN)

  // p-y modification factors for generated curves
  int KPYMF = 0;                              // 1: built-in close-spacing factor with the rows
  std::array<double, kMaxPyModRows> ZPYMF{};  // depth below the top (in / m)
  std::array<double, kMaxPyModRows> PPYMF{};  // factor on the soil resistance p (-)
  std::array<double, kMaxPyModRows> YPYMF{};  // factor on the deflection y (-)
};

}  // namespace korven
