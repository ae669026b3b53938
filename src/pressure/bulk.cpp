// BULK: the lateral pressures on the back of the wall at fine depth steps,
// from the top of the soil to the tip of the wall, written as the
// earth-pressure table file.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/run_end.h"
#include "engine/store.h"
#include "input/not_finite.h"
#include "pressure/pressure.h"
#include "pressure/pressure_work.h"

namespace korven {
namespace {

constexpr double kRowMin = double(1.0e-5f);  // pressures below this become TINY

// A small positive pressure that rises slowly with the row number.
double tiny(int row) { return double(static_cast<float>(row) * 1.0e-12f); }

// Values of a sublayer at its top and their gradients, each times FMOD.
struct SublayerValues {
  double aw0 = 0, awg = 0;    // active with water
  double an0 = 0, ang = 0;    // active without water
  double ac0 = 0;             // active without cohesion (gradient as ang)
  double angd = 0;            // gradient of the last two at a step deeper than HF
  double ww = 0;              // water gradient (wd + wu)
  double pas0 = 0, pasg = 0;  // passive
  double res0 = 0, resg = 0;  // at rest
  double qa = 0;              // net positive share of the uniform surcharge
  double quni = 0;            // share of the uniform surcharge
  double ct = 0;              // cohesion term 2 C SQKA times FMOD
  bool above = false;         // above the excavation line
};

SublayerValues sublayer_values(const Store& store, int i) {
  const PressureTables& p = store.pressure;
  const SoilTables& s = store.soil;
  SublayerValues v;
  const double fm = p.FMOD[i];
  const double ka = p.KA[i];
  const double ct = 2.0 * p.C[i] * p.SQKA[i];
  const bool drained = p.DRAINED[i], below = p.BELOWW[i];
  const double gp = drained && below ? p.GAM[i] - p.GAMW : p.GAM[i];
  // The water of a drained sublayer below the backfill water table always
  // counts, whatever the water switch: left out while the water in front of
  // the wall counts, equal levels on both sides would pull on the wall
  // instead of cancelling.
  const double wd = below && drained ? p.GAMW : 0.0;
  const double wu = below && !drained ? p.GAMW : 0.0;
  const double dw = p.ZTOP[i] - s.ZWB;
  v.above = i + 1 < p.IEXC;
  v.ww = fm * (wd + wu);
  v.ct = fm * ct;
  if (v.above) {
    v.aw0 = fm * (ka * p.SIGV[i] - ct + wd * dw);
    v.awg = fm * (ka * gp + wd);
    v.an0 = fm * (ka * p.SIGV[i] - ct);
    v.ang = fm * (ka * gp - wu);
    v.angd = fm * ka * gp;
    v.ac0 = fm * ka * p.SIGV[i];
  } else {
    // Held constant below the excavation line, from the stress there.
    const double sx = p.SIGV[p.IEXC - 1];
    v.an0 = fm * (ka * sx - ct);
    v.aw0 = v.an0 + (s.ZWB <= s.HF ? fm * wd * (s.HF - s.ZWB) : 0.0);
    v.ac0 = fm * ka * sx;
  }
  v.pas0 = fm * (p.KP[i] * p.SIGV[i] + 2.0 * p.C[i] * p.SQKP[i] + wd * dw);
  v.pasg = fm * (p.KP[i] * gp + wd);
  v.res0 = fm * (p.K0[i] * (p.SIGV[i] + 2.0 * p.C[i]) + wd * dw);
  v.resg = fm * (p.K0[i] * gp + wd);
  v.quni = fm * ka * p.QS[i];
  v.qa = p.QS[i] < kQsMin ? 0.0 : fm * std::max(0.0, ka * p.QS[i] - ct);
  return v;
}

}  // namespace

void ground_not_finite(const Store& store, const char* what, double z, bool with_loads) {
  const SoilTables& s = store.soil;
  std::vector<InputValue> values = ground_values(store.control, s);
  for (int k = 0; with_loads && k < s.NSUR; ++k) {
    const std::vector<InputValue> load = surcharge_load_values(s, k, store.control.IUNIT);
    values.insert(values.end(), load.begin(), load.end());
  }
  not_finite_end(values, std::string(what) + " is not a finite number at depth " +
                             depth_text(z, store.control.IUNIT));
}

namespace {

// A row whose values are not all finite numbers: the listed surcharges when
// their pressure is the cause, else the ground.
[[noreturn]] void row_not_finite(Store& store, int r) {
  const auto& w = store.run.work;
  const double z = w[kDEPTH][static_cast<size_t>(r)];
  if (!std::isfinite(w[kPQS][static_cast<size_t>(r)])) surcharge_not_finite(store, z);
  ground_not_finite(store, "the earth pressure", z);
}

void write_table(Store& store) {
  const PressureTables& p = store.pressure;
  OutFile file;
  if (!file.open(store.run.ep_path, store.run.target(OutputKind::EarthPressure))) {
    input_error("cannot create the earth-pressure table file '" + store.run.ep_path + "'");
  }
  file.print_free({p.NR});
  // Each row in the layout 13(1X,E12.5).
  char line[kEpFileColumns * 13 + 1];
  for (int r = 0; r < p.NR; ++r) {
    char* q = line;
    // One test per row: a value that is not a finite number leaves none in
    // the sum (a sum past the largest double is one too).
    double sum = 0.0;
    for (int col = 0; col < kEpFileColumns; ++col) {
      const double v = store.run.work[static_cast<size_t>(col)][static_cast<size_t>(r)];
      sum += v;
      *q++ = ' ';
      q = put_e12_5(q, v);
    }
    if (!std::isfinite(sum)) row_not_finite(store, r);
    *q++ = '\n';
    file.put(std::string_view(line, static_cast<size_t>(q - line)));
  }
  if (!file.close()) input_error(file.write_failure("earth-pressure table file"));
}

}  // namespace

void BULK(Store& store) {
  const ControlTables& c = store.control;
  const SoilTables& s = store.soil;
  PressureTables& p = store.pressure;
  auto& w = store.run.work;
  const bool si = c.IUNIT != 1;
  const double L = c.NINC * c.DX;
  const int kep = c.KEP;
  auto set = [&](EpColumn col, int row, double v) {
    w[static_cast<size_t>(col)][static_cast<size_t>(row - 1)] = v;
  };

  // Row 1: the top of the profile, with the uniform surcharge only. The
  // working arrays come cleared from EPRESS.
  const double top = p.FMOD[0] * p.KA[0] * p.SIGV[0];
  set(kDEPTH, 1, p.ZTOP[0]);
  set(kPTOT, 1, top);
  set(kPPAS, 1, p.FMOD[0] * p.KP[0] * p.SIGV[0]);
  if (p.SIGV[0] > 0.0) {
    set(kPSURT, 1, top);
    if (kep != 5) {
      set(kPQUNI, 1, top);
      set(kPLOAD, 1, top);
    }
  }
  set(kAUSED, 1, 0.0);

  const int tip = tip_sublayer(store);
  if (p.ZTOP[tip - 1] + p.TH[tip - 1] < L - kTol) {
    store.run.report.print(
        "/,6X,A", {"* THE LAST SOIL LAYER IS EXTENDED TO THE TIP OF THE WALL FOR THE EARTH "
                   "PRESSURE"});
  }
  int j = 1;
  double u2 = 0.0, prev_tot = 0.0, prev_a = 0.0;
  p.FTOT = p.FACT = 0.0;
  p.JX = 0;
  const double per_step = si ? 20.0 : 1.0;
  for (int i = 0; i < tip; ++i) {
    const SublayerValues v = sublayer_values(store, i);
    const double zt = p.ZTOP[i];
    const double thick = i + 1 == tip ? L - zt : p.TH[i];
    const int n = step_count(si, thick);
    const double fm = p.FMOD[i];
    const double ka = p.KA[i];
    for (int k = 1; k <= n; ++k) {
      const double dz = (k * thick) / n;
      const double z = zt + dz;
      ++j;
      const bool at_hf = std::fabs(z - s.HF) <= kTol;
      const bool deeper = z > s.HF && !at_hf;
      double aw = v.aw0, an = v.an0, ac = v.ac0;
      const double water = v.ww > 0.0 ? v.ww * (z - s.ZWB) : 0.0;
      double pas = v.pas0 + v.pasg * dz, res = v.res0 + v.resg * dz;
      if (v.above) {
        const double g = deeper ? v.angd : v.ang;
        aw += v.awg * dz;
        an += g * dz;
        ac += g * dz;
      }
      const double ue = z > s.ZWE ? p.GAMW * (z - s.ZWE) : 0.0;
      if (z > s.ZWE) {
        if (!at_hf) u2 = z < s.HF ? p.GAMW * (z - s.ZWE) : p.GAMW * (s.HF - s.ZWE);
      } else if (z < s.HF && !at_hf) {
        u2 = 0.0;
      }
      const double pqs = SURPRS(store, z);
      const double u2p = p.BELOWW[i] ? fm * std::max(u2, 0.0) : 0.0;
      double ptot = aw + (kep == 3 ? 0.0 : pqs) - u2p;
      if (ptot < kRowMin) ptot = tiny(j);
      double psoil = aw - u2p;
      if (psoil < kRowMin) psoil = tiny(j);
      psoil -= v.qa;
      // The tension of the soil is taken out of the water, never below zero.
      const double W = water - fm * ue;
      double aused = an, wf = W;
      if (an < kRowMin) {
        aused = tiny(j);
        if (W > kRowMin) {
          const double w2 = W + an;
          wf = w2 >= kRowMin ? w2 : tiny(j);
        }
      }
      const double pgross = ac - fm * ka * p.QS[i];
      const double pquni = v.quni;
      double pcoh = 0.0 - v.ct;  // +0 without cohesion
      if (-v.ct + (pgross + W + pquni) < kCohTol) pcoh = -(pgross + W + pquni);
      set(kDEPTH, j, z);
      set(kPTOT, j, ptot);
      set(kPSOIL, j, psoil);
      set(kPSURT, j, pqs + v.qa);
      set(kPPAS, j, pas + pqs);
      set(kPREST, j, res + pqs);
      set(kPGROSS, j, pgross);
      set(kPWNET, j, W);
      set(kPQUNI, j, pquni);
      set(kPQS, j, pqs);
      set(kPAPP, j, 0.0);
      set(kPLOAD, j, aused + wf + pqs);
      set(kPCOH, j, pcoh);
      set(kAUSED, j, aused);
      if (v.above) {
        p.FTOT += (prev_tot + ptot) / 2.0 / per_step;
        p.FACT += (prev_a + aused) / 2.0 / per_step;
        p.JX = j;
      }
      prev_tot = ptot;
      prev_a = aused;
    }
  }
  p.NR = j;
  if (kep == 3 || kep == 5 || kep == 6) APPARENT(store);
  write_table(store);
}

}  // namespace korven
