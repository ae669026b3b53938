#include "solver/supports.h"

#include <cmath>

#include "engine/store.h"

namespace korven {

void support_spring(const Store& store, Support& sup) {
  const double wref = store.control.WREF;
  sup.THETA = sup.ANGLE * kPiSingle / 180.0;
  const double cs = std::cos(sup.THETA);
  if (store.control.IUNIT == 1) {
    // DEPTH, ULEN and SPACING in feet; the station values in inches.
    sup.SSUP = sup.AREA * sup.EMOD * cs / (12.0 * sup.ULEN * (12.0 * sup.SPACING / wref));
    sup.QSUP = -sup.PRESTRESS * (wref / (12.0 * sup.SPACING)) * cs;
  } else {
    sup.SSUP = sup.AREA * sup.EMOD * cs / ((sup.SPACING / wref) * sup.ULEN);
    sup.QSUP = -sup.PRESTRESS * (wref / sup.SPACING) * cs;
  }
}

void support_results(Store& store) {
  const ControlTables& c = store.control;
  const bool english = c.IUNIT == 1;
  // Station values refer to the width WREF; one support serves its spacing.
  for (int k = 0; k < store.rows.NSUP; ++k) {
    Support& s = store.rows.sup[k];
    s.HFORCE = s.QSUP - s.SSUP * store.stations.Y[s.STA];
    s.FSTA = s.HFORCE / std::cos(s.THETA);
    s.FSUP = english ? 12.0 * s.SPACING * s.FSTA / c.WREF : s.FSTA * s.SPACING / c.WREF;
    const double h = std::fabs(s.HFORCE);
    s.WREACT = english ? 12.0 * s.SPACING * h / c.WREF : h * s.SPACING / c.WREF;
    s.WEQDL = s.WREACT / s.SPACING;
    s.WMOM = s.WEQDL * s.SPACING * s.SPACING / (c.KWALE == 1 ? 8.0 : 10.0);
  }
}

}  // namespace korven
