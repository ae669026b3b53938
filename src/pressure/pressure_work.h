// Constants and helpers the routines of the earth-pressure generator share.
// Internal to the generator.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/store.h"

namespace korven {

// Single-precision constants of the generator, used in double arithmetic.
inline constexpr double kTol = double(1.0e-5f);        // depths closer than this coincide (in / m)
inline constexpr double kDegree = double(57.2958f);    // degrees per radian
inline constexpr double kKoptMin = double(1.0e-7f);    // KOPT above this replaces KA
inline constexpr double kSurMin = double(1.0e-4f);     // smallest single surcharge FORCES counts
inline constexpr double kHfMin = double(1.0e-6f);      // smallest free height SURPRS divides by
inline constexpr double kQsMin = double(1.0e-6f);      // vertical surcharge below this has no share
inline constexpr double kSliceTol = double(1.0e-6f);   // slice point "above" margin, in slices
inline constexpr double kCohTol = double(1.0e-4f);     // PCOH limit of a compressed row
inline constexpr double kGamWaterSi = double(9.81f);   // kN/m3
inline constexpr double kGamWaterEn = double(0.036f);  // lb/in3

// Rows the depth-step table may have: a 409-increment wall of 40 ft
// increments in one-inch steps.
inline constexpr double kMaxEpRows = 200000.0;

// Surcharge constants of the elastic solutions modified for a rigid wall.
inline constexpr double kPoint1 = double(0.28f);
inline constexpr double kPoint2 = double(1.77f);
inline constexpr double kNear = double(0.16f);
inline constexpr double kMLimit = double(0.4f);
inline constexpr double kLine1 = double(0.203f);
inline constexpr double kLine2 = double(1.273f);
inline constexpr double kStrip = double(0.6366f);
inline constexpr double kPiSingle = double(3.1416f);

// Round half away from zero.
inline int nint(double x) { return static_cast<int>(std::lround(x)); }

// Depth steps of a thickness: one per inch, or per 0.05 m in SI.
inline int step_count(bool si, double thick) { return si ? nint(20.0 * thick) : nint(thick); }

// A column of the depth-step table in the working arrays; row r is entry r-1.
inline std::vector<double>& ep_column(Store& store, EpColumn col) {
  return store.run.work[static_cast<size_t>(col)];
}

// Sublayer of the profile whose steps reach the wall tip (1-based): the
// deepest sublayer that starts above the tip, or the last one.
int tip_sublayer(const Store& store);

// Lateral pressure of one surcharge at relative depth n = z/H below its level
// for the ten-step integration of FORCES (working values, no factor).
double working_surcharge(const PressureTables& p, double H, double n);

// Writes one value as the field E12.5 (0.ddddd with an exponent) at p and
// returns the end: exactly the text the general writer gives, at a fraction
// of its cost (the table has thousands of rows of 13 values).
char* put_e12_5(char* p, double v);
// The same for the field 1PE12.5 (d.ddddd with an exponent).
char* put_1pe12_5(char* p, double v);

// Reads one value written as E12.5 (-0.ddddd E+xx) at p: the five digits
// times an exact power of ten in one rounded operation, which is the
// correctly rounded value a general conversion gives too. False, with
// nothing read, for any other text; else next is set past the field.
bool parse_table_value(const char* p, const char* end, double& v, const char*& next);
// Reads one value in any form the table writer writes: the field of
// parse_table_value fast, else a general real, with an exponent letter or,
// beyond two exponent digits, without one ("0.30726+300", "-0.49407-323").
// False, with nothing read, for any other text or a value beyond a double;
// else next is set past the field.
bool parse_table_field(const char* p, const char* end, double& v, const char*& next);
// Reads one row of the table file as the table writer lays it out,
// 13(1X,E12.5) and its line end, each field by parse_table_value at its
// place: true with the values and p past the line end. False, nothing read,
// for any other text, which the general scanner then takes.
bool parse_table_row(const char*& p, const char* end, double (&row)[kEpFileColumns]);

// Ends the run on a value of the earth pressure at depth z (in / m) that is
// not a finite number: "what is not a finite number at depth ...", naming
// the input field behind it among the ground's values, and the listed
// surcharges' when with_loads.
[[noreturn]] void ground_not_finite(const Store& store, const char* what, double z,
                                    bool with_loads = false);

// The routines of EPRESS, in their order.
void PROFIL(Store& store);
void OUTPT(Store& store);
void START(Store& store);
void FORCES(Store& store);
void BULK(Store& store);

// Depth as the reports print it: feet in English units.
inline double shown_depth(const Store& store, double d) {
  return store.control.IUNIT == 1 ? d / 12.0 : d;
}

}  // namespace korven
