// The results of a run as one model: for every problem its plot-data blocks
// (earth pressure, p-y curves, stations, supports and wales) and its summary,
// and how the run ended. Filled from the store at full precision after each
// problem (collect.h), or read back from the plot-data file of an earlier run.
#pragma once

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
};

// How a run ended, in words; a generic text for a code this program does
// not know.
std::string status_text(int status);

}  // namespace korven::results
