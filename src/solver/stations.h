// The station model: clearing, DISTRIB and EISTA.
#pragma once

namespace korven {
struct Store;

// Clears the per-station arrays at the start of a problem.
void clear_stations(Store& store);

// Writes EI for stations 0..NINC from the wall sections and cross sections,
// using the deflections in Y; after_solve applies the width adjustment.
void EISTA(Store& store, bool after_solve);

// The hinge model: zero rigidity at the tie-back stations below the top one
// when KHINGE is 1. Called after every EISTA that follows a solve.
void apply_hinges(Store& store);

}  // namespace korven
