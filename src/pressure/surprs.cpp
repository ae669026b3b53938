// SURPRS: lateral pressure of the listed surcharge loads at a depth, and the
// working-value surcharge of the ten-step integration of FORCES. The
// constants are those of the elastic solutions modified for a rigid wall.
#include <cmath>
#include <vector>

#include "engine/run_end.h"
#include "engine/store.h"
#include "input/fields.h"
#include "input/not_finite.h"
#include "pressure/pressure.h"
#include "pressure/pressure_work.h"

namespace korven {
namespace {

constexpr size_t kHF = 0;  // position of HF in SOILWALL, for messages

double point_load(double P, double H, double m, double n) {
  const double n2 = n * n;
  if (m <= kMLimit) return kPoint1 * P * n2 / (H * H * std::pow(kNear + n2, 3));
  const double m2 = m * m;
  return kPoint2 * P * m2 * n2 / (H * H * std::pow(m2 + n2, 3));
}

double strip_angle_term(double t1, double t2) {
  return (t1 - t2) - std::sin(t1 - t2) * std::cos(t1 + t2);
}

// Lateral pressure at depth d of listed load i alone, integrated to the
// deepest slice point above its level; leaves its values in the working
// surcharge values as FORCES reads them.
double load_pressure(const SoilTables& s, PressureTables& p, double H, double dz, int i, double d) {
  const double x = s.SX[i];
  const double mag = s.SLOAD[i] * s.SFACT[i];
  // The deepest slice point strictly above the level zc below the load.
  const double zc = s.SY[i] + d;
  const double limit = zc - kSliceTol * dz;
  const double kd = std::floor(limit / dz);
  int k = kd >= 200.0 ? 200 : kd >= 0.0 ? static_cast<int>(kd) : 0;
  while (k >= 1 && !(k * dz < limit)) --k;
  while (k < 200 && (k + 1) * dz < limit) ++k;
  p.XS = x;
  if (k < 1) return 0.0;
  const double zk = k * dz;
  const double m = x / H;
  const double n = zk / H;
  if (s.KSUR[i] == 2) {
    p.QL = mag;
    const double m2 = m * m, n2 = n * n;
    return m <= kMLimit ? kLine1 * mag * n / (H * std::pow(kNear + n2, 2))
                        : 4.0 * mag * m2 * n / (kPiSingle * H * std::pow(m2 + n2, 2));
  }
  if (s.KSUR[i] == 3) {
    p.QSTR = mag;
    p.BS = s.SWIDTH[i];
    const double b = s.SWIDTH[i] / 2.0;
    return 2.0 * mag * strip_angle_term(std::atan((x + b) / zk), std::atan((x - b) / zk)) /
           kPiSingle;
  }
  p.PS = mag;
  return point_load(mag, H, m, n);
}

}  // namespace

double working_surcharge(const PressureTables& p, double H, double n) {
  const double m = p.XS / H;
  double q = 0.0;
  if (p.PS > kSurMin) q += point_load(p.PS, H, m, n);
  if (p.QL > kSurMin) {
    const double m2 = m * m, n2 = n * n;
    q += m <= kMLimit ? kLine1 * p.QL * n / (H * std::pow(kNear + n2, 2))
                      : kLine2 * p.QL * m2 * n / (H * std::pow(m2 + n2, 2));
  }
  if (p.QSTR > kSurMin) {
    const double b = p.BS / (2.0 * H);
    q += kStrip * p.QSTR * strip_angle_term(std::atan2(m + b, n), std::atan2(m - b, n));
  }
  return q;
}

double SURPRS(Store& store, double d) {
  const SoilTables& s = store.soil;
  const ControlTables& c = store.control;
  PressureTables& p = store.pressure;
  p.QSUR = 0.0;
  if (s.NSUR <= 0) return 0.0;
  const double H = s.HF;
  if (H < kHfMin) {
    input_error("record SOILWALL, " + describe_field("SOILWALL", kHF) +
                ": listed surcharge loads (SURLOAD) need a free height of at least 1.0E-6");
  }
  const double dz = c.NINC * c.DX / 200.0;
  if (!(dz > 0.0)) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < s.NSUR; ++i) sum += load_pressure(s, p, H, dz, i, d);
  p.QSUR = sum;
  return sum;
}

void surcharge_not_finite(Store& store, double d) {
  const SoilTables& s = store.soil;
  const ControlTables& c = store.control;
  const double dz = c.NINC * c.DX / 200.0;
  for (int i = 0; i < s.NSUR; ++i) {
    if (!std::isfinite(load_pressure(s, store.pressure, s.HF, dz, i, d))) {
      not_finite_end(
          surcharge_load_values(s, i, c.IUNIT),
          "the lateral surcharge pressure of this load is not a finite number at depth " +
              depth_text(d, c.IUNIT));
    }
  }
  // Each load finite alone, their sum is not: any of them may be the cause.
  std::vector<InputValue> all;
  for (int i = 0; i < s.NSUR; ++i) {
    const std::vector<InputValue> one = surcharge_load_values(s, i, c.IUNIT);
    all.insert(all.end(), one.begin(), one.end());
  }
  not_finite_end(all,
                 "the lateral pressure of the listed surcharge loads is not a finite number at "
                 "depth " +
                     depth_text(d, c.IUNIT));
}

}  // namespace korven
