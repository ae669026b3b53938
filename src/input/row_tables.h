// Load rows, restraint rows, tie backs, struts and wales, and the
// concentrated-moment table.
#pragma once

namespace korven {

struct RowTables {
  int NROW = 0;  // number of LOADROW records of the current problem
};

}  // namespace korven
