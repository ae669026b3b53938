// Constants the engine shares. Most are single-precision values that the
// engine uses in double arithmetic, as the results depend on them to the
// last digit: each is written as the float it is, double(x.f).
#pragma once

namespace korven {

// pi as the single-precision 3.1416, in every angle conversion of the input
// (friction angles, support angles) and in the sand wedge.
inline constexpr double kPiSingle = double(3.1416f);

// pi in double precision. Only silt's frictional wedge and its echo of the
// friction angle use it (its default modulus converts with kPiSingle).
inline constexpr double kPiDouble = 3.141592653589793;

// Degrees per radian, the single-precision 57.2958, for the ground slopes.
inline constexpr double kDegree = double(57.2958f);

// WA/WP below this: a continuous wall, whose soil resistance is the passive
// resistance over the one-foot reference width.
inline constexpr double kContinuous = double(1.1f);

// The one-foot reference width of the continuous-wall rules, and the
// length of a foot in the SI depth conversions: twelve single-precision
// inches (0.30479999631643295 m, not the float nearest 0.3048).
inline constexpr double kOneFootEn = 12.0;                    // in
inline constexpr double kOneFootSi = 12.0 * double(0.0254f);  // m

// Unit weight of water.
inline constexpr double kGamWaterEn = double(0.036f);  // lb/in3
inline constexpr double kGamWaterSi = double(9.81f);   // kN/m3

// The one-foot width in the problem's length unit (inches or meters).
inline constexpr double one_foot(int iunit) { return iunit == 1 ? kOneFootEn : kOneFootSi; }

// The unit weight of water in the problem's units.
inline constexpr double gam_water(int iunit) { return iunit == 1 ? kGamWaterEn : kGamWaterSi; }

}  // namespace korven
