#include "solver/solve.h"

#include "engine/run_end.h"
#include "engine/store.h"
#include "pycurves/pycurves.h"
#include "report/results.h"
#include "solver/bcsolve.h"
#include "solver/iterate.h"
#include "solver/pytable.h"

namespace korven {

void build_py_curves(Store& store) {
  const ControlTables& c = store.control;
  if (c.KPYGEN == 2) {
    // Under soil movement the first NUPY curves are the springs the
    // earth-pressure step built; the input holds no user curves.
    if (c.NUPY > 0 && c.KEP != 4) read_user_py_curves(store, true);
    PYGEN(store);
    read_back_py_curves(store);
  } else if (c.KPYGEN == 0 && c.NUPY == 0) {
    store.run.plot.print_free({c.IUNIT, 0});
  } else if (c.KPYGEN < 2 && c.NUPY > 0) {
    read_user_py_curves(store);
  }
  // Any other combination keeps the curves of the previous problem.
}

void solve_wall(Store& store) {
  ITERATE(store);
  BCDERIV(store);
  write_results(store);
}

}  // namespace korven
