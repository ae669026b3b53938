// FORCES: resultants of the active earth pressure and of the backfill water
// of every sublayer above the excavation line, for the report.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/store.h"
#include "pressure/pressure.h"
#include "pressure/pressure_work.h"

namespace korven {
namespace {

// The working surcharge integrated over sublayer a in ten steps (right-end
// rule), without KA and FMOD.
double surcharge_force(const Store& store, int a) {
  const PressureTables& p = store.pressure;
  const double H = store.soil.HF;
  // Relative depths z/H need a free height; below it there is nothing to scale.
  if (H < kHfMin) return 0.0;
  const double dz = p.TH[a] / 10.0;
  double sum = 0.0;
  for (int k = 1; k <= 10; ++k) {
    const double n = (p.ZTOP[a] + k * dz) / H;
    sum += dz * working_surcharge(p, H, n);
  }
  return sum;
}

void earth_heading(Store& store) {
  const UnitLabels& u = store.control.labels;
  OutFile& f = store.run.report;
  const std::string stars = "      " + std::string(50, '*');
  f.print("/,/,A", {stars});
  f.print("6X,A", {"*      ACTIVE EARTH PRESSURE OF EACH LAYER       *"});
  f.print("A", {stars});
  f.print("");
  f.print("6X,A,A", {" LAYER     PA1     Z1        PA2     Z2        PA3     Z3", "        PA4"});
  f.print("6X,'  NO',3(4X,A4,A1,A2,1X,3X,A3),4X,A4,A1,A2",
          {u.UFOR4, u.USLASH, u.ULEN2, u.UDEPL, u.UFOR4, u.USLASH, u.ULEN2, u.UDEPL, u.UFOR4,
           u.USLASH, u.ULEN2, u.UDEPL, u.UFOR4, u.USLASH, u.ULEN2});
}

void water_heading(Store& store) {
  const UnitLabels& u = store.control.labels;
  OutFile& f = store.run.report;
  const std::string stars = "      " + std::string(50, '*');
  f.print("/,/,A", {stars});
  f.print("6X,A", {"*      ACTIVE WATER PRESSURE OF EACH LAYER       *"});
  f.print("A", {stars});
  f.print("");
  f.print("6X,A", {" LAYER    PW1     Z1       PW2      Z2                "});
  f.print("6X,'  NO',4X,A4,A1,A2,1X,1X,A3,5X,A4,A1,A2,1X,2X,A3",
          {u.UFOR4, u.USLASH, u.ULEN2, u.UDEPL, u.UFOR4, u.USLASH, u.ULEN2, u.UDEPL});
  f.print("");
}

}  // namespace

void FORCES(Store& store) {
  SoilTables& s = store.soil;
  PressureTables& p = store.pressure;
  OutFile& f = store.run.report;
  earth_heading(store);
  const int above = p.IEXC - 1;  // sublayers above the excavation line
  for (int a = 0; a < above; ++a) {
    const double th = p.TH[a];
    const double sa = p.KA[a] * p.SIGV[a];
    double pa1 = th * sa * p.FMOD[a] + surcharge_force(store, a);
    const double g = p.BELOWW[a] && p.DRAINED[a] ? p.GAM[a] - p.GAMW : p.GAM[a];
    double pa2 = 0.5 * p.KA[a] * p.FMOD[a] * th * th * g;
    const double ct = 2.0 * p.C[a] * p.SQKA[a];
    double pa3 = 0.0 - th * ct * p.FMOD[a];  // +0 without cohesion
    p.Z1[a] = p.ZTOP[a] + th / 2.0;
    p.Z2[a] = p.ZTOP[a] + 2.0 * th / 3.0;
    if (pa1 + pa3 < 0.0) {
      // The top is in tension: only the compressed part below it counts.
      pa1 = pa2 = pa3 = 0.0;
      const double pb = p.KA[a] * p.SIGV[a + 1] - ct;
      // ct - sa + pb is KA times the stress gained over the sublayer: zero
      // for a weightless sublayer or a KA of 0, when nothing is compressed.
      const double den = ct - sa + pb;
      if (den > 1.0e-9 * (std::fabs(sa) + std::fabs(pb) + ct)) {
        p.HC[a] = th * pb / den;
        p.PA4[a] = pb > 0.0 ? p.FMOD[a] * 0.5 * p.HC[a] * pb : 0.0;
        p.Z3[a] = p.ZTOP[a + 1] - p.HC[a] / 3.0;
      } else {
        p.HC[a] = 0.0;
        p.PA4[a] = 0.0;
      }
    }
    p.PA1[a] = pa1;
    p.PA2[a] = pa2;
    p.PA3[a] = pa3;
    if (!std::isfinite(pa1 + pa2 + pa3 + p.PA4[a] + p.Z3[a])) {
      ground_not_finite(store, "the active earth force of a sublayer", p.ZTOP[a], true);
    }
    f.print("6X,I4,3(1X,F10.2,1X,F6.2),1X,F10.2",
            {a + 1, p.PA1[a], shown_depth(store, p.Z1[a]), p.PA2[a], shown_depth(store, p.Z2[a]),
             p.PA3[a], shown_depth(store, p.Z3[a]), p.PA4[a]});
  }

  if (p.IWT < p.IEXC) {
    water_heading(store);
    for (int i = std::max(p.IWT, 1) - 1; i < above; ++i) {
      s.KWATER = 1;
      if (!p.DRAINED[i]) {
        p.PW1[i] = p.PW2[i] = 0.0;
        continue;
      }
      // In the water when its top is at or below the water table (BELOWW);
      // a top a rounding above it counts as at it.
      if (!p.BELOWW[i]) continue;
      const double th = p.TH[i];
      p.PW1[i] = -std::max(p.ZTOP[i] - s.ZWB, 0.0) * p.GAMW * th * p.FMOD[i];
      p.PW2[i] = -p.FMOD[i] * 0.5 * p.GAMW * th * th;
      if (!std::isfinite(p.PW1[i] + p.PW2[i])) {
        ground_not_finite(store, "the water force of a sublayer", p.ZTOP[i]);
      }
      f.print("6X,I2,2(1X,F10.2,1X,F6.2)", {i + 1, -p.PW1[i], shown_depth(store, p.Z1[i]),
                                            -p.PW2[i], shown_depth(store, p.Z2[i])});
    }
  }
  for (int i = std::max(above, 0); i < p.NZ; ++i) p.PW1[i] = p.PW2[i] = 0.0;

  double F = 0.0;
  for (int a = 0; a < above; ++a) {
    F += p.PA1[a] + p.PA2[a] + p.PA3[a] + p.PA4[a] - p.PW1[a] - p.PW2[a];
  }
  if (!std::isfinite(F) && above > 0) {
    ground_not_finite(store, "the net active force", p.ZTOP[above], true);
  }
  if (F < kTol) {
    console(store, ConsoleText::Note, "\n\n     Net active pressure is negative.\n\n");
    f.print("/,/,5X,A", {"Net active pressure is negative."});
    f.print("");
  }
}

}  // namespace korven
