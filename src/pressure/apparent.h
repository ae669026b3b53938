// The apparent-pressure diagrams of anchored walls (KEP 3, 5 and 6): the
// trapezoid and the rules that size it. Internal to the earth-pressure
// generator; APPARENT (pressure.h) applies them to the depth-step table.
#pragma once

namespace korven {

// A trapezoid over the free height: rises linearly from 0 at the top to the
// plateau at depth a, holds it down to e, then falls by the plateau per
// length c. Depths below the top of the wall (in / m).
struct Trapezoid {
  double a = 0.0;  // depth where the plateau begins
  double e = 0.0;  // depth where the plateau ends
  double c = 0.0;  // length over which the pressure falls from the plateau to 0
};

// Share of the plateau p at depth z. A depth within the profile tolerance of
// e keeps the plateau; with c = 0 nothing lies below the plateau.
double trapezoid_at(const Trapezoid& t, double p, double z);

// FHWA shape for ns support levels, the uppermost at d1 and the lowest at dn,
// over the free height H.
Trapezoid fhwa_shape(double H, int ns, double d1, double dn);

// FHWA plateau from the force F over the free height H: 3.9 F/(2H) with one
// support level, 1.3 F/(H - ((H - dn) + d1)/3) with two or more, 0 without
// support. A zero free height or divisor gives 0 and returns false.
bool fhwa_plateau(double F, double H, int ns, double d1, double dn, double& p);

}  // namespace korven
