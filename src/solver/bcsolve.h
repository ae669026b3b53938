// One linear solve of the wall as a beam-column on springs (BCSOLVE) and the
// derived results of the last solve (BCDERIV).
#pragma once

namespace korven {
struct Store;

// Closure counts of one solve over stations 0..NINC, taken while the new
// deflections replace the old ones.
struct SolveCounts {
  int notclosed = 0;       // stations whose deflection changed by more than TOLDEF
  int exceeded = 0;        // stations whose new deflection exceeds DEFMAX in magnitude
  double maxchange = 0.0;  // largest change of deflection (in / m)
};

// Rejects specified points that the recursion cannot honour: a deflection
// point outside stations -1..NINC+1, a slope point outside 0..NINC, and
// points whose equation rows overlap (less than two stations apart where a
// slope is involved, or two points at one station). Ends the run with an
// input error naming the point.
void check_specified_points(Store& store);

// Solves the difference equations for Y(-1..NINC+1) with the working loads
// QW and springs SW, honouring the specified points through the
// equation-type codes ETYPE. Linear in the number of stations.
SolveCounts BCSOLVE(Store& store);

// Slope, moment, shear, net force and soil reaction of the last solve, with
// the concentrated-moment corrections, into the result tables.
void BCDERIV(Store& store);

}  // namespace korven
