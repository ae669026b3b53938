// APPARENT: the apparent-pressure diagrams of anchored walls. The rows of
// the depth-step table above the excavation line take a trapezoid whose
// plateau comes from the generated active force (FHWA, KEP 3), from the
// active pressure at the excavation line (uniform clay, KEP 5) or from the
// mean strength of the retained soil (Terzaghi and Peck, KEP 6).
#include "pressure/apparent.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/store.h"
#include "pressure/pressure.h"

namespace korven {
namespace {

// Stated constants, held in single precision.
constexpr double kTol = 9.999999747378752e-6;           // depth tolerance of the profile, 1.0E-5
constexpr double kFhwaOne = 3.8999998569488525;         // 3.9: one support level
constexpr double kFhwaMany = 1.2999999523162842;        // 1.3: two or more levels
constexpr double kFrictional = 1.000000013351432e-10;   // PHI above this: frictional
constexpr double kQuarterPi = 0.7853978872299194;       // pi/4
constexpr double kTerzaghiSand = 0.6499999761581421;    // 0.65
constexpr double kTerzaghiStiff = 0.30000001192092896;  // 0.3
constexpr double kDegree = 57.295799255371094;          // degrees per radian, 57.2958

// Mean values of the retained soil above the excavation line.
struct SoilMeans {
  double gm = 0.0;   // mean unit weight (lb/in3 / kN/m3)
  double fs = 0.0;   // share of frictional soil by thickness (-)
  double tm = 0.0;   // mean shear strength (psi / kPa)
  double phm = 0.0;  // mean friction angle (rad)
};

SoilMeans soil_means(const PressureTables& t, double H) {
  SoilMeans m;
  double sigma = 0.0;  // vertical stress at the bottom of the sublayer, without surcharge
  for (int i = 0; i + 1 < t.IEXC; ++i) {
    const double th = t.TH[i];
    sigma += t.GAM[i] * th;
    m.gm += t.GAM[i] * th;
    if (t.PHI[i] > kFrictional) {
      const double phi = t.PHI[i] / kDegree;
      m.fs += th;
      m.tm += th * sigma * std::tan(phi);
      m.phm += th * phi;
    } else {
      m.tm += th * t.C[i];
      // A weightless sublayer makes the angle of its cohesion a right angle
      // (none without cohesion) rather than a division by zero.
      const double angle =
          sigma > 0.0 ? std::atan(t.C[i] / sigma) : (t.C[i] > 0.0 ? 2.0 * kQuarterPi : 0.0);
      m.phm += th * angle;
    }
  }
  m.gm /= H;
  m.fs /= H;
  m.tm /= H;
  m.phm /= H;
  return m;
}

// Effective vertical stress at the excavation line times the active
// coefficient of the sublayer there (KA is KOPT under this option).
double active_at_excavation(const PressureTables& t, double H) {
  for (int i = 0; i < t.NZ; ++i) {
    const double z = t.ZTOP[i];
    if (std::fabs(z - H) <= kTol || (z > H && i == 0)) return t.FMOD[i] * t.KA[i] * t.SIGV[i];
    if (z > H) {
      const double dz = z - t.ZTOP[i - 1];
      const double s = t.SIGV[i - 1] + (t.SIGV[i] - t.SIGV[i - 1]) * (H - t.ZTOP[i - 1]) / dz;
      return t.KA[i] * t.FMOD[i] * s;
    }
  }
  return 0.0;
}

void note_no_plateau(Store& store) {
  store.run.report.print("/,6X,A",
                         {std::string("NOTE: THE APPARENT-PRESSURE DIAGRAM HAS NO PLATEAU: ") +
                          "H - ((H - DN) + D1)/3 IS ZERO"});
}

}  // namespace

double trapezoid_at(const Trapezoid& t, double p, double z) {
  if (t.a > 0.0 && z < t.a) return p * z / t.a;
  if (z <= t.e + kTol) return p;
  if (t.c > 0.0) return p - (z - t.e) * p / t.c;
  return 0.0;
}

Trapezoid fhwa_shape(double H, int ns, double d1, double dn) {
  Trapezoid t;
  t.a = 2.0 * d1 / 3.0;
  if (ns <= 1) {
    t.c = 2.0 * (H - d1) / 3.0;
    t.e = t.a + H / 3.0;
  } else {
    t.c = 2.0 * (H - dn) / 3.0;
    t.e = H - t.c;
  }
  return t;
}

bool fhwa_plateau(double F, double H, int ns, double d1, double dn, double& p) {
  p = 0.0;
  if (ns <= 0) return true;
  const double divisor = ns == 1 ? 2.0 * H : H - ((H - dn) + d1) / 3.0;
  if (divisor == 0.0) return false;
  p = (ns == 1 ? kFhwaOne : kFhwaMany) * F / divisor;
  return true;
}

void APPARENT(Store& store) {
  const int kep = store.control.KEP;
  if (kep != 3 && kep != 5 && kep != 6) return;
  const PressureTables& t = store.pressure;
  std::vector<std::vector<double>>& w = store.run.work;
  const int nr = std::min<int>(t.NR, static_cast<int>(w[kDEPTH].size()));
  const int jx = std::min(t.JX, nr);

  // Below the excavation line the uniform-clay option moves the net water
  // into the active column of the plot; the loads stay as generated.
  if (kep == 5) {
    for (int r = std::max(jx + 1, 2); r <= nr; ++r) w[kPGROSS][r - 1] += w[kPWNET][r - 1];
  }

  const double H = store.soil.HF;
  if (jx < 2 || !(H > 0.0)) return;  // no free height: no diagram rows

  const RowTables& rows = store.rows;
  const int ns = rows.NSUPROW;
  Trapezoid shape = fhwa_shape(H, ns, rows.DSUP1, rows.DSUPN);
  double pT = 0.0, pA = 0.0;
  const double qtop = t.FMOD[0] * t.KA[0] * t.SIGV[0];  // uniform-surcharge pressure at the top
  SoilMeans m;
  bool soft = false;  // Terzaghi and Peck: soft to medium clay

  if (kep == 3 || kep == 5) {
    bool ok = fhwa_plateau(t.FTOT, H, ns, rows.DSUP1, rows.DSUPN, pT);
    if (kep == 3) {
      ok = fhwa_plateau(t.FACT, H, ns, rows.DSUP1, rows.DSUPN, pA) && ok;
    } else {
      if (store.soil.NL > 0 && store.soil.LTYPE[0] == 1) shape = {0.25 * H, H, 0.0};
      pA = active_at_excavation(t, H);
    }
    if (!ok) note_no_plateau(store);
  } else {
    m = soil_means(t, H);
    const double s1 = t.SIGV[0];
    const double f1 = t.FMOD[0];
    if (m.fs >= 0.5) {
      shape = {0.0, H, 0.0};
      const double k = std::tan(kQuarterPi - m.phm / 2.0);
      pA = kTerzaghiSand * (m.gm * H + s1) * k * k * f1;
    } else {
      // N = gm H / tm; soil without strength is as soft as it gets.
      soft = !(m.tm > 0.0) || m.gm * H / m.tm >= 6.0;
      if (soft) {
        shape = {0.25 * H, H, 0.0};
        pA = std::max(0.0, m.gm * H - 4.0 * m.tm + s1) * f1;
      } else {
        shape = {0.25 * H, 0.75 * H, 0.25 * H};
        pA = std::max(0.0, kTerzaghiStiff * (m.gm * H + s1)) * f1;
      }
    }
    fhwa_plateau(t.FTOT, H, 1, 0.0, 0.0, pT);
  }

  for (int r = 2; r <= jx; ++r) {
    const int k = r - 1;
    const double z = w[kDEPTH][k];
    const double papp = trapezoid_at(shape, pA, z);
    w[kPTOT][k] = trapezoid_at(shape, pT, z);
    w[kPAPP][k] = papp;
    if (kep == 3) {
      w[kPLOAD][k] = papp + w[kPQS][k] + w[kPWNET][k];
    } else if (kep == 5) {
      w[kPLOAD][k] = papp + w[kPQS][k];
      w[kPQUNI][k] = pA != 0.0 ? qtop * papp / pA : 0.0;
      w[kPGROSS][k] = papp - w[kPQUNI][k];
      w[kPWNET][k] = 0.0;
    } else {
      w[kPLOAD][k] = papp + w[kPQS][k];
      double pcoh = 0.0;
      if (soft) {
        const double f1 = t.FMOD[0];
        const double v = f1 * (t.SIGV[0] - 4.0 * m.tm + m.gm * z);
        pcoh = v >= 0.0 ? -4.0 * m.tm * f1 : f1 * (-4.0 * m.tm - v);
      }
      w[kPCOH][k] = pcoh;
    }
  }
}

}  // namespace korven
