#include "solver/support_results.h"

#include <algorithm>
#include <cmath>

#include "engine/store.h"

namespace korven {
namespace {

// Station force to the force of one support spaced at `spacing`: spacing is
// in feet and WREF in inches in the English system.
double per_support(int iunit, double station_force, double spacing, double wref) {
  return iunit == 1 ? 12.0 * spacing * station_force / wref : station_force * spacing / wref;
}

}  // namespace

SupportForce support_force(int iunit, double spring, double load, double theta, double y,
                           double spacing, double wref) {
  SupportForce f;
  f.hor = load - spring * y;
  f.along = f.hor / std::cos(theta);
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

void SUPRES(Store& store) {
  const ControlTables& c = store.control;
  RowTables& rows = store.rows;
  const int nsup = std::min(rows.NSUP, kMaxSupports);
  for (int k = 0; k < nsup; ++k) {
    Support& s = rows.sup[k];
    const bool stored = s.STA >= kFirstStation && s.STA <= kLastStation;
    const double y = stored ? store.results.DEFL[s.STA] : 0.0;
    const SupportForce f = support_force(c.IUNIT, s.SSUP, s.QSUP, s.THETA, y, s.SPACING, c.WREF);
    s.HFORCE = f.hor;
    s.FSTA = f.along;
    s.FSUP = f.per_support;
    const WaleForce w = wale_force(c.IUNIT, c.KWALE, f.hor, s.SPACING, c.WREF);
    s.WREACT = w.react;
    s.WEQDL = w.eqdl;
    s.WMOM = w.mmax;
  }
}

}  // namespace korven
