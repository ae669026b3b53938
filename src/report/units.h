// Unit label fields that every report block prints its units with.
#pragma once

#include <string>

namespace korven {

// The label set of one unit system, each field at its fixed width.
struct UnitLabels {
  std::string ULEN3;   // length, 3 columns: " IN" / "  M"
  std::string UFOR4;   // force, 4 columns: " LBS" / "  KN"
  std::string ULEN2;   // length, 2 columns: "IN" / " M"
  std::string UFOR3;   // force, 3 columns: "LBS" / " KN"
  std::string UDIM2;   // cross-section dimension, 2 columns: "IN" / "MM"
  std::string UFORS3;  // force, 3 columns: "LBS" / " KN"
  std::string UDEP;    // depth, 8 columns: " FT     " / "  M     "
  std::string UDEPL;   // depth, 8 columns: "FT      " / " M      "
  std::string USLASH;  // "/"
  std::string UDASH;   // "-"
  std::string UPOW;    // "**"
  std::string UTWO;    // "2"
  std::string UTHREE;  // "3  "
  std::string UFOUR;   // "4"
  std::string URAD;    // "RAD"
};

// The English set for iunit 1, the SI set for 2 (and for anything else,
// which the CONTROL reader rejects before labels are needed).
UnitLabels unit_labels(int iunit);

}  // namespace korven
