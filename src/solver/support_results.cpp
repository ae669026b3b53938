#include "solver/support_results.h"

#include <algorithm>
#include <cmath>

#include "engine/store.h"

namespace korven {
namespace {

// pi as the single-precision value 3.1416 the support springs were built with.
constexpr double kPiSingle = 3.1415998935699463;

// Station force to the force of one support spaced at `spacing`: spacing is
// in feet and WREF in inches in the English system.
double per_support(int iunit, double station_force, double spacing, double wref) {
  return iunit == 1 ? 12.0 * spacing * station_force / wref : station_force * spacing / wref;
}

}  // namespace

double support_angle(double angle_deg) { return angle_deg * kPiSingle / 180.0; }

SupportForce support_force(int iunit, double spring, double load, double angle_deg, double y,
                           double spacing, double wref) {
  SupportForce f;
  f.hor = load - spring * y;
  f.along = f.hor / std::cos(support_angle(angle_deg));
  f.per_support = per_support(iunit, f.along, spacing, wref);
  return f;
}

WaleForce wale_force(int iunit, int kwale, double hor, double spacing, double wref) {
  WaleForce w;
  w.react = per_support(iunit, std::fabs(hor), spacing, wref);
  // A zero spacing carries no wale span: no load and no moment rather than 0/0.
  w.eqdl = spacing != 0.0 ? w.react / spacing : 0.0;
  w.mmax = w.eqdl * spacing * spacing / (kwale == 1 ? 8.0 : 10.0);
  return w;
}

RestraintForce restraint_force(double srest, double rrest, double y, double slope) {
  return {srest * y, rrest * slope};
}

void SUPRES(Store&) {}

}  // namespace korven
