#include "solver/supports.h"

#include <cmath>

#include "engine/constants.h"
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
  if (sup.PRESTRESS == 0.0) sup.QSUP = 0.0;  // a strut: no load, and no negative zero
}

}  // namespace korven
