// The run driver: NAMES.dat, the logical files, the problem loop and the
// end of run.
#pragma once

namespace korven {
struct Store;

// Runs every problem of the input data file named by NAMES.dat in the
// current folder. Records how the run ended in store.run.status.
void run_driver(Store& store);

}  // namespace korven
