// Silt p-y curves: the frictional and cohesive resistance, the three curve
// shapes point by point, the default modulus, the sloped and continuous-wall
// variants, the equivalent depth, the curves without resistance, and the
// generator's output.
#include <cmath>
#include <string>
#include <vector>

#include "engine/run_end.h"
#include "gtest/gtest.h"
#include "pycurves/pycurves.h"
#include "pycurves/pygen_work.h"
#include "pycurves_fixture_test.h"
#include "report/format.h"
#include "run_case.h"

namespace korven {
namespace {

using testing::add_layer;
using testing::soil_wall;
using testing::split_lines;

constexpr double kPi = 3.141592653589793;
constexpr double kPhi30 = 30.0 * kPiSingle / 180.0;

double rel(double a, double b) { return std::fabs(a - b) / std::max(1.0, std::fabs(b)); }

// English soldier-pile wall (WA = 48, WP = 12), excavation at 120 in, one
// silt of 30 degrees, cohesion 5 psi and unit weight 0.065 from the top.
std::unique_ptr<Store> silt_wall(double kpy = 100.0, double c = 5.0, double phi = 30.0) {
  auto s = soil_wall(1, 20, 12.0, 120.0, 48.0, 12.0);
  s->soil.RWAP = 4.0;
  add_layer(*s, 5, 0, 480, 0.065, c, c, phi, 0, kpy);
  build_side_profiles(*s);
  return s;
}

// Wedge and flow-around resistance of a level sand, written out on their own
// (pi in double precision, K0 = 0.4).
double level_ps(double phi, double gam, double z, double b) {
  const double K0 = 0.4000000059604645;
  const double al = phi / 2.0, be = kPi / 4.0 + phi / 2.0;
  const double ka = std::pow(std::tan(kPi / 4.0 - phi / 2.0), 2.0);
  const double tp = std::tan(phi), ta = std::tan(al), tb = std::tan(be), tbp = std::tan(be - phi);
  const double pst =
      gam * z *
      (K0 * z * tp * std::sin(be) / (tbp * std::cos(al)) + (tb / tbp) * (b + z * tb * ta) +
       K0 * z * tb * (tp * std::sin(be) - ta) - ka * b);
  const double psd = (ka * (std::pow(tb, 8.0) - 1.0) + K0 * tp * std::pow(tb, 4.0)) * b * gam * z;
  return std::min(pst, psd);
}

// Deflections of the shape, from the curve constants.
std::vector<double> shape_deflections(const SiltSide& r) {
  std::vector<double> y;
  if (r.shape == 1) {
    const double yk = (r.yk > r.ym || r.yk > r.ym / 5.0) ? r.ym / 10.0 : r.yk;
    y = {0.0, 0.5 * yk, yk};
    for (int i = 1; i <= 9; ++i) y.push_back(yk + i * (r.ym - yk) / 10.0);
    y.insert(y.end(), {r.ym, (r.yu + 2 * r.ym) / 3, (2 * r.yu + r.ym) / 3, r.yu, 1.2 * r.yu});
  } else if (r.shape == 2) {
    for (int i = 0; i <= 8; ++i) y.push_back(i * r.yi / 8.0);
    for (int i = 1; i <= 5; ++i) y.push_back(r.yi + i * (r.yu - r.yi) / 6.0);
    y.insert(y.end(), {r.yu, 1.1 * r.yu, 1.2 * r.yu});
  } else {
    for (int i = 0; i <= 12; ++i) y.push_back(i * r.yf / 12.0);
    y.insert(y.end(), {1.05 * r.yf, 1.1 * r.yf, 1.15 * r.yf, 1.2 * r.yf});
  }
  return y;
}

double shape_resistance(const SiltSide& r, double y) {
  double p = r.pa;
  if (r.shape == 1) {
    if (y <= r.yk) {
      p = r.kz * y;
    } else if (y <= r.ym) {
      p = r.C * std::pow(y, 1.0 / r.nn);
    } else if (y <= r.yu) {
      p = r.pm + r.m * (y - r.ym);
    }
  } else if (r.shape == 2) {
    if (y <= r.yi) {
      p = r.kz * y;
    } else if (y <= r.yu) {
      p = r.kz * r.yi + r.m * (y - r.yi);
    }
  }
  return std::min(p, r.kz * y);
}

void expect_points(const SiltSide& r) {
  const std::vector<double> y = shape_deflections(r);
  ASSERT_EQ(y.size(), static_cast<size_t>(kCurvePoints));
  for (int i = 0; i < kCurvePoints; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(rel(r.curve.y[i], y[i]), 1e-7);
    EXPECT_LT(rel(r.curve.p[i], shape_resistance(r, y[i])), 1e-7);
    EXPECT_TRUE(std::isfinite(r.curve.p[i]) && std::isfinite(r.curve.y[i]));
    EXPECT_FALSE(r.curve.small[i]);
  }
}

// z = 120 (x/b = 10: A = 0.88): ps = 2038.967, pc = 9*5*12 = 540,
// pa = 1794.291, pm = 3598.451, m = -7216.639 on every curve; the modulus
// picks the shape. The fourth case is 24 deep: A = 1.48, Np = 4.312.
TEST(Silt, ShapesPointByPoint) {
  struct Case {
    double k, z;
    int shape;
    double ps, pc, pa, yk, yi, yf;
  };
  for (const Case& c : {
           Case{3000, 120, 1, 2038.967309, 540, 1794.291232, 0.001344, 0.01373, 0.004984},
           Case{100, 120, 2, 2038.967309, 540, 1794.291232, 0.393315, 0.262365, 0.149524},
           Case{10, 120, 3, 2038.967309, 540, 1794.291232, 18.384858, 0.599025, 1.495243},
           Case{1, 120, 3, 2038.967309, 540, 1794.291232, 859.368993, 0.687206, 14.952427},
           Case{100, 24, 1, 121.494831, 258.72, 179.812351, 0.170224, 0.188667, 0.074922},
       }) {
    SCOPED_TRACE(c.k * 1000 + c.z);
    auto s = silt_wall(c.k);
    const SiltSide r = silt_side(*s, true, c.z, c.z, kPhi30, 5.0, 0.065, c.k);
    EXPECT_EQ(r.shape, c.shape);
    EXPECT_LT(rel(r.ps, c.ps), 1e-6);
    EXPECT_LT(rel(r.ps, level_ps(kPhi30, 0.065, c.z, 12.0)), 1e-12);
    EXPECT_LT(rel(r.pc, c.pc), 1e-9);
    EXPECT_LT(rel(r.pa, c.pa), 1e-6);
    EXPECT_DOUBLE_EQ(r.pm, 1.5 * r.ps + r.pc);
    EXPECT_DOUBLE_EQ(r.kz, c.k * c.z);
    EXPECT_DOUBLE_EQ(r.m, (r.pa - r.pm) / (0.45 - 0.2));
    EXPECT_NEAR(r.yk, c.yk, 1e-6 + 1e-6 * c.yk);
    EXPECT_NEAR(r.yi, c.yi, 1e-6 + 1e-6 * c.yi);
    EXPECT_NEAR(r.yf, c.yf, 1e-6 + 1e-6 * c.yf);
    expect_points(r);
  }
}

// Shape 1 with yk beyond yu: the sand shape rescaled to end at pa/kz.
TEST(Silt, SandShapeRescaledWhenTheInitialLineReachesPaLate) {
  auto s = silt_wall();
  SiltSide r = silt_side(*s, true, 24, 24, kPhi30, 5.0, 0.065, 100);
  ASSERT_EQ(r.shape, 1);
  EXPECT_DOUBLE_EQ(r.ym, 0.2);
  EXPECT_DOUBLE_EQ(r.yu, 0.45);
  // Cyclic loading at a shallow depth: A = 1.07 at x/b = 1 -> pa > pm, a
  // rising straight line (m > 0) past ym.
  s->soil.KCYC = 0;
  r = silt_side(*s, true, 12, 12, kPhi30, 0.0, 0.065, 100);
  EXPECT_NEAR(r.A, 1.07, 1e-7);
  expect_points(r);
}

TEST(Silt, WithoutCohesionTheFrictionalPartIsTheSandResistance) {
  auto s = silt_wall(100, 0.0);
  const SiltSide r = silt_side(*s, true, 120, 120, kPhi30, 0.0, 0.065, 100);
  const SandSide sand = sand_side(*s, true, 120, 120, kPhi30, 0.065, 100);
  EXPECT_EQ(r.pc, 0.0);
  // The sand criterion works with the single-precision pi.
  EXPECT_LT(rel(r.ps, sand.pu), 1e-5);
  EXPECT_DOUBLE_EQ(r.pm, 1.5 * r.ps);
  EXPECT_DOUBLE_EQ(r.pa, sand.A * r.ps);
  expect_points(r);
}

// No friction: ps = 0, pm = pc, pa = 0; the curve falls from pm at ym to 0 at
// yu (shape 1 when stiff, shape 2 when soft).
TEST(Silt, WithoutFrictionTheCurveFallsToZero) {
  auto s = silt_wall(100, 5.0, 0.0);
  for (double k : {100.0, 5.0}) {
    SCOPED_TRACE(k);
    const SiltSide r = silt_side(*s, true, 120, 120, 0.0, 5.0, 0.065, k);
    EXPECT_NEAR(r.ps, 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(r.pm, 540.0);
    EXPECT_NEAR(r.pa, 0.0, 1e-9);
    EXPECT_LT(r.m, 0.0);
    EXPECT_EQ(r.shape, k > 50 ? 1 : 2);
    expect_points(r);
    EXPECT_NEAR(r.curve.p[16], 0.0, 1e-9);
    EXPECT_NEAR(r.curve.p[15], 0.0, 1e-9);
  }
}

TEST(Silt, CohesiveWedgeFactor) {
  auto s = silt_wall();
  // Np = 0.065*12/5 + 3 + 0.5 = 3.656 at z = 12; the cap 9 from z = 76.7.
  SiltSide r = silt_side(*s, true, 12, 12, kPhi30, 5.0, 0.065, 100);
  EXPECT_NEAR(r.pc, 3.656 * 5 * 12, 1e-9);
  // A sloping excavation divides Np by 1 + tan(theta), excavation side only.
  s->soil.BETAE = 10.0;
  const double f = 1.0 / (1.0 + std::tan(10.0 / 57.295799255371094));
  r = silt_side(*s, true, 12, 12, kPhi30, 5.0, 0.065, 100);
  EXPECT_NEAR(r.pc, 3.656 * f * 5 * 12, 1e-9);
  r = silt_side(*s, false, 12, 12, kPhi30, 5.0, 0.065, 100);
  EXPECT_NEAR(r.pc, 3.656 * 5 * 12, 1e-9);
}

// Sloping ground: the wedge takes Rankine's active coefficient on both
// sides, and the sloped wedge on the excavation side only for a positive
// slope; ground steeper than the friction angle stays finite.
TEST(Silt, SlopedGround) {
  auto s = silt_wall();
  const double z = 60, b = 12, gam = 0.065;
  const SiltSide level = silt_side(*s, false, z, z, kPhi30, 5.0, gam, 100);
  s->soil.BETAE = -15.0;
  const double th = 15.0 / 57.295799255371094;
  const double ct = std::cos(th), cp = std::cos(kPhi30);
  const double root = std::sqrt(ct * ct - cp * cp);
  const double ka = ct * (ct - root) / (ct + root);
  const double ka0 = std::pow(std::tan(kPi / 4 - kPhi30 / 2), 2.0);
  for (bool exc : {true, false}) {
    const SiltSide r = silt_side(*s, exc, z, z, kPhi30, 5.0, gam, 100);
    // Only the -Ka*b term of the wedge changes (the wedge governs here).
    EXPECT_LT(rel(r.ps, level.ps - gam * z * (ka - ka0) * b), 1e-10);
  }
  s->soil.BETAE = 15.0;
  const SiltSide up = silt_side(*s, true, z, z, kPhi30, 5.0, gam, 100);
  const SandUltimate u = sand_ultimate(sand_angles(kPhi30, kPi), gam, z, b, ka, th);
  EXPECT_LT(rel(up.ps, std::min(u.pst, u.psd)), 1e-12);
  EXPECT_LT(up.ps, level.ps);
  s->soil.BETAE = 40.0;
  const SiltSide steep = silt_side(*s, false, z, z, kPhi30, 5.0, gam, 100);
  EXPECT_TRUE(std::isfinite(steep.ps));
  expect_points(steep);
}

// Continuous wall: ps = b*Kpc*sigma' with the wall friction fixed at 10
// degrees, pc = sqrt(Kpc)*2*c*b, and b' = 12 inches for the deflections.
TEST(Silt, ContinuousWallUsesThePassiveResistance) {
  auto s = silt_wall();
  s->soil.WA = s->soil.WP = 48.0;
  s->soil.RWAP = 1.0;
  const double x = 60, phi = kPhi30, d = 0.17453332245349884, cd = 0.9848076840296858;
  const double root = std::sqrt(std::sin(phi + d) * std::sin(phi) / cd);
  const double kpc = std::cos(phi) * std::cos(phi) / (cd * (1 - root) * (1 - root));
  const SiltSide r = silt_side(*s, true, x, x, phi, 5.0, 0.065, 100);
  EXPECT_LT(rel(r.ps, 48.0 * kpc * SIGEXC(*s, x)), 1e-12);
  EXPECT_LT(rel(r.pc, std::sqrt(kpc) * 2 * 5 * 48), 1e-12);
  EXPECT_DOUBLE_EQ(r.yu, 0.45);
  EXPECT_DOUBLE_EQ(r.ym, 0.2);
  expect_points(r);
}

TEST(Silt, DefaultModulus) {
  struct Case {
    int iunit;
    double c, phi_deg, gam, k;
  };
  for (const Case& c : {
           Case{1, 10, 32, 0.065, 590},  // 500 + 90
           Case{1, 10, 32, 0.04, 560},   // submerged: 500 + 60
           Case{1, 5, 30, 0.065, 275},   // 250 + 25
           Case{1, 20, 40, 0.03, 1125},  // 1000 + 125
           Case{1, 30, 20, 0.05, 2025},  // 2000 + 25
           Case{1, 0, 0, 0.0, 270},      // 250 + 20
           Case{2, 60, 33, 18.0, 135723.5625 + 24430.240234375},
           Case{2, 200, 38, 10.0, 542894.25 + 33930.8984375},
           Case{3, 10, 32, 0.065, 0},  // no unit system: nothing added
       }) {
    SCOPED_TRACE(c.iunit * 1000 + c.c);
    EXPECT_DOUBLE_EQ(silt_default_kpy(c.iunit, c.c, c.phi_deg * kPiSingle / 180.0, c.gam), c.k);
  }
}

// Without depth, modulus or strength the curve carries no resistance; no
// point is not a number.
TEST(Silt, CurvesWithoutResistance) {
  auto s = silt_wall();
  struct Case {
    double z, phi, c, k;
  };
  for (const Case& c : {Case{0, kPhi30, 5, 100}, Case{60, kPhi30, 5, 0}, Case{60, 0, 0, 100},
                        Case{-5, kPhi30, 5, 100}}) {
    SCOPED_TRACE(c.z * 100 + c.k);
    const SiltSide r = silt_side(*s, true, std::max(c.z, 0.0), c.z, c.phi, c.c, 0.065, c.k);
    EXPECT_EQ(r.shape, 0);
    for (int i = 0; i < kCurvePoints; ++i) {
      EXPECT_EQ(r.curve.p[i], 0.0);
      EXPECT_TRUE(std::isfinite(r.curve.y[i]));
      if (i > 0) {
        EXPECT_GT(r.curve.y[i], r.curve.y[i - 1]);
      }
    }
  }
}

// Where pa = pm (at z = 12, A = 2.11 and pc = 9.36 + 42*c, so c is chosen
// for pc = 0.61*ps) the segment past ym is flat: an elastic-plastic curve at
// pm, with no point that is not a number.
TEST(Silt, FlatSegmentIsElasticPlastic) {
  auto s = silt_wall();
  const double ps = silt_side(*s, true, 12, 12, kPhi30, 0.0, 0.065, 100).ps;
  const double c = (0.61 * ps - 9.36) / 42.0;
  ASSERT_GT(c, 0.0);
  for (double k : {1.0e4, 100.0, 1.0}) {
    SCOPED_TRACE(k);
    const SiltSide r = silt_side(*s, true, 12, 12, kPhi30, c, 0.065, k);
    EXPECT_LT(std::fabs(r.pa - r.pm) / r.pm, 1e-6);
    for (int i = 0; i < kCurvePoints; ++i) {
      EXPECT_TRUE(std::isfinite(r.curve.p[i]) && std::isfinite(r.curve.y[i]));
      EXPECT_LE(r.curve.p[i], r.pm * (1 + 1e-6));
    }
    EXPECT_LT(std::fabs(r.curve.p[16] - r.pa), 1e-6 * r.pa);
  }
}

TEST(Silt, EquivalentDepth) {
  auto s = silt_wall();
  // Inside the shallow integration (hand sum of 50 steps to zc = 163.698).
  EXPECT_NEAR(silt_eqdepth(*s, kPhi30, 5.0, 0.065, 12, 130, 20000), 45.696966, 1e-5);
  // Beyond it: zc + (S - F50)/(0.88*cd*gam*b*x + 9*c*b).
  EXPECT_NEAR(silt_eqdepth(*s, kPhi30, 5.0, 0.065, 12, 130, 1e6), 399.999993, 1e-5);
  // No friction: the cohesive deep resistance from the top.
  EXPECT_NEAR(silt_eqdepth(*s, 0.0, 5.0, 0.065, 12, 130, 5400), 5400.0 / 540.0, 1e-9);
  // Nothing at all resists: depth 0.
  EXPECT_EQ(silt_eqdepth(*s, 0.0, 0.0, 0.0, 12, 130, 5400), 0.0);
}

TEST(Silt, GeneratorWritesBothSidesWithTheirBlocks) {
  auto s = silt_wall(0.0);
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  const auto file = split_lines(testing::read_file(s->run.py_path));
  ASSERT_EQ(file.size(), 1u + 5u * 35u);
  EXPECT_EQ(file[1 + 2 * 35] + "\n", free_line({192.0, 34}));
  const SiltSide r = silt_side(*s, true, 72, 72, kPhi30, 5.0, GAMEXC(*s, 72), 275);
  EXPECT_EQ(file[1 + 2 * 35 + 17] + "\n",
            format("I5,2(2X,E10.3)", {17, r.curve.p[16], r.curve.y[16]}));
  // Default modulus 250 + 25; curve 3 at D = 72: A = 0.88 (x/b = 6),
  // B = 0.50, Np = 0.936 + 3 + 3 = 6.936 -> pc = 416.16, ps = pst = 793.93;
  // yk = 0.03855 below ym/5: the second point at yk/2, p = 275*72*yk/2.
  const std::string block =
      "\n\n         AT THE EXCAVATION SIDE\n\n\n"
      "   DEPTH B GS   DIAM      PHI  GAMMA AVG    KPY            A         B     Puc       "
      "Pu\xED\n"
      "       FT        IN            LBS/IN**3  LBS/IN**3                       LBS/IN    "
      "LBS/IN\n"
      "      6.00     12.00      30.0 6.500E-02  2.750E+02      0.88      0.50 4.162E+02 "
      "7.939E+02\n"
      "\n\n"
      "                                     Y                   P\n"
      "                                     IN                LBS/IN\n"
      "                                0.000E+00           0.000E+00\n"
      "                                0.193E-01           0.382E+03\n";
  EXPECT_NE(run.report.find(block), std::string::npos) << run.report;
  EXPECT_EQ(run.report.find("WARNING"), std::string::npos);
}

TEST(Silt, AnglesAndCohesionOutsideTheCriterionEndTheRun) {
  for (auto [phi, c] : {std::pair{90.0, 5.0}, std::pair{-5.0, 5.0}, std::pair{30.0, -1.0}}) {
    auto s = silt_wall(100, c, phi);
    const auto run = testing::run_step(*s, "", PYGEN);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.kind, RunEnd::Kind::InputError);
    EXPECT_NE(run.message.find("(silt)"), std::string::npos) << run.message;
  }
}

}  // namespace
}  // namespace korven
