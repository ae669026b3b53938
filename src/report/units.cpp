/*
 * Picks the fixed-width unit labels for report blocks: the English set when iunit is 1, and the SI
 * set for any other value.
 */
#include "report/units.h"

namespace korven {

UnitLabels unit_labels(int iunit) {
  if (iunit == 1) {
    return UnitLabels{" IN", " LBS", "IN", "LBS", "IN",  "LBS", " FT     ", "FT      ",
                      "/",   "-",    "**", "2",   "3  ", "4",   "RAD"};
  }
  return UnitLabels{"  M", "  KN", " M", " KN", "MM",  " KN", "  M     ", " M      ",
                    "/",   "-",    "**", "2",   "3  ", "4",   "RAD"};
}

}  // namespace korven
