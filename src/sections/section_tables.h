// Cross sections: the elastic stiffness table, the analysis diameter and the
// moment-curvature table of every cross section.
#pragma once

#include <array>

namespace korven {

inline constexpr int kMaxSections = 100;     // cross sections
inline constexpr int kMaxCurvePoints = 200;  // points of one moment-curvature level

struct SectionTables {
  std::array<double, kMaxSections> ITOP{};  // moment of inertia at the top (in^4 / m^4)
  std::array<double, kMaxSections> ETOP{};  // Young's modulus at the top (psi / kN/m^2)
  std::array<double, kMaxSections> IBOT{};  // moment of inertia at the bottom (in^4 / m^4)
  std::array<double, kMaxSections> EBOT{};  // Young's modulus at the bottom (psi / kN/m^2)
  std::array<int, kMaxSections> KNONL{};    // 1: nonlinear section with a moment-curvature table
  std::array<int, kMaxSections> KTAPER{};   // 1 or more: tapered elastic section
  std::array<double, kMaxSections> DSEC{};  // analysis diameter for the width adjustment (in / m)

  // Moment-curvature table of each nonlinear section (level 1), points in
  // increasing curvature, the first point the origin.
  std::array<int, kMaxSections> MCPTS{};  // number of points
  std::array<std::array<double, kMaxCurvePoints>, kMaxSections> MCPHI{};  // curvature (rad/in / rad/m)
  std::array<std::array<double, kMaxCurvePoints>, kMaxSections> MCMOM{};  // moment (in*lb / kN*m)
};

}  // namespace korven
