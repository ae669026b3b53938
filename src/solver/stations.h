// The station model: clearing, DISTRIB and EISTA.
#pragma once

namespace korven {
struct Store;

// Clears the per-station arrays at the start of a problem.
void clear_stations(Store& store);

}  // namespace korven
