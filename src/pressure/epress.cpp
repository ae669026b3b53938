// EPRESS: the sublayer profile, the overburden and the earth-pressure
// coefficients, then the information blocks, the layer resultants and the
// depth-step table in their order.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/run_end.h"
#include "engine/store.h"
#include "input/fields.h"
#include "pressure/pressure.h"
#include "pressure/pressure_work.h"

namespace korven {
namespace {

constexpr size_t kHF = 0;  // position of HF in SOILWALL, for messages

const std::string kStars = std::string(50, '*');

// Input the profile cannot be built from ends the run before anything of
// the generator is printed: a split depth above the soil would give a
// sublayer of negative thickness, and listed surcharges divide by HF.
void check_profile_input(const Store& store) {
  const SoilTables& s = store.soil;
  if (s.NL < 1) return;
  const double top = s.LTOP[0];
  if (s.HF < top - kTol || s.ZWB < top - kTol) {
    input_error(
        "record SOILWALL: the free height HF and the backfill water table ZWB must not lie above "
        "the top of the first soil layer (LTOP of LAYER 1) when the earth pressure is generated");
  }
}

// Soil type of p-y layer n (1-based): the n-th soil layer counted from the
// first that reaches below the excavation line, down to the layer cut two
// increments below the tip; 0 when there is no such layer.
int py_layer_type(const Store& store, int n) {
  const SoilTables& s = store.soil;
  const ControlTables& c = store.control;
  const double J = c.NINC * c.DX + 2.0 * c.DX - s.HF;
  double xb = s.NL > 0 ? s.LTOP[0] : 0.0;
  double w = 0.0;
  int count = 0;
  for (int i = 0; i < s.NL; ++i) {
    xb += s.THICK[i];
    double thick = s.THICK[i];
    if (count == 0) {
      if (xb <= s.HF) continue;
      thick = xb - s.HF;
    }
    ++count;
    w += thick;
    if (count == n) return s.LTYPE[i];
    if (J < w + double(1.0e-8f)) break;
  }
  return 0;
}

void backfill_slope_warning(Store& store) {
  for (OutFile* f : {&store.run.monitor, &store.run.report}) {
    f->print("/,/,A", {"**** WARNING ******"});
    f->print(
        "A",
        {"THE BACKFILL SLOPE ANGLE SHOULD BE LESS THAN THE 'INTERNAL FRICTION ANGLE OF SAND."});
  }
}

}  // namespace

int tip_sublayer(const Store& store) {
  const PressureTables& p = store.pressure;
  const double L = store.control.NINC * store.control.DX;
  for (int i = 1; i < p.NZ; ++i) {
    if (p.ZTOP[i] > L - kTol) return i;
  }
  return p.NZ;
}

void PROFIL(Store& store) {
  const SoilTables& s = store.soil;
  PressureTables& p = store.pressure;
  // Split depths: the excavation line and the backfill water table.
  double split[2] = {std::min(s.HF, s.ZWB), std::max(s.HF, s.ZWB)};
  int nsplit = std::fabs(s.HF - s.ZWB) < kTol ? 1 : 2;
  int next = 0;
  p.ZTOP[0] = s.NL > 0 ? s.LTOP[0] : 0.0;
  if (nsplit > 0 && std::fabs(split[0] - p.ZTOP[0]) < kTol) next = 1;
  int k = 0;  // current sublayer, 0-based
  const int last = static_cast<int>(p.TH.size());
  for (int l = 0; l < s.NL && k < last; ++l) {
    auto copy = [&](int to) {
      p.C[to] = s.C[l];
      p.PHI[to] = s.PHI[l];
      p.GAM[to] = s.GAM[l];
      p.KOPT[to] = s.LTYPE[l] == 6 || s.LTYPE[l] == 7 ? 0.0 : s.KOPT[l];
      p.DRAINED[to] = s.LTYPE[l] >= 4 || p.KOPT[to] > kKoptMin;
      p.FMOD[to] = s.FMOD;
    };
    copy(k);
    if (!(s.THICK[l] > 0.0)) break;
    const double zb = p.ZTOP[k] + s.THICK[l];
    bool ended = false;
    while (next < nsplit && k < last) {
      const double d = split[next];
      if (std::fabs(zb - d) < kTol) {
        split[next++] = zb;
      } else if (zb <= d) {
        break;
      } else {
        p.TH[k] = d - p.ZTOP[k];
        ++k;
        if (k >= last) {
          ended = true;
          break;
        }
        copy(k);
        p.ZTOP[k] = d;
        ++next;
      }
    }
    if (ended) break;
    p.TH[k] = zb - p.ZTOP[k];
    p.ZTOP[k + 1] = zb;
    ++k;
  }
  p.NZ = k;
  p.OVERFLOW = p.NZ > kMaxSublayers;
}

void START(Store& store) {
  const SoilTables& s = store.soil;
  const ControlTables& c = store.control;
  const UnitLabels& u = c.labels;
  PressureTables& p = store.pressure;
  OutFile& f = store.run.report;
  const int nz = p.NZ;
  for (int i = 0; i < nz; ++i) {
    p.BELOWW[i] = std::fabs(p.ZTOP[i] - s.ZWB) < kTol || p.ZTOP[i] > s.ZWB;
  }
  // The equivalent pressure of a sloping backfill acts as a surcharge from
  // the excavation line down, when there is a free height.
  const bool at_excavation = p.QEQ > 0.0 && s.HF > 0.0;
  p.SIGV[0] = s.QUNI + (p.QEQ > 0.0 && !at_excavation ? p.QEQ : 0.0);
  for (int i = 0; i < nz; ++i) p.QS[i] = p.SIGV[0];
  for (int i = 0; i + 1 < nz; ++i) p.SIGV[i + 1] = p.SIGV[i] + p.GAM[i] * p.TH[i];
  if (at_excavation && p.IEXC >= 1) {
    for (int j = p.IEXC - 1; j < nz; ++j) {
      p.SIGV[j] += p.QEQ;
      p.QS[j] += p.QEQ;
    }
  }

  const std::string stars = "      " + kStars;
  f.print("/,/,A", {stars});
  f.print("A", {"      *            EFFECTIVE OVERBURDEN STRESS         *"});
  f.print("A", {stars});
  f.print("");
  f.print("6X,A", {"          DEPTH                     STRESS       "});
  f.print("16X,A3,22X,A4,A1,A2,A2,A1", {u.UDEPL, u.UFOR4, u.USLASH, u.ULEN2, u.UPOW, u.UTWO});
  for (int i = 0; i < nz; ++i) {
    if (p.BELOWW[i]) p.SIGV[i] -= (p.ZTOP[i] - s.ZWB) * p.GAMW;
    if (!std::isfinite(p.SIGV[i])) {
      ground_not_finite(store, "the effective overburden stress", p.ZTOP[i]);
    }
    f.print("12X,1P,E10.3,17X,1P,E10.3", {shown_depth(store, p.ZTOP[i]), p.SIGV[i]});
  }
  if (nz > 0) p.ZTOP[nz] = p.ZTOP[nz - 1] + p.TH[nz - 1];

  f.print("/,/,A", {stars});
  f.print("A", {"      * ACTIVE AND PASSIVE EARTH PRESSURE COEFFICIENT  *"});
  f.print("A", {stars});
  f.print("");
  f.print("6X,A,A", {"  LAYER         ACTIVE EARTH     PASSIVE EARTH(*)", "  OPTIONAL EARTH(**)"});
  f.print("6X,A,A", {"   NO.          COEFFICIENT       COEFFICIENT    ", "   COEFFICIENT  "});
  const double beta = s.BETA / kDegree;
  const double cb = std::cos(beta);
  for (int i = 0; i < nz; ++i) {
    const double phi = p.PHI[i] / kDegree;
    const double t = std::tan((45.0 - p.PHI[i] / 2.0) / kDegree);
    if (!(std::fabs(s.BETA) > 0.0)) {
      p.KA[i] = t * t;
      p.SQKA[i] = t;
    } else if (p.PHI[i] <= std::fabs(s.BETA)) {
      p.KA[i] = t * t;
      p.SQKA[i] = t;
      if (py_layer_type(store, i + 1) == 4 && p.ZTOP[i] < s.HF) backfill_slope_warning(store);
    } else {
      const double cp = std::cos(phi);
      const double r = std::sqrt(cb * cb - cp * cp);
      p.KA[i] = cb * (cb - r) / (cb + r);
      p.SQKA[i] = std::sqrt(p.KA[i]);
    }
    p.SQKP[i] = std::tan((45.0 + p.PHI[i] / 2.0) / kDegree);
    p.KP[i] = p.SQKP[i] * p.SQKP[i];
    p.K0[i] = 1.0 - std::sin(phi);
    f.print("10X,I2,9X,1P,E10.3,8X,1P,E10.3,8X,1P,E10.3", {i + 1, p.KA[i], p.KP[i], p.KOPT[i]});
    if (p.KOPT[i] > kKoptMin) {
      p.KA[i] = p.KOPT[i];
      p.SQKA[i] = 0.0;
    } else if (c.KEP == 5) {
      p.KA[i] = p.KOPT[i];
    }
  }
  f.print("");
  f.print("6X,A", {"NOTES:"});
  f.print("6X,A,A", {"(*)  PASSIVE EARTH COEFFICIENT IS PRINTED ONLY FOR ", "REFERENCE, "});
  f.print("6X,A", {"     IT IS NOT USED FOR ANALYSIS"});
  f.print("6X,A,A", {"(**) OPTIONAL EARTH COEFFICIENT IS USED TO ESTIMATE", " ACTIVE PRESSURE "});
  f.print("6X,A", {"     IF IT IS DIFFERENT THAN ZERO"});
}

void EPRESS(Store& store) {
  const ControlTables& c = store.control;
  SoilTables& s = store.soil;
  PressureTables& p = store.pressure;
  check_profile_input(store);
  if (s.NSUR > 0 && s.HF < kHfMin) {
    input_error("record SOILWALL, " + describe_field("SOILWALL", kHF) +
                ": listed surcharge loads (SURLOAD) need a free height of at least 1.0E-6");
  }
  p.IEXC = 0;
  p.IWT = 0;
  p.GAMW = c.IUNIT == 1 ? kGamWaterEn : kGamWaterSi;
  p.XS = s.XSUR;
  p.PS = s.PSUR;
  p.QL = s.QLSUR;
  p.QSTR = s.QSSUR;
  p.BS = s.BSUR;

  PROFIL(store);
  for (int i = 0; i < p.NZ; ++i) {
    if (std::fabs(p.ZTOP[i] - s.HF) <= kTol) p.IEXC = i + 1;
    if (std::fabs(p.ZTOP[i] - s.ZWB) <= kTol) p.IWT = i + 1;
  }
  OUTPT(store);

  // The depth-step table holds the rows from the top of the soil down to
  // the tip of the wall (steps below the tip are never written), and at
  // least 2000. Counted in doubles first: a wall of absurd length in steps
  // of an inch would exhaust the storage.
  const int tip = tip_sublayer(store);
  const double L = c.NINC * c.DX;
  const double per = c.IUNIT != 1 ? 20.0 : 1.0;
  double rows = 1.0 + std::max(std::round(per * (L - p.ZTOP[tip - 1])), 0.0);
  for (int i = 1; i < tip; ++i) rows += std::max(std::round(per * p.TH[i - 1]), 0.0);
  if (!(rows <= kMaxEpRows)) error_stop(kTooMuchData);
  p.NCAP = std::max(static_cast<int>(rows) + 10, 2000);
  store.run.work.assign(kEpWorkColumns, std::vector<double>(static_cast<size_t>(p.NCAP), 0.0));

  for (int i = 0; i < p.NZ; ++i) {
    p.PA1[i] = p.PA2[i] = p.PA3[i] = p.PA4[i] = 0.0;
    p.Z1[i] = p.Z2[i] = -1000.0;
    p.Z3[i] = -kTol;
    p.HC[i] = 0.0;
    p.PW1[i] = p.PW2[i] = 0.0;
  }
  START(store);
  FORCES(store);
  BULK(store);
}

}  // namespace korven
