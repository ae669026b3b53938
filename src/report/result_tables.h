// Results of the last solve, per station, for the report and the plot data.
#pragma once

#include "engine/station_array.h"

namespace korven {

struct ResultTables {
  StationArray<double> DEPTH;  // depth j*h below the top (in / m)
  StationArray<double> DEFL;   // deflection (in / m)
  StationArray<double> SLOPE;  // slope (rad), stations -1..NINC+1
  StationArray<double> XMOM;   // bending moment (in*lb / kN*m)
  StationArray<double> SHEAR;  // shear (lb / kN)
  StationArray<double> NETF;   // net force per station (lb / kN)
  StationArray<double> EIR;    // flexural rigidity used (lb*in^2 / kN*m^2)
  StationArray<double> SOILR;  // soil reaction (lb/in / kN/m)
  // No-results flag of the run: 1 when the last problem ended with a
  // failure message (deflection exceeded or not closed), 0 once tables are
  // printed; the plot-data results block reads it.
  int KEXCEED = 0;

  // End state of the last iteration, left by ITERATE for the RESULTS block.
  int NITER = 0;         // iteration count printed (0 when KIT is 0, KIT at the limit)
  int NEXCEED = 0;       // stations 0..NINC whose deflection exceeded DEFMAX in the last solve
  int NNOTCLOSED = 0;    // stations 0..NINC not closed within TOLDEF in the last solve
  bool ATLIMIT = false;  // the iteration stopped at the limit KIT

  // Plot-data bookkeeping: the results persist after their problem.
  int NLINES = 0;  // station-line count NINC+1 of the last results computed (0: none yet)
  bool PLOTTED =
      true;  // the stored results were already written to the plot-data file (or none exist)
};

}  // namespace korven
