// Earth-pressure problems built by hand: a wall, its soil layers and the
// generator run on them, with the table as the run driver reads it back.
#pragma once

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/store.h"
#include "gtest/gtest.h"
#include "pressure/pressure.h"
#include "run_case.h"

namespace korven::testing {

// A scratch file in the running test's own folder, removed when the test ends.
inline std::string ep_scratch(const std::string& name) { return scratch_dir() + "/" + name; }

// A wall of ninc increments of h with the excavation line at hf, widths
// wa = wp, the water tables far below the tip, FMOD 1 and KEP = kep.
inline std::unique_ptr<Store> ep_wall(int iunit, int ninc, double h, double hf, double width,
                                      int kep = 2) {
  auto s = std::make_unique<Store>();
  ControlTables& c = s->control;
  c.IUNIT = iunit;
  c.labels = unit_labels(iunit);
  c.KEP = kep;
  c.NINC = ninc;
  c.DX = h;
  c.ZWIDTH = 1.0e6;
  SoilTables& t = s->soil;
  t.HF = hf;
  t.WA = t.WP = t.WCUR = width;
  t.ZWB = t.ZWE = 1.0e6;
  t.FMOD = 1.0;
  t.GAMW = iunit == 1 ? 0.035999998450279236 : 9.8100004196167;
  s->run.ep_path = ep_scratch("eptable.out");
  return s;
}

// Appends a soil layer with its top values (the generator uses only those).
inline void ep_layer(Store& s, int type, double top, double bot, double gam, double c, double phi,
                     double kopt = 0.0) {
  SoilTables& t = s.soil;
  const int i = t.NL++;
  t.LTYPE[i] = type;
  t.LTOP[i] = top;
  t.THICK[i] = bot - top;
  t.GAM[i] = t.GAMB[i] = gam;
  t.C[i] = t.CB[i] = c;
  t.PHI[i] = t.PHIB[i] = phi;
  t.KOPT[i] = t.KOPTB[i] = kopt;
}

// Appends a listed surcharge load.
inline void ep_surload(Store& s, int type, double load, double x, double width, double y,
                       double factor = 1.0) {
  SoilTables& t = s.soil;
  const int i = t.NSUR++;
  t.KSUR[i] = type;
  t.SLOAD[i] = load;
  t.SX[i] = x;
  t.SWIDTH[i] = width;
  t.SY[i] = y;
  t.SFACT[i] = factor;
}

// Runs EPRESS alone, or EPRESS and the run-driver side, and reports how the
// step ended.
inline StepRun run_epress(Store& s) { return run_step(s, "", EPRESS); }
inline StepRun run_generated(Store& s) {
  return run_step(s, "", [](Store& st) {
    EPRESS(st);
    load_generated_pressure(st);
  });
}

// Column col of row r (1-based) of the depth-step table in the working arrays.
inline double ep_cell(const Store& s, EpColumn col, int r) {
  return s.run.work[static_cast<size_t>(col)][static_cast<size_t>(r - 1)];
}

}  // namespace korven::testing
