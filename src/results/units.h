// The units a person reads results in: one set per unit system, chosen once
// per run, and the exact factors from the engine's own units to them. Every
// table, summary and page of the results takes its numbers and labels here.
#pragma once

#include <string>

namespace korven::results {

// What a value is, which decides its unit. The engine's unit of each is
// given as English / SI.
enum class Quantity {
  Depth,           // along the wall, as stations are placed (in / m)
  Level,           // depth as the input gives wall sections and supports (ft / m)
  Deflection,      // lateral movement (in / m)
  Dimension,       // a dimension of a cross section, held in the station unit (in / m)
  Rotation,        // slope of the wall (rad)
  Force,           // shear, support and station forces (lb / kN)
  Moment,          // bending moment (in-lb / kN-m)
  ForcePerLength,  // soil reaction, p of a p-y curve, pressure times width (lb/in / kN/m)
  Pressure,        // earth pressure (psi / kN/m2)
  Stress,          // stress in the wall section (psi / kN/m2)
  Rigidity,        // flexural rigidity EI (lb-in2 / kN-m2)
  Area,            // cross-section area of a tie back or strut (in2 / m2)
  LineLoad,        // load along a wale (lb/ft / kN/m)
  WaleMoment,      // moment of a wale (lb-ft / kN-m)
  Angle,           // inclination (degrees)
  Ratio,           // a share of a capacity (-)
};

// The English force unit a run reports in; SI always reports in kN.
enum class ForceUnit {
  Kip,    // kip, kip-ft, ksf, ksi (the default)
  Pound,  // lb, lb-ft, psf, psi
};

// The units of one problem: its unit system and, for English, the force unit.
struct OutputUnits {
  int iunit = 1;                     // 1 English, 2 SI
  ForceUnit force = ForceUnit::Kip;  // English force unit
};

// The units of a problem in system iunit (1 English, anything else SI).
OutputUnits output_units(int iunit, ForceUnit force);

// The force unit named by a word of the command line ("kip" or "lb");
// throws std::invalid_argument for any other word.
ForceUnit force_unit_named(const std::string& word);

// The label of a quantity's unit ("kip-ft", "mm", "" for a ratio).
const char* unit_label(const OutputUnits& u, Quantity q);

// A value in the engine's unit of q, in the unit that unit_label names.
double to_output(const OutputUnits& u, Quantity q, double value);

// The width of wall the station results of a problem refer to: the
// reference width WREF (in / m). A continuous wall (the width resisted by
// the soil equal to the loaded width) reads per that width of wall; a wall
// of piles (loaded width at least 1.1 times the resisting width) per pile,
// one pile per reference width.
std::string width_text(const OutputUnits& u, double wref, double wa, double wp);

}  // namespace korven::results
