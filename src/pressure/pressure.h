// The earth-pressure generator: lateral pressure of the retained soil, its
// water and its surcharges, from the soil records to the station loads.
#pragma once

namespace korven {
struct Store;

// Generates the earth pressure of a problem with KEP >= 2: sublayer profile,
// information and coefficient blocks, layer resultants and the
// earth-pressure table file.
void EPRESS(Store& store);

// Lateral pressure of the listed surcharge loads at depth d below the top
// (psi / kPa); also left in PressureTables::QSUR.
double SURPRS(Store& store, double d);
// Ends the run when the listed surcharge pressure at depth d is not a finite
// number, naming the load and its field behind it.
[[noreturn]] void surcharge_not_finite(Store& store, double d);

// Run-driver side of KEP >= 2: option title, read-back of the table file,
// width, printed rows, plot-data block and station loads (or, for KEP 4,
// the soil springs above ZWIDTH).
void load_generated_pressure(Store& store);

// KEP = 1 with listed surcharges: adds the surcharge pressure at each
// specified point, times the current wall width, to the point's load per
// station (EPLOAD); the share per length is kept in the PQS working column.
void load_specified_surcharges(Store& store);

// Apparent-pressure diagram of KEP 3, 5 and 6: rewrites the rows 2..JX of
// the depth-step table held by BULK, before BULK writes them.
void APPARENT(Store& store);

// Soil-movement springs of KEP 4. spring_count is N = NINT(ZWIDTH/h);
// SPRING builds the spring of station j (1..N) from the table as read back
// and scaled by the width; finish_springs sets NUPY and RWAP after the
// station loop.
int spring_count(const Store& store);
void SPRING(Store& store, int j);
void finish_springs(Store& store);

}  // namespace korven
