// Per-station arrays of the beam-column solver, indexed by station number.
#pragma once

#include "engine/station_array.h"

namespace korven {

struct StationArrays {
  StationArray<double> EI;  // flexural rigidity (lb*in^2 / kN*m^2), set by EISTA for 0..NINC
  StationArray<double> Q;   // transverse load per station, + toward the excavation (lb / kN)
  StationArray<double> S;   // transverse spring stiffness per station (lb/in / kN/m)
  StationArray<double> T;   // couple applied at the station (in*lb / kN*m)
  StationArray<double> R;   // rotational spring stiffness (in*lb/rad / kN*m/rad)
  StationArray<double> P;   // axial force, tension positive (lb / kN)
  StationArray<double> Y;   // deflection, + toward the excavation (in / m)

  StationArray<double> YOLD;        // deflection one iteration back (in / m)
  StationArray<double> YOLD2;       // deflection two iterations back (in / m)
  StationArray<double> YOLD3;       // deflection three iterations back (in / m)
  StationArray<double> QW;          // working copy of Q for one iteration (lb / kN)
  StationArray<double> SW;          // working copy of S for one iteration (lb/in / kN/m)
  StationArray<double> SOIL_REACT;  // soil reaction built by PYLIN (lb/in / kN/m)
  StationArray<double> AR;          // recursion coefficient: constant term (in / m)
  StationArray<double> BR;          // recursion coefficient on Y(j+1) (-)
  StationArray<double> CR;          // recursion coefficient on Y(j+2) (-)
  StationArray<int> ETYPE;          // equation-type code: 1 plain, 2..5 specified point rows
};

}  // namespace korven
