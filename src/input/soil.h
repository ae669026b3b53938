// Specified earth pressure, ground description and soil layers.
#pragma once

namespace korven {
struct Store;

// Step 9 of a problem: earth-pressure records and the loads they put on the stations.
void read_earth_pressure(Store& store);

}  // namespace korven
