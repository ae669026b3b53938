// Soil problems built by hand for the p-y generator tests.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/store.h"
#include "gtest/gtest.h"
#include "solver_fixture_test.h"

namespace korven::testing {

// A wall of ninc increments of h in the given unit system, with the
// excavation line at hf, widths wa and wp, the water tables deep below.
inline std::unique_ptr<Store> soil_wall(int iunit, int ninc, double h, double hf, double wa,
                                        double wp) {
  auto s = std::make_unique<Store>();
  ControlTables& c = s->control;
  c.IUNIT = iunit;
  c.labels = unit_labels(iunit);
  c.NINC = ninc;
  c.DX = h;
  c.KPYGEN = 2;
  SoilTables& t = s->soil;
  t.HF = hf;
  t.WA = wa;
  t.WP = wp;
  t.ZWB = t.ZWE = 1.0e6;
  t.KCYC = 1;
  t.GAMW = iunit == 1 ? 0.035999998450279236 : 9.8100004196167;
  s->run.py_path = testing::scratch_path("pycurves.py");
  return s;
}

// Appends a soil layer with the same values at its top and bottom, except the
// cohesion, which runs from c to cb.
inline void add_layer(Store& s, int type, double top, double bot, double gam, double c, double cb,
                      double phi = 0.0, double e50 = 0.0, double kpy = 0.0) {
  SoilTables& t = s.soil;
  const int i = t.NL++;
  t.LTYPE[i] = type;
  t.LTOP[i] = top;
  t.THICK[i] = bot - top;
  t.GAM[i] = t.GAMB[i] = gam;
  t.C[i] = c;
  t.CB[i] = cb;
  t.PHI[i] = t.PHIB[i] = phi;
  t.E50[i] = t.E50B[i] = e50;
  t.KPY[i] = t.KPYB[i] = kpy;
}

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace korven::testing
