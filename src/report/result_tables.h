// Results of the last solve, per station, for the report and the plot data.
#pragma once

#include "engine/station_array.h"

namespace korven {

struct ResultTables {
  StationArray<double> DEPTH;   // depth j*h below the top (in / m)
  StationArray<double> DEFL;    // deflection (in / m)
  StationArray<double> SLOPE;   // slope (rad), stations -1..NINC+1
  StationArray<double> XMOM;    // bending moment (in*lb / kN*m)
  StationArray<double> SHEAR;   // shear (lb / kN)
  StationArray<double> NETF;    // net force per station (lb / kN)
  StationArray<double> EIR;     // flexural rigidity used (lb*in^2 / kN*m^2)
  StationArray<double> SOILR;   // soil reaction (lb/in / kN/m)
  int KEXCEED = 0;              // 1 once a deflection exceeded DEFMAX in this run
};

}  // namespace korven
