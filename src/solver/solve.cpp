#include "solver/solve.h"

#include "engine/store.h"

namespace korven {

void build_py_curves(Store&) {}
void solve_wall(Store&) {}

}  // namespace korven
