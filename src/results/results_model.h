// The results of a run as one model: for every problem its plot-data blocks
// (earth pressure, p-y curves, stations, supports and wales) and its summary,
// and how the run ended. Filled from the store at full precision after each
// problem (collect.h), or read back from the plot-data file of an earlier run.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/summary.h"

namespace korven::results {

// One row of the earth-pressure block; pressures are times the loaded
// width, so force per length of wall (lb/in / kN/m).
struct PressureRow {
  double depth = 0.0;      // below the top of the wall (in / m)
  double total = 0.0;      // pressure that loads the wall
  double load = 0.0;       // PLOAD
  double active = 0.0;     // PGROSS: active pressure without cohesion
  double uniform = 0.0;    // PQUNI: uniform surcharge share
  double apparent = 0.0;   // PAPP: apparent-pressure diagram
  double surcharge = 0.0;  // PQS: listed surcharge loads
  double water = 0.0;      // PWNET: net water pressure
  double cohesion = 0.0;   // PCOH: cohesion term, not positive
};

// A p-y curve of the p-y block: deflection y and soil resistance p per
// length of wall.
struct PyCurve {
  bool generated = false;  // true: placed by its depth (a generated table); false: at a station
  double depth = 0.0;      // generated: depth below the top (in / m)
  int station = 0;         // user curve: its station
  std::vector<double> y;   // deflection (in / m)
  std::vector<double> p;   // soil resistance (lb/in / kN/m)
};

// One station of the results block.
struct StationRow {
  double depth = 0.0;   // below the top (in / m)
  double defl = 0.0;    // deflection (in / m)
  double moment = 0.0;  // bending moment (in-lb / kN-m)
  double shear = 0.0;   // shear (lb / kN)
  double net = 0.0;     // net force per station (lb / kN)
  double ei = 0.0;      // flexural rigidity (lb-in2 / kN-m2)
  double soil = 0.0;    // soil reaction (lb/in / kN/m)
};

// A tie back or a strut of the results block.
struct SupportRow {
  int number = 0;          // 1.. among its kind
  int station = 0;         // station of the connection
  double depth = 0.0;      // depth as entered (ft / m)
  double spacing = 0.0;    // horizontal spacing (ft / m)
  double area = 0.0;       // cross-section area (in2 / m2)
  double angle = 0.0;      // inclination (degrees)
  double hforce = 0.0;     // horizontal force per station (lb / kN)
  double fsta = 0.0;       // force per station (lb / kN)
  double force = 0.0;      // force of one support (lb / kN)
  double prestress = 0.0;  // lock-off force; 0 for a strut (lb / kN)
};

// The wale of one support.
struct WaleRow {
  int number = 0;       // the support's number
  int kwale = 0;        // 1: simply supported, else continuous
  double react = 0.0;   // horizontal reaction (lb / kN)
  double eqdl = 0.0;    // equivalent distributed load (lb/ft / kN/m)
  double moment = 0.0;  // largest moment (lb-ft / kN-m)
};

// The blocks of one problem, as its part of the plot-data file holds them.
struct PlotProblem {
  bool has_pressure = false;          // an earth-pressure block with rows was written
  std::vector<PressureRow> pressure;  // its rows, in depth order
  bool has_py = false;                // a p-y block was written
  int py_iunit = 0;                   // unit system of the p-y block
  std::vector<PyCurve> curves;        // its curves
  bool closed = false;                // the results block of the problem was written
  bool results = false;               // it holds printed results
  int stage = 0;                      // stage code of the results block
  int iunit = 0;                      // unit system of the results block (0 when none)
  std::vector<StationRow> stations;   // stations 0..NINC
  std::vector<SupportRow> ties;       // tie backs
  std::vector<WaleRow> tie_wales;     // wales of the tie backs
  std::vector<SupportRow> struts;     // struts and rakers
  std::vector<WaleRow> strut_wales;   // wales of the struts

  // Unit system of the problem as far as the blocks tell it (1 when they do not).
  int units() const { return iunit != 0 ? iunit : (py_iunit != 0 ? py_iunit : 1); }
};

// The largest moment and shear of one wall section and what they ask of it.
struct SectionCheck {
  int wall_section = 0;          // WALLSEC record, 1..
  int section = 0;               // its cross section, 1..NXSEC
  std::string name;              // name of the cross section
  bool nonlinear = false;        // a nonlinear section with a moment-curvature table
  double top = 0.0;              // top of the wall section below the wall top (ft / m)
  double bottom = 0.0;           // bottom of the wall section (ft / m)
  double moment = 0.0;           // largest moment in the range, signed (in-lb / kN-m)
  double moment_depth = 0.0;     // its station's depth (in / m)
  double shear = 0.0;            // largest shear in the range, signed (lb / kN)
  double shear_depth = 0.0;      // its station's depth (in / m)
  double fibre = 0.0;            // distance of the extreme fibre from the axis (in / m); 0 unknown
  double stress = 0.0;           // largest bending stress M*c/I in the range (psi / kN/m2)
  double stress_depth = 0.0;     // its station's depth (in / m)
  double allowable = 0.0;        // yield or allowable stress (psi / kN/m2); 0 when none is known
  std::string allowable_from;    // where the allowable stress comes from ("" when none)
  double moment_capacity = 0.0;  // largest moment of its moment-curvature table (in-lb / kN-m)

  bool has_stress() const { return fibre > 0.0; }
  // The bending stress over the allowable stress; 0 when either is unknown.
  double utilisation() const { return has_stress() && allowable > 0.0 ? stress / allowable : 0.0; }
};

// The soil reaction of one station with a p-y curve against the most its
// curve (or the two curves it lies between) can give in that direction.
struct SoilUse {
  double depth = 0.0;     // below the top (in / m)
  double reaction = 0.0;  // soil reaction (lb/in / kN/m)
  double capacity = 0.0;  // largest resistance in the reaction's direction (lb/in / kN/m)
  bool below = false;     // below the excavation line: the soil in front of the wall

  double ratio() const { return capacity > 0.0 ? std::fabs(reaction) / capacity : 0.0; }
};

// A tie back or strut against its capacity.
struct SupportCheck {
  bool strut = false;     // false: a tie back
  int number = 0;         // 1.. among its kind
  double depth = 0.0;     // depth as entered (ft / m)
  double angle = 0.0;     // inclination to the horizontal (degrees)
  double spacing = 0.0;   // spacing along the wall (ft / m)
  double force = 0.0;     // axial force of one support, signed as the report prints it (lb / kN)
  double capacity = 0.0;  // capacity of one support from the design values (lb / kN); 0 none

  double horizontal() const;  // horizontal component of force (lb / kN)
  double vertical() const;    // vertical component of force (lb / kN)
  // Axial force per length of wall (lb/ft / kN/m).
  double per_length() const { return spacing > 0.0 ? force / spacing : 0.0; }
  double utilisation() const { return capacity > 0.0 ? std::fabs(force) / capacity : 0.0; }
};

// Share of the passive resistance at which a wall is flagged as relying on
// nearly all of it (what is left is less than a quarter of what it uses),
// and of a station's resistance at which its soil is at its limit.
inline constexpr double kPassiveNearlyUsed = 0.8;
inline constexpr double kSoilAtLimit = 0.95;

// What an engineer checks of one solved problem: the sections, the soil in
// front of the wall, the toe and the supports.
struct DesignCheck {
  bool present = false;                // the problem printed results and was checked
  int iunit = 1;                       // unit system
  double wref = 0.0;                   // reference width the station results refer to (in / m)
  double wa = 0.0;                     // width loaded by the earth pressure (in / m)
  double wp = 0.0;                     // width resisted by the soil (in / m)
  double zwidth = 0.0;                 // depth where the width changes from wa to wp (in / m)
  std::vector<SectionCheck> sections;  // one per WALLSEC record
  std::vector<SoilUse> soil;           // stations with a p-y curve, in depth order
  double passive_used = 0.0;    // reaction over capacity, summed below the excavation line (-)
  double toe_deflection = 0.0;  // deflection at the tip (in / m)
  double toe_rotation = 0.0;    // slope at the tip (rad)
  std::vector<SupportCheck> supports;  // tie backs, then struts

  bool passive_flagged() const { return passive_used >= kPassiveNearlyUsed; }
};

// The capacities a named input may give beyond what the engine reads, per
// problem: none of them changes the analysis.
struct DesignValues {
  std::vector<double> allowable_stress;   // per cross section 1..: yield or allowable (psi / kN/m2)
  std::vector<double> tie_back_capacity;  // per tie back 1.. (lb / kN)
  std::vector<double> strut_capacity;     // per strut 1.. (lb / kN)
};

// The largest magnitude of a station result over the stages of a run, at one
// depth, and the stage it comes from.
struct EnvelopeRow {
  double depth = 0.0;        // below the top (in / m)
  double deflection = 0.0;   // signed value of the largest magnitude (in / m)
  int deflection_stage = 0;  // problem it comes from, 1..
  double moment = 0.0;       // (in-lb / kN-m)
  int moment_stage = 0;
  double shear = 0.0;  // (lb / kN)
  int shear_stage = 0;
};

// The envelope of the stations of every problem that printed results, on
// the stations of the first of them; empty with fewer than two.
struct Envelope {
  int iunit = 1;                  // unit system of the stages
  std::vector<int> stages;        // the problems it covers, 1..
  std::vector<EnvelopeRow> rows;  // one per station of the first stage
};

// The blocks of every problem of a run.
struct PlotData {
  std::vector<PlotProblem> problems;  // in run order
};

// A run's results: the blocks and summary of every problem that started,
// and how the run ended.
struct ResultsModel {
  std::string input;                      // input data file
  int status = 0;                         // KORVEN_* code of the run
  std::string message;                    // the run's closing message
  PlotData blocks;                        // blocks of every problem that started, in order
  std::vector<ProblemSummary> summaries;  // summary of every problem that started, in order
  std::vector<DesignCheck> designs;       // check of every problem that started, in order
};

// The envelope of the problems of plot data that printed results, over the
// stations of the first of them; a stage in another unit system is left out.
Envelope stage_envelope(const PlotData& data);

// How a run ended, in words; a generic text for a code this program does
// not know.
std::string status_text(int status);

}  // namespace korven::results
