// Sand p-y curves: the wedge and flow-around resistance, the four segments
// point by point, the factor tables, the default modulus, the sloped and
// continuous-wall variants, the equivalent depth of a lower layer, the
// curves without resistance, and the whole generator's output.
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

constexpr double kPi = 3.1415998935699463;
constexpr double kPhi30 = 30.0 * kPi / 180.0;
// Default modulus of a dry sand of 30 degrees: (0.4168*30 - 8.1254)*30 - 83.664.
constexpr double kK30 = 47.694;

double rel(double a, double b) { return std::fabs(a - b) / std::max(1.0, std::fabs(b)); }

// English soldier-pile wall (WA = 48, WP = 12: not continuous), excavation at
// 120 in, one dry sand of 30 degrees and unit weight 0.065 from the top.
std::unique_ptr<Store> sand_wall(int kcyc = 1, double wa = 48.0, double wp = 12.0) {
  auto s = soil_wall(1, 20, 12.0, 120.0, wa, wp);
  s->soil.KCYC = kcyc;
  s->soil.RWAP = std::max(wa / wp, 1.0);
  add_layer(*s, 4, 0, 480, 0.065, 0, 0, 30.0);
  build_side_profiles(*s);
  return s;
}

// The resistance rules of the curve, written out on their own.
double rule(const SandSide& r, double k, double z, double y) {
  double p = 0.0;
  if (y >= r.yu) {
    p = r.pa;
  } else if (y >= r.ym) {
    p = r.pm + r.m * (y - r.ym);
  } else if (y <= r.yk) {
    p = k * z * y;
  } else {
    p = r.C * std::pow(y, 1.0 / r.nn);
  }
  return std::min(p, k * z * y);
}

void expect_points(const SandSide& r, double k, double z, double yk_spacing) {
  const double ym = r.ym, yu = r.yu, yk = yk_spacing;
  std::vector<double> y = {0.0, 0.5 * yk, yk};
  for (int i = 1; i <= 9; ++i) y.push_back(yk + i * (ym - yk) / 10.0);
  for (double v : {ym, (yu + 2 * ym) / 3, (2 * yu + ym) / 3, yu, 1.2000000476837158 * yu}) {
    y.push_back(v);
  }
  for (int k2 = 0; k2 < kCurvePoints; ++k2) {
    SCOPED_TRACE(k2);
    EXPECT_LT(rel(r.curve.y[k2], y[k2]), 1e-14);
    EXPECT_LT(rel(r.curve.p[k2], rule(r, k, z, y[k2])), 1e-12);
    EXPECT_FALSE(r.curve.small[k2]);
    if (k2 > 0) {
      EXPECT_GT(r.curve.y[k2], r.curve.y[k2 - 1]);
    }
  }
  EXPECT_NEAR(r.curve.p[16], r.pa, 1e-9 * r.pa) << "the plateau";
}

// Static curves at three depths, values from the formulas by hand: the wedge
// governs at 60 and 120, the flow-around value at 200; yk lies below ym/5 at
// 60 (the points start at yk), between ym/5 and ym at 120 and beyond ym at
// 200 (the points start at ym/10 and the rules keep yk).
TEST(Sand, StaticCurvesPointByPoint) {
  struct Case {
    double z, pst, psd, yk, C;
    bool spaced_at_yk;
  };
  auto s = sand_wall();
  for (const Case& c :
       {Case{60, 572.143254888, 1345.33771138, 0.0340987651596, 761.111965011, true},
        Case{120, 2038.97241094, 2690.67542277, 0.148843510918, 2712.40862325, false},
        Case{200, 5386.47824304, 4484.45903794, 0.301995323472, 5965.59585597, false}}) {
    SCOPED_TRACE(c.z);
    const SandSide r = sand_side(*s, true, c.z, c.z, kPhi30, 0.065, kK30);
    EXPECT_LT(rel(r.pst, c.pst), 1e-10);
    EXPECT_LT(rel(r.psd, c.psd), 1e-10);
    EXPECT_EQ(r.pu, std::min(r.pst, r.psd));
    // x/b >= 5: the flat end of the static tables.
    EXPECT_NEAR(r.A, 0.88, 1e-7);
    EXPECT_NEAR(r.B, 0.50, 1e-7);
    EXPECT_DOUBLE_EQ(r.pa, r.A * r.pu);
    EXPECT_DOUBLE_EQ(r.pm, r.B * r.pu);
    EXPECT_DOUBLE_EQ(r.yu, 0.45);
    EXPECT_DOUBLE_EQ(r.ym, 0.2);
    EXPECT_NEAR(r.nn, 1.25 * 0.5 / 0.38, 1e-6);
    EXPECT_LT(rel(r.yk, c.yk), 1e-6);
    EXPECT_LT(rel(r.C, c.C), 1e-6);
    expect_points(r, kK30, c.z, c.spaced_at_yk ? r.yk : 0.02);
  }
}

// Cyclic loading changes only A and B.
TEST(Sand, CyclicDiffersOnlyThroughTheFactors) {
  auto st = sand_wall(1);
  auto cy = sand_wall(0);
  const SandSide a = sand_side(*st, true, 60, 60, kPhi30, 0.065, kK30);
  const SandSide b = sand_side(*cy, true, 60, 60, kPhi30, 0.065, kK30);
  EXPECT_EQ(a.pst, b.pst);
  EXPECT_EQ(a.psd, b.psd);
  EXPECT_EQ(a.pu, b.pu);
  EXPECT_NEAR(b.A, 0.88, 1e-7);
  EXPECT_NEAR(b.B, 0.55, 1e-7);
  EXPECT_LT(rel(b.yk, 0.06330788995), 1e-6);
  EXPECT_LT(rel(b.C, 681.354414242), 1e-6);
  expect_points(b, kK30, 60, 0.02);
}

// A small modulus puts yk beyond yu: yu becomes pa/(k z) and the curve is the
// straight line k z y up to pa.
TEST(Sand, SoftSandIsAStraightLineToThePlateau) {
  auto s = sand_wall();
  const SandSide r = sand_side(*s, true, 24, 24, kPhi30, 0.065, 10.0);
  EXPECT_LT(rel(r.yu, 0.7492191285290775), 1e-6);
  EXPECT_LT(rel(r.ym, 0.3329862793462567), 1e-6);
  EXPECT_DOUBLE_EQ(r.yk, r.ym / 10.0);
  EXPECT_NEAR(r.yu, r.pa / 240.0, 1e-15);
  for (int k = 0; k < 16; ++k) EXPECT_LT(rel(r.curve.p[k], 240.0 * r.curve.y[k]), 1e-12) << k;
  EXPECT_EQ(r.curve.p[16], r.pa);
  expect_points(r, 10.0, 24, r.ym / 10.0);
}

TEST(Sand, FactorTables) {
  struct Case {
    int kcyc;
    double r, A, B;
  };
  for (const Case& c :
       {Case{1, 0.0, 2.83, 2.14}, Case{1, 1.0, 2.11, 1.54}, Case{1, 1.25, 1.935, 1.405},
        Case{1, 4.0, 0.90, 0.53}, Case{1, 6.0, 0.88, 0.50}, Case{1, 8.0, 0.88, 0.50},
        Case{0, 0.0, 0.75, 0.53}, Case{0, 1.5, 1.11, 0.86}, Case{0, 3.5, 0.92, 0.625},
        Case{0, 8.0, 0.88, 0.55}, Case{1, -0.5, 2.83, 2.14}}) {
    const SandFactors f = sand_factors(c.kcyc, c.r);
    EXPECT_NEAR(f.A, c.A, 1e-6) << c.kcyc << " " << c.r;
    EXPECT_NEAR(f.B, c.B, 1e-6) << c.kcyc << " " << c.r;
  }
}

TEST(Sand, DefaultModulus) {
  struct Case {
    int iunit;
    double phid, gam, k, want;
  };
  const double si = 271.4471435546875;
  for (const Case& c : {
           Case{1, 30, 0.065, 0, 47.694},
           Case{1, 30, 0.029, 0, ((0.0166 * 30 - 1.55262) * 30 + 58.42955) * 30 - 769.18353},
           Case{1, 20, 0.065, 0, 10.206787109375 * 20 / 27.6423},
           Case{1, 20, 0.045, 0, 10.20672607421875 * 20 / 27.6423},
           Case{1, 50, 0.065, 0, 394.7129821777344},
           Case{1, 50, 0.02, 0, 228.76556396484375},
           Case{2, 30, 15.0, 0, 47.694 * si},
           Case{2, 30, 12.225, 0,
                (((0.0166 * 30 - 1.55262) * 30 + 58.42955) * 30 - 769.18353) * si},
           Case{2, 50, 15.0, 0, 107143.7109375},
           Case{2, 50, 5.0, 0, 62097.7578125},
           Case{1, 30, 0.065, 80.0, 80.0},
           Case{1, 30, 0.065, 1e-15, 47.694},
           Case{3, 30, 0.065, 0, 0.0},
       }) {
    const double k = sand_kpy(c.iunit, c.phid * kPi / 180.0, c.gam, c.k);
    EXPECT_LT(rel(k, c.want), 1e-5) << c.iunit << " " << c.phid << " " << c.gam << ": " << k;
  }
  // The two branches meet at 27.6423 degrees and the plateau at 45.
  const double lo = sand_kpy(1, 27.64229965209961 * kPi / 180.0 * (1 - 1e-12), 0.065, 0);
  const double hi = sand_kpy(1, 27.64229965209961 * kPi / 180.0, 0.065, 0);
  EXPECT_NEAR(lo, hi, 1e-3);
  EXPECT_NEAR(sand_kpy(1, 45.0 * kPi / 180.0, 0.065, 0), 394.7129821777344, 1e-2);
}

// A sloping excavation ground reduces the wedge resistance of the excavation
// side only; the slope's sign does not matter.
TEST(Sand, SlopedExcavationReducesTheWedge) {
  for (double beta : {20.0, -20.0}) {
    auto s = sand_wall();
    s->soil.BETAE = beta;
    const SandSide e = sand_side(*s, true, 60, 60, kPhi30, 0.065, kK30);
    EXPECT_LT(rel(e.pst, 288.206426812), 1e-10);
    EXPECT_LT(rel(e.psd, 1345.33771138), 1e-10);
    EXPECT_EQ(e.pu, e.pst);
    const SandSide b = sand_side(*s, false, 60, 60, kPhi30, 0.065, kK30);
    EXPECT_LT(rel(b.pst, 572.143254888), 1e-10);
  }
}

// WA = WP: the passive resistance b Kpc sigma', with the table width and the
// deflections of a one-foot strip whatever WP is.
TEST(Sand, ContinuousWallUsesThePassiveResistance) {
  auto s = sand_wall(1, 24.0, 24.0);
  s->soil.QUNI = 1.0;
  const SandSide e = sand_side(*s, true, 60, 60, kPhi30, 0.065, kK30);
  EXPECT_LT(rel(e.pu, 24.0 * 4.97652505236 * 0.065 * 60), 1e-10);
  EXPECT_DOUBLE_EQ(e.yu, 0.45);
  EXPECT_DOUBLE_EQ(e.ym, 0.2);
  EXPECT_NEAR(e.A, 0.88, 1e-7) << "looked up at x/12 = 5";
  // Backfill: x = 180 below its surface, with the surface pressure.
  const SandSide b = sand_side(*s, false, 180, 180, kPhi30, 0.065, kK30);
  EXPECT_LT(rel(b.pu, 24.0 * 4.97652505236 * (1.0 + 0.065 * 180)), 1e-10);
  // A slope of 20 degrees on the excavation side enters the coefficient.
  s->soil.BETAE = 20.0;
  const SandSide sl = sand_side(*s, true, 60, 60, kPhi30, 0.065, kK30);
  EXPECT_LT(rel(sl.pu, 24.0 * 1.94272634102 * 0.065 * 60), 1e-10);
  // SI: a strip of 0.3048 m.
  auto si = soil_wall(2, 20, 0.3, 3.0, 0.6, 0.6);
  si->soil.RWAP = 1.0;
  add_layer(*si, 4, 0, 12, 19.0, 0, 0, 30.0);
  build_side_profiles(*si);
  const SandSide m = sand_side(*si, true, 1.0, 1.0, kPhi30, 9.0, 20000.0);
  EXPECT_NEAR(m.yu, 3 * 0.30479999631643295 / 80, 1e-15);
  EXPECT_NEAR(m.ym, 0.30479999631643295 / 60, 1e-15);
}

// The backfill side takes its own depth for the factors.
TEST(Sand, BackfillLooksTheFactorsUpAtItsOwnDepth) {
  auto s = sand_wall();
  const SandSide e = sand_side(*s, true, 6, 6, kPhi30, 0.065, kK30);
  const SandSide b = sand_side(*s, false, 126, 126, kPhi30, 0.065, kK30);
  EXPECT_NEAR(e.A, 2.48, 1e-6);
  EXPECT_NEAR(e.B, 1.83, 1e-6);
  EXPECT_NEAR(b.A, 0.88, 1e-6);
  EXPECT_NEAR(b.B, 0.50, 1e-6);
}

void expect_no_resistance(const SandSide& r) {
  for (int k = 0; k < kCurvePoints; ++k) {
    EXPECT_EQ(r.curve.p[k], 0.0) << k;
    EXPECT_TRUE(std::isfinite(r.curve.y[k])) << k;
    if (k > 0) {
      EXPECT_GT(r.curve.y[k], r.curve.y[k - 1]) << k;
    }
  }
  EXPECT_FALSE(r.live);
  EXPECT_GE(r.pa, 0.0);
}

// No friction, no depth, no modulus or no weight: a curve of zero
// resistance over the usual deflections, never a NaN.
TEST(Sand, CurvesWithoutResistance) {
  auto s = sand_wall();
  expect_no_resistance(sand_side(*s, true, 60, 60, 0.0, 0.065, 0.0));
  expect_no_resistance(sand_side(*s, true, 60, 60, 0.0, 0.065, 50.0));
  expect_no_resistance(sand_side(*s, false, -12, -12, kPhi30, 0.065, kK30));
  expect_no_resistance(sand_side(*s, false, 0, 0, kPhi30, 0.065, kK30));
  expect_no_resistance(sand_side(*s, true, 60, 60, kPhi30, 0.065, 0.0));
  expect_no_resistance(sand_side(*s, true, 60, 60, kPhi30, 0.0, kK30));
  auto c = sand_wall(1, 12.0, 12.0);
  expect_no_resistance(sand_side(*c, false, -12, -12, kPhi30, 0.065, kK30));
}

// Shallow and deep ultimate resistance of a sand for phi = 30 degrees, from
// the wedge and flow-around formulas at z: per unit weight and width,
// pst = b*(c1*z + c2*z*z/b) and psd = cd*b*z.
struct SandCoefficients {
  double c1, c2, cd;
};

SandCoefficients phi30_coefficients() {
  const double phi = kPhi30, a = phi / 2, be = kPi / 4 + phi / 2, k0 = 0.4000000059604645;
  const double ka = std::pow(std::tan(kPi / 4 - phi / 2), 2), kp = std::pow(std::tan(be), 2);
  return {
      kp - ka,
      std::tan(be) * (kp * std::tan(a) +
                      k0 * (std::sin(be) * (1 + 1 / std::cos(a)) * std::tan(phi) - std::tan(a))),
      kp * kp * (kp + k0 * std::tan(phi)) - ka};
}

// The shallow resistance A*gam*b*(c1*z + c2*z^2/b) integrated in closed
// form from z1 to z2, where A is constant.
double shallow_integral(const SandCoefficients& k, double A, double gam, double b, double z1,
                        double z2) {
  const auto F = [&](double z) {
    return A * gam * b * (k.c1 * z * z / 2 + k.c2 * z * z * z / (3 * b));
  };
  return F(z2) - F(z1);
}

// The resistance sum S at which the equivalent depth reaches z (the depth is
// monotonic in S).
double sum_for_depth(Store& s, double gam, double b, double x, double z) {
  double lo = 0.0, hi = 1.0;
  while (sand_eqdepth(s, kPhi30, gam, b, x, hi) < z) hi *= 2;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (sand_eqdepth(s, kPhi30, gam, b, x, mid) < z ? lo : hi) = mid;
  }
  return hi;
}

// Beyond five widths the factor A is 0.88 in both tables: there the
// equivalent depth advances as the closed-form integral of the shallow
// resistance says, within the step of the summation (zc/100). Beyond the
// depth where shallow meets deep it advances at the deep resistance
// 0.88*cd*gam*b*x per unit of depth.
TEST(Sand, EquivalentDepth) {
  const SandCoefficients k = phi30_coefficients();
  for (int kcyc : {1, 0}) {
    SCOPED_TRACE(kcyc);
    auto s = sand_wall(kcyc);
    const double g = 0.065, b = 12, x = 60.1;
    const double zc = (k.cd - k.c1) * b / k.c2;
    ASSERT_GT(zc, 9 * b);
    EXPECT_EQ(sand_eqdepth(*s, kPhi30, g, b, x, 0.0), 0.0);
    const double z1 = 6 * b, z2 = 9 * b;
    const double s1 = sum_for_depth(*s, g, b, x, z1);
    const double s2 = s1 + shallow_integral(k, 0.88, g, b, z1, z2);
    EXPECT_NEAR(sand_eqdepth(*s, kPhi30, g, b, x, s2), z2, zc / 100);
    const double beyond = sum_for_depth(*s, g, b, x, zc + 1);
    const double deep = 0.8799999952316284 * k.cd * g * b * x;
    EXPECT_NEAR(sand_eqdepth(*s, kPhi30, g, b, x, beyond + 3 * deep), zc + 4, 1e-6);
  }
}

// Without friction the layer has no resistance to match: depth 0; without
// weight nothing accumulates and the depth stays where shallow meets deep.
TEST(Sand, EquivalentDepthOfALayerWithoutResistance) {
  auto s = sand_wall();
  EXPECT_EQ(sand_eqdepth(*s, 0.0, 0.065, 12, 60, 500.0), 0.0);
  const SandCoefficients k = phi30_coefficients();
  EXPECT_NEAR(sand_eqdepth(*s, kPhi30, 0.0, 12, 60, 500.0), (k.cd - k.c1) * 12 / k.c2, 1e-12);
  EXPECT_TRUE(std::isfinite(sand_eqdepth(*s, kPhi30, 0.0, 12, 60, 0.0)));
}

// The whole generator: the property block and the points of each side in
// the report, 34 points per curve in the file.
TEST(Sand, GeneratorWritesBothSidesWithTheirBlocks) {
  auto s = sand_wall();
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  const auto file = split_lines(testing::read_file(s->run.py_path));
  ASSERT_EQ(file.size(), 1u + 5u * 35u);
  EXPECT_EQ(file[1 + 2 * 35] + "\n", free_line({192.0, 34}));
  // Curve 3 at D = 72, excavation side: point 17 is pa, at 1.2*yu.
  const SandSide r = sand_side(*s, true, 72, 72, kPhi30, GAMEXC(*s, 72), kK30);
  EXPECT_EQ(file[1 + 2 * 35 + 17] + "\n", format("I5,2(1X,1PE10.3)", {17, r.pa, 0.54}));
  const std::string block =
      "\n\n         AT THE EXCAVATION SIDE\n\n\n"
      "           DEPTH BELOW GS  DIAM   PHI  GAMMA AVG    KPY        A     B     PCT      PCD\n"
      "                 FT         IN         LBS/IN**3 LBS/IN**3               LB /IN   LB /IN\n"
      "                6.00      12.00  30.00  6.50E-02  4.77E+01   0.88  0.50 7.94E+02 1.61E+03\n"
      "\n\n"
      "                                      Y                   P\n"
      "                                      IN               LBS/IN\n"
      "                                    0.000               0.000\n"
      "                                    0.010              34.340\n";  // 47.694*72*0.01
  EXPECT_NE(run.report.find(block), std::string::npos) << run.report;
  // The first backfill side, 120.1 below its surface: the excavation side's
  // friction angle and modulus with its own depth, weight and factors.
  const std::string back =
      "         AT THE BACKFILL SIDE\n\n\n"
      "           DEPTH BELOW GS  DIAM   PHI  GAMMA AVG    KPY        A     B     PCT      PCD\n"
      "                 FT         IN         LBS/IN**3 LBS/IN**3               LB /IN   LB /IN\n"
      "               10.01      12.00  30.00  6.50E-02  4.77E+01   0.88  0.50 2.04E+03 2.69E+03\n";
  EXPECT_NE(run.report.find(back), std::string::npos);
  EXPECT_EQ(run.report.find("WARNING"), std::string::npos);
}

TEST(Sand, SiBlockLabels) {
  auto s = soil_wall(2, 20, 0.3, 3.0, 1.2, 0.3);
  s->soil.RWAP = 4.0;
  add_layer(*s, 4, 0, 12, 19.0, 0, 0, 30.0, 0, 20000.0);
  build_side_profiles(*s);
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  const std::string head =
      "           DEPTH BELOW GS  DIAM   PHI  GAMMA AVG    KPY        A     B     PCT      PCD\n"
      "                  M          M          KN/ M**3  KN/ M**3                K / M    K / M\n";
  EXPECT_NE(run.report.find(head), std::string::npos) << run.report;
  EXPECT_NE(run.report.find("                                       M                KN/ M\n"),
            std::string::npos);
}

// A second sand layer: its first curve's depth is the equivalent depth of the
// resistance of the layer above, summed between its curves and down to its
// bottom.
TEST(Sand, LowerLayerUsesTheEquivalentDepth) {
  auto s = soil_wall(1, 20, 12.0, 120.0, 48.0, 12.0);
  s->soil.RWAP = 4.0;
  add_layer(*s, 4, 0, 160, 0.065, 0, 0, 30.0, 0, 40.0);
  add_layer(*s, 4, 160, 400, 0.065, 0, 0, 36.0, 0, 90.0);
  build_side_profiles(*s);
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  const double d[5] = {0.10000000149011612, 10, 20, 30, 40 - 0.10000000149011612};
  double S = 0.0, prev = 0.0;
  for (int j = 0; j < 5; ++j) {
    const double pa = sand_side(*s, true, d[j], d[j], kPhi30, 0.065, 40.0).pa;
    if (j > 0) S += 0.5 * (prev + pa) * (d[j] - d[j - 1]);
    prev = pa;
  }
  S += prev * 0.10000000149011612;
  const double phi2 = 36.0 * kPi / 180.0, D = 40.10000000149011612;
  const double zeq = sand_eqdepth(*s, phi2, 0.065, 12, D, S);
  EXPECT_GT(zeq, 0.0);
  const SandSide r = sand_side(*s, true, D, D - 40 + zeq, phi2, 0.065, 90.0);
  const auto file = split_lines(testing::read_file(s->run.py_path));
  ASSERT_GT(file.size(), 1u + 5 * 35 + 17);
  EXPECT_EQ(file[1 + 5 * 35 + 17] + "\n", format("I5,2(1X,1PE10.3)", {17, r.pa, r.curve.y[16]}));
}

// Sand below soft clay: the clay's resistance, summed by its own rule, sets
// the sand's equivalent depth.
TEST(Sand, SandBelowSoftClayUsesTheClayResistance) {
  auto s = soil_wall(1, 20, 12.0, 120.0, 48.0, 12.0);
  s->soil.RWAP = 4.0;
  add_layer(*s, 1, 0, 160, 0.07, 5, 5, 0, 0.01);
  add_layer(*s, 4, 160, 400, 0.065, 0, 0, 34.0, 0, 90.0);
  build_side_profiles(*s);
  const auto run = testing::run_step(*s, "", PYGEN);
  ASSERT_FALSE(run.ended) << run.message;
  const double d[5] = {0.10000000149011612, 10, 20, 30, 40 - 0.10000000149011612};
  double S = 0.0;
  auto pu = [](double z) { return (3 + 0.07 * z / 5 + z / 24) * 60; };
  for (int j = 1; j < 5; ++j) S += 0.5 * (pu(d[j - 1]) + pu(d[j])) * (d[j] - d[j - 1]);
  const double phi = 34.0 * kPi / 180.0, D = 40.10000000149011612;
  const double gam = GAMEXC(*s, D);
  const double zeq = sand_eqdepth(*s, phi, gam, 12, D, S);
  EXPECT_GT(zeq, 0.0);
  const SandSide r = sand_side(*s, true, D, D - 40 + zeq, phi, gam, 90.0);
  const auto file = split_lines(testing::read_file(s->run.py_path));
  ASSERT_GT(file.size(), 1u + 5 * 35 + 17);
  EXPECT_EQ(file[1 + 5 * 35 + 17] + "\n", format("I5,2(1X,1PE10.3)", {17, r.pa, r.curve.y[16]}));
  EXPECT_NE(run.report.find("         THE SOIL IS A SAND\n"), std::string::npos);
}

// Friction angles outside the curve's geometry end the run with a clear
// message instead of a curve of infinities.
TEST(Sand, AnglesWithoutAWedgeEndTheRun) {
  struct Case {
    double wa, phi;
    const char* text;
  };
  for (const Case& e :
       {Case{48, 90, "p-y layer 1 (sand): the friction angle must be below 90 degrees"},
        Case{12, 65,
             "no passive earth pressure coefficient for a friction angle of 65.00 degrees"}}) {
    auto s = soil_wall(1, 20, 12.0, 120.0, e.wa, 12.0);
    s->soil.RWAP = std::max(e.wa / 12.0, 1.0);
    add_layer(*s, 4, 0, 480, 0.065, 0, 0, e.phi);
    build_side_profiles(*s);
    const auto run = testing::run_step(*s, "", PYGEN);
    ASSERT_TRUE(run.ended) << e.phi;
    EXPECT_EQ(run.kind, RunEnd::Kind::InputError);
    EXPECT_NE(run.message.find(e.text), std::string::npos) << run.message;
  }
}

}  // namespace
}  // namespace korven
