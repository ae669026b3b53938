// Results of the last solve, per station, for the report and the plot data.
#pragma once

#include "engine/station_array.h"

namespace korven {

// How the iteration of the last solved problem ended.
enum class IterationEnd {
  None,       // no problem solved yet
  Completed,  // KIT 0: one linear solve, results always printed
  Closed,     // every station closed within TOLDEF, from the third iteration on
  Exceeded,   // a deflection exceeded DEFMAX (NEXCEEDED stations)
  Limit,      // KIT iterations done; results printed when NOTCLOSED is 0
};

struct ResultTables {
  StationArray<double> DEPTH;  // depth j*h below the top (in / m)
  StationArray<double> DEFL;   // deflection (in / m)
  StationArray<double> SLOPE;  // slope (rad), stations -1..NINC+1
  StationArray<double> XMOM;   // bending moment (in*lb / kN*m)
  StationArray<double> SHEAR;  // shear (lb / kN)
  StationArray<double> NETF;   // net force per station (lb / kN)
  StationArray<double> EIR;    // flexural rigidity used (lb*in^2 / kN*m^2)
  StationArray<double> SOILR;  // soil reaction (lb/in / kN/m)
  int KEXCEED = 0;             // no-results flag: 1 after a failure message, 0 after the tables

  // End state of the iteration, written by ITERATE; counts over stations 0..NINC.
  IterationEnd END_STATE = IterationEnd::None;  // how the last iteration ended
  int NITER = 0;           // iteration count to print: 0 when KIT is 0, KIT at the limit
  int NOTCLOSED = 0;       // stations whose deflection changed by more than TOLDEF, last solve
  int NEXCEEDED = 0;       // stations whose deflection exceeds DEFMAX after the last solve
  double MAXCHANGE = 0.0;  // largest change of deflection in the last solve (in / m)

  // Plot-data bookkeeping: the results persist after their problem.
  int NLINES = 0;       // station-line count NINC+1 of the last results computed (0: none yet)
  bool PLOTTED = true;  // the stored results are already in the plot-data file, or none exist
};

}  // namespace korven
