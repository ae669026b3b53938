// The run driver: NAMES.dat, the logical files, the problem loop and the
// end of run.
#pragma once

namespace korven {
struct Store;

// Runs every problem of the input data file named by NAMES.dat in the
// current folder. Records how the run ended in store.run.status.
void run_driver(Store& store);

// Runs every problem of the input data file store.run.input_path into the
// files named by store.run's other paths (report, plot data, monitoring,
// p-y curve and earth-pressure table files), as run_driver does once it has
// read NAMES.dat. Touches no file but those and no state but the store's.
void run_files(Store& store);

}  // namespace korven
