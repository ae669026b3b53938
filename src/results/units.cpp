#include "results/units.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace korven::results {
namespace {

// One output unit: its label and the exact ratio that takes a value from
// the engine's unit to it (value * mul / div).
struct Factor {
  const char* label;
  double mul;
  double div;
};

constexpr int kQuantities = static_cast<int>(Quantity::Ratio) + 1;
using FactorSet = std::array<Factor, kQuantities>;

// In the order of Quantity. 1 ft = 12 in, 1 kip = 1000 lb, 1 m = 1000 mm,
// 1 MPa = 1000 kN/m2.
constexpr FactorSet kEnglishKip{{
    {"ft", 1, 12},           // Depth: in
    {"ft", 1, 1},            // Level: ft
    {"in", 1, 1},            // Deflection: in
    {"in", 1, 1},            // Dimension: in
    {"rad", 1, 1},           // Rotation
    {"kip", 1, 1000},        // Force: lb
    {"kip-ft", 1, 12000},    // Moment: in-lb
    {"kip/ft", 12, 1000},    // ForcePerLength: lb/in
    {"ksf", 144, 1000},      // Pressure: psi
    {"ksi", 1, 1000},        // Stress: psi
    {"kip-ft2", 1, 144000},  // Rigidity: lb-in2
    {"in2", 1, 1},           // Area: in2
    {"kip/ft", 1, 1000},     // LineLoad: lb/ft
    {"kip-ft", 1, 1000},     // WaleMoment: lb-ft
    {"deg", 1, 1},           // Angle
    {"", 1, 1},              // Ratio
}};
constexpr FactorSet kEnglishPound{{
    {"ft", 1, 12},
    {"ft", 1, 1},
    {"in", 1, 1},
    {"in", 1, 1},
    {"rad", 1, 1},
    {"lb", 1, 1},
    {"lb-ft", 1, 12},
    {"lb/ft", 12, 1},
    {"psf", 144, 1},
    {"psi", 1, 1},
    {"lb-ft2", 1, 144},
    {"in2", 1, 1},
    {"lb/ft", 1, 1},
    {"lb-ft", 1, 1},
    {"deg", 1, 1},
    {"", 1, 1},
}};
constexpr FactorSet kSi{{
    {"m", 1, 1},          // Depth: m
    {"m", 1, 1},          // Level: m
    {"mm", 1000, 1},      // Deflection: m
    {"mm", 1000, 1},      // Dimension: m
    {"rad", 1, 1},        // Rotation
    {"kN", 1, 1},         // Force: kN
    {"kN-m", 1, 1},       // Moment: kN-m
    {"kN/m", 1, 1},       // ForcePerLength: kN/m
    {"kPa", 1, 1},        // Pressure: kN/m2
    {"MPa", 1, 1000},     // Stress: kN/m2
    {"kN-m2", 1, 1},      // Rigidity: kN-m2
    {"mm2", 1000000, 1},  // Area: m2
    {"kN/m", 1, 1},       // LineLoad: kN/m
    {"kN-m", 1, 1},       // WaleMoment: kN-m
    {"deg", 1, 1},        // Angle
    {"", 1, 1},           // Ratio
}};

const Factor& factor(const OutputUnits& u, Quantity q) {
  const FactorSet& set =
      u.iunit != 1 ? kSi : (u.force == ForceUnit::Kip ? kEnglishKip : kEnglishPound);
  return set[static_cast<size_t>(q)];
}

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

OutputUnits output_units(int iunit, ForceUnit force) { return {iunit == 1 ? 1 : 2, force}; }

ForceUnit force_unit_named(const std::string& word) {
  if (word == "kip") return ForceUnit::Kip;
  if (word == "lb") return ForceUnit::Pound;
  throw std::invalid_argument("units must be kip or lb, not " + word);
}

const char* unit_label(const OutputUnits& u, Quantity q) { return factor(u, q).label; }

double to_output(const OutputUnits& u, Quantity q, double value) {
  const Factor& f = factor(u, q);
  return value * f.mul / f.div;
}

std::string width_text(const OutputUnits& u, double wref, double wa, double wp) {
  const std::string w =
      number(to_output(u, Quantity::Depth, wref)) + " " + unit_label(u, Quantity::Depth);
  // Piles: the loaded width is the pile spacing, well above the pile's own
  // width, as the p-y criteria tell a wall of piles from a continuous one.
  if (wp > 0.0 && wa >= 1.1 * wp) return "per pile (one pile per " + w + " of wall)";
  return "per " + w + " of wall";
}

}  // namespace korven::results
