// Forces in the supports and wales, and the restraint and node reactions,
// from the solved deflections.
#pragma once

namespace korven {
struct Store;

// Forces of one tie back or strut with spring S and prestress load Q (per
// station), inclined at theta radians, at a station that deflected by y.
struct SupportForce {
  double hor;          // HOR.FORCE/STA.: Q - S*y (lb / kN)
  double along;        // FORCE/STA.: hor / cos(angle) (lb / kN)
  double per_support;  // force in one support: along * spacing / WREF (lb / kN)
};
SupportForce support_force(int iunit, double spring, double load, double theta, double y,
                           double spacing, double wref);

// The wale of one support carrying the horizontal force hor per station.
struct WaleForce {
  double react;  // HORIZ. REACT.: |hor| * spacing / WREF (lb / kN)
  double eqdl;   // EQ. DL: react / spacing (lb/ft / kN/m)
  double mmax;   // MAX. MOMENT: eqdl*spacing^2/8 simply supported (KWALE 1), /10 continuous
};
WaleForce wale_force(int iunit, int kwale, double hor, double spacing, double wref);

// A restraint row's own reaction at a station: its spring times the
// deflection and its rotational spring times the slope.
struct RestraintForce {
  double force;   // SREST * Y (lb / kN)
  double moment;  // RREST * slope (in*lb / kN*m)
};
RestraintForce restraint_force(double srest, double rrest, double y, double slope);

// Computes the forces of every tie back and strut and of their wales from
// the last deflections, into the support table.
void SUPRES(Store& store);

}  // namespace korven
