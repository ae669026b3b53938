// The p-y generator: soil-resistance curves from the soil layers, written to
// the p-y curve file for the solver to read back.
#pragma once

namespace korven {
struct Store;

// Builds the backfill and excavation side profiles from the soil layers;
// run right after the soil records are read.
void build_side_profiles(Store& store);

// Generates the p-y curves of the problem: soil echo, curve blocks and the
// p-y curve file (the user curves of the table first). Needs WP > 0.
void PYGEN(Store& store);

}  // namespace korven
