// Apparent-pressure diagrams of anchored walls on a depth-step table built by
// hand: the FHWA trapezoid against its rule (the diagram carries 1.3 times
// the generated force), Terzaghi and Peck in sand and in soft and stiff clay,
// the uniform-clay diagram, the rows below the excavation line, and every
// guard against a zero divisor.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/store.h"
#include "gtest/gtest.h"
#include "pressure/apparent.h"
#include "pressure/pressure.h"
#include "run_case.h"
#include "solver_fixture_test.h"

namespace korven {
namespace {

// Sentinels the depth-step loop left in the rows, so that a rewrite shows.
constexpr double kLoopPQS = 0.5, kLoopPWNET = 0.25, kLoopPGROSS = 3.0, kLoopPLOAD = 9.0,
                 kLoopPTOT = 8.0, kLoopPQUNI = 0.125, kLoopPCOH = -0.2;

// One sublayer of the profile, dry: effective stress is the total stress.
struct Sub {
  double top, bot;  // depth of the top and bottom (in)
  double gam;       // unit weight (pci)
  double c;         // cohesion (psi)
  double phi;       // friction angle (degrees)
  double ka;        // active coefficient as START leaves it
};

// A wall whose free height is H (in), English units, with the sublayers
// given and the uniform surcharge q at the top. The table has a row every
// inch from the top of the first sublayer to depth L; JX is the row at H.
std::unique_ptr<Store> diagram(int kep, double H, double L, const std::vector<Sub>& subs,
                               double q = 0.0) {
  auto s = std::make_unique<Store>();
  s->control.KEP = kep;
  s->control.IUNIT = 1;
  s->control.DX = 12.0;
  s->soil.HF = H;
  s->soil.NL = 1;
  s->soil.LTYPE[0] = 4;
  PressureTables& t = s->pressure;
  t.NZ = static_cast<int>(subs.size());
  double sigv = q;
  for (int i = 0; i < t.NZ; ++i) {
    const Sub& u = subs[i];
    t.ZTOP[i] = u.top;
    t.TH[i] = u.bot - u.top;
    t.GAM[i] = u.gam;
    t.C[i] = u.c;
    t.PHI[i] = u.phi;
    t.KA[i] = u.ka;
    t.FMOD[i] = 1.0;
    t.SIGV[i] = sigv;
    t.QS[i] = q;
    sigv += u.gam * t.TH[i];
    if (std::fabs(u.top - H) < 1e-9) t.IEXC = i + 1;
  }
  t.ZTOP[t.NZ] = subs.back().bot;
  const double z1 = subs.front().top;
  t.NR = static_cast<int>(std::lround(L - z1)) + 1;
  t.JX = H > z1 ? static_cast<int>(std::lround(H - z1)) + 1 : 0;
  s->run.work.assign(kEpWorkColumns, std::vector<double>(t.NR + 10, 0.0));
  auto& w = s->run.work;
  for (int r = 1; r <= t.NR; ++r) {
    w[kDEPTH][r - 1] = z1 + (r - 1);
    if (r == 1) continue;
    w[kPQS][r - 1] = kLoopPQS;
    w[kPWNET][r - 1] = kLoopPWNET;
    w[kPGROSS][r - 1] = kLoopPGROSS;
    w[kPLOAD][r - 1] = kLoopPLOAD;
    w[kPTOT][r - 1] = kLoopPTOT;
    w[kPQUNI][r - 1] = kLoopPQUNI;
    w[kPCOH][r - 1] = kLoopPCOH;
  }
  return s;
}

void set_supports(Store& s, int ns, double d1, double dn) {
  s.rows.NSUPROW = ns;
  s.rows.DSUP1 = d1;
  s.rows.DSUPN = dn;
}

double col(const Store& s, EpColumn c, double z) {
  return s.run.work[c][static_cast<int>(std::lround(z - s.pressure.ZTOP[0]))];
}

// Area of a column over the diagram rows (the kinks fall on whole inches,
// so the trapezoidal sum is exact).
double area(const Store& s, EpColumn c) {
  double a = 0.0;
  for (int r = 2; r <= s.pressure.JX; ++r) {
    a += (s.run.work[c][r - 2] + s.run.work[c][r - 1]) / 2.0;
  }
  return a;
}

// Rows below the excavation line keep what the depth-step loop left.
void expect_below_untouched(const Store& s) {
  const auto& w = s.run.work;
  for (int r = s.pressure.JX + 1; r <= s.pressure.NR; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(w[kPLOAD][r - 1], kLoopPLOAD);
    EXPECT_EQ(w[kPTOT][r - 1], kLoopPTOT);
    EXPECT_EQ(w[kPAPP][r - 1], 0.0);
    EXPECT_EQ(w[kPWNET][r - 1], kLoopPWNET);
  }
}

const double k13 = 1.2999999523162842;  // 1.3 as the rule holds it

// FHWA, one tie back at 4 ft over a 20 ft free height: a = 2/3 d1 = 32 in,
// e = a + H/3 = 112 in, falling to 0 at H = 240 in. The plateau
// 3.9 F/(2H) makes the diagram carry 1.3 F.
TEST(ApparentFhwa, OneTieBack) {
  const double H = 240.0, F = 2000.0, Fa = 1500.0;
  auto s = diagram(3, H, 360.0, {{0, H, 0.07, 0, 30, 1.0 / 3}, {H, 360, 0.07, 0, 30, 1.0 / 3}});
  set_supports(*s, 1, 48.0, 48.0);
  s->pressure.FTOT = F;
  s->pressure.FACT = Fa;
  APPARENT(*s);
  const double pT = 3.9 * F / (2 * H), pA = 3.9 * Fa / (2 * H);  // 16.25 and 12.1875 psi
  const struct {
    double z, share;
  } corners[] = {{1, 1.0 / 32}, {16, 0.5},        {32, 1}, {112, 1},
                 {176, 0.5},    {239, 1.0 / 128}, {240, 0}};
  for (const auto& k : corners) {
    SCOPED_TRACE(k.z);
    EXPECT_NEAR(col(*s, kPTOT, k.z), pT * k.share, 1e-6 * pT);
    EXPECT_NEAR(col(*s, kPAPP, k.z), pA * k.share, 1e-6 * pA);
    EXPECT_NEAR(col(*s, kPLOAD, k.z), pA * k.share + kLoopPQS + kLoopPWNET, 1e-6 * pA);
  }
  EXPECT_NEAR(area(*s, kPTOT), k13 * F, 1e-9 * F);
  EXPECT_NEAR(area(*s, kPAPP), k13 * Fa, 1e-9 * F);
  EXPECT_EQ(col(*s, kPGROSS, 100), kLoopPGROSS) << "the FHWA diagram leaves the other columns";
  expect_below_untouched(*s);
}

// Two levels at 4 ft and 12 ft: a = 32, c = 2/3 (H - dn) = 64, e = H - c =
// 176; plateau 1.3 F/(H - ((H - dn) + d1)/3) = 1.3 F/192.
TEST(ApparentFhwa, TwoTieBacks) {
  const double H = 240.0, F = 2000.0;
  auto s = diagram(3, H, 300.0, {{0, H, 0.07, 0, 30, 1.0 / 3}, {H, 300, 0.07, 0, 30, 1.0 / 3}});
  set_supports(*s, 2, 48.0, 144.0);
  s->pressure.FTOT = F;
  s->pressure.FACT = F;
  APPARENT(*s);
  const double p = 1.3 * F / 192.0;  // 13.5417 psi
  const struct {
    double z, share;
  } corners[] = {{16, 0.5}, {32, 1}, {176, 1}, {208, 0.5}, {240, 0}};
  for (const auto& k : corners) {
    SCOPED_TRACE(k.z);
    EXPECT_NEAR(col(*s, kPTOT, k.z), p * k.share, 1e-6 * p);
    EXPECT_NEAR(col(*s, kPAPP, k.z), p * k.share, 1e-6 * p);
  }
  EXPECT_NEAR(area(*s, kPTOT), k13 * F, 1e-9 * F);
}

// Without a support both plateaus are 0: only the listed surcharges and the
// net water load the retained height.
TEST(ApparentFhwa, NoSupportLeavesSurchargeAndWater) {
  auto s = diagram(3, 120.0, 240.0, {{0, 120, 0.07, 0, 30, 1.0 / 3}, {120, 240, 0.07, 0, 30, 0.3}});
  set_supports(*s, 0, 0.0, 0.0);
  s->pressure.FTOT = s->pressure.FACT = 500.0;
  APPARENT(*s);
  for (double z : {1.0, 60.0, 120.0}) {
    EXPECT_EQ(col(*s, kPTOT, z), 0.0);
    EXPECT_EQ(col(*s, kPLOAD, z), kLoopPQS + kLoopPWNET);
  }
}

// Terzaghi and Peck in dry sand: the uniform plateau 0.65 Ka gamma H over the
// whole free height, Ka = tan^2(45 - phi/2) = 1/3 for phi = 30 degrees:
// 0.65 * (1/3) * 0.07 pci * 240 in = 3.64 psi.
TEST(ApparentTerzaghiPeck, DrySand) {
  const double H = 240.0;
  auto s = diagram(6, H, 360.0, {{0, H, 0.07, 0, 30, 1.0 / 3}, {H, 360, 0.07, 0, 30, 1.0 / 3}});
  s->pressure.FTOT = 672.0;  // Ka gamma H^2 / 2
  APPARENT(*s);
  const double plateau = 0.65 * 0.07 * H / 3.0;
  for (double z : {1.0, 60.0, 239.0, 240.0}) {
    SCOPED_TRACE(z);
    EXPECT_NEAR(col(*s, kPAPP, z), plateau, 1e-6 * plateau);
    EXPECT_NEAR(col(*s, kPLOAD, z), plateau + kLoopPQS, 1e-6 * plateau) << "no water";
    EXPECT_NEAR(col(*s, kPTOT, z), 3.9 * 672.0 / (2 * H), 1e-6);
    EXPECT_EQ(col(*s, kPCOH, z), 0.0);
  }
  expect_below_untouched(*s);
}

// Half sand and half clay by thickness: fs = 0.5 selects the frictional
// diagram, with phi_m the thickness mean of 30 degrees and atan(c/sigma).
TEST(ApparentTerzaghiPeck, HalfSandHalfClayIsFrictional) {
  const double H = 240.0;
  auto s = diagram(
      6, H, 300.0,
      {{0, 120, 0.07, 0, 30, 1.0 / 3}, {120, H, 0.07, 2.0, 0, 1.0}, {H, 300, 0.07, 2.0, 0, 1.0}});
  APPARENT(*s);
  const double phi_m = (120 * 30 / 57.2958 + 120 * std::atan(2.0 / (0.07 * H))) / H;
  const double k = std::tan(0.7853978872299194 - phi_m / 2);  // pi/4 as the rule holds it
  const double plateau = 0.65 * 0.07 * H * k * k;
  EXPECT_NEAR(col(*s, kPAPP, 1), plateau, 1e-6 * plateau);
  EXPECT_NEAR(col(*s, kPAPP, 240), plateau, 1e-6 * plateau);
}

// Clay on either side of N = gamma H / c = 6. gamma = 1/16 pci, H = 192 in:
// gamma H = 12 psi. c = 2 gives N = 6 exactly (soft to medium clay):
// plateau gamma H - 4c = 4 psi from H/4 down; c = 2.5 gives N = 4.8 (stiff
// clay): plateau 0.3 gamma H = 3.6 psi from H/4 to 3H/4, 0 at H.
TEST(ApparentTerzaghiPeck, ClayEitherSideOfSix) {
  const double H = 192.0, g = 0.0625;
  const struct {
    double c;
    double plateau;
    double e;  // end of the plateau
  } cases[] = {{2.0, 4.0, H}, {2.5, 0.30000001192092896 * 12.0, 0.75 * H}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.c);
    auto s = diagram(6, H, 240.0, {{0, H, g, k.c, 0, 1.0}, {H, 240, g, k.c, 0, 1.0}});
    APPARENT(*s);
    EXPECT_NEAR(col(*s, kPAPP, 24), k.plateau / 2, 1e-12);
    EXPECT_NEAR(col(*s, kPAPP, 48), k.plateau, 1e-12);
    EXPECT_NEAR(col(*s, kPAPP, k.e), k.plateau, 1e-12);
    EXPECT_NEAR(col(*s, kPAPP, H), k.e == H ? k.plateau : 0.0, 1e-12);
    EXPECT_NEAR(col(*s, kPAPP, 168), k.e == H ? k.plateau : k.plateau / 2, 1e-12);
    // Soft clay: the cohesion term is -4c where the overburden exceeds 4c,
    // else the overburden alone (depth 128 in gives gamma z = 8 = 4c).
    const bool soft = k.e == H;
    EXPECT_NEAR(col(*s, kPCOH, 64), soft ? -g * 64 : 0.0, 1e-12);
    EXPECT_NEAR(col(*s, kPCOH, 160), soft ? -8.0 : 0.0, 1e-12);
  }
}

// Soft clay (N = 12/1.9 = 6.3) under an uplift at the top: the plateau
// gamma H - 4c + SIGV(1) while it is positive, else 0.
TEST(ApparentTerzaghiPeck, SoftClayPlateauNotBelowZero) {
  for (const double s1 : {-0.5, -5.0}) {
    SCOPED_TRACE(s1);
    auto s =
        diagram(6, 192.0, 240.0, {{0, 192, 0.0625, 1.9, 0, 1.0}, {192, 240, 0.0625, 1.9, 0, 1}});
    s->pressure.SIGV[0] = s1;
    APPARENT(*s);
    EXPECT_NEAR(col(*s, kPAPP, 96), std::max(0.0, 12.0 - 7.6 + s1), 1e-12);
  }
}

// Uniform clay: the active pressure at the excavation line (KA is KOPT) as
// plateau; a soft clay first layer rises over H/4 and holds it to H, another
// clay takes the FHWA shape. The uniform surcharge's share follows the
// diagram, the water leaves it.
TEST(ApparentUniformClay, SoftAndStiffFirstLayer) {
  const double H = 240.0, q = 1.0, ka = 0.5;
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    auto s = diagram(5, H, 360.0, {{0, H, 0.07, 3, 0, ka}, {H, 360, 0.07, 3, 0, ka}}, q);
    s->soil.LTYPE[0] = type;
    set_supports(*s, 1, 48.0, 48.0);
    s->pressure.FTOT = 1000.0;
    APPARENT(*s);
    const double pA = ka * (q + 0.07 * H);  // 8.9 psi
    const double pT = 3.9 * 1000.0 / (2 * H);
    if (type == 1) {
      EXPECT_NEAR(col(*s, kPAPP, 30), pA / 2, 1e-12);
      EXPECT_NEAR(col(*s, kPAPP, 60), pA, 1e-12);
      EXPECT_NEAR(col(*s, kPAPP, 240), pA, 1e-12);
      EXPECT_NEAR(col(*s, kPTOT, 240), pT, 1e-6);
    } else {
      EXPECT_NEAR(col(*s, kPAPP, 16), pA / 2, 1e-12);
      EXPECT_NEAR(col(*s, kPAPP, 112), pA, 1e-12);
      EXPECT_NEAR(col(*s, kPAPP, 176), pA / 2, 1e-12);
      EXPECT_NEAR(col(*s, kPTOT, 176), pT / 2, 1e-6);
    }
    for (double z : {16.0, 112.0, 200.0}) {
      SCOPED_TRACE(z);
      const double papp = col(*s, kPAPP, z);
      const double quni = ka * q * papp / pA;
      EXPECT_NEAR(col(*s, kPLOAD, z), papp + kLoopPQS, 1e-12);
      EXPECT_NEAR(col(*s, kPQUNI, z), quni, 1e-12);
      EXPECT_NEAR(col(*s, kPGROSS, z), papp - quni, 1e-12);
      EXPECT_EQ(col(*s, kPWNET, z), 0.0);
    }
    // Below the excavation line the net water joins the active column and
    // the load stays.
    for (double z : {241.0, 360.0}) {
      EXPECT_EQ(col(*s, kPGROSS, z), kLoopPGROSS + kLoopPWNET);
      EXPECT_EQ(col(*s, kPWNET, z), kLoopPWNET);
      EXPECT_EQ(col(*s, kPLOAD, z), kLoopPLOAD);
      EXPECT_EQ(col(*s, kPAPP, z), 0.0);
    }
  }
}

// Without support the uniform clay still takes its active pressure at the
// excavation line; only the FHWA plateau of PTOT is 0.
TEST(ApparentUniformClay, NoSupportKeepsTheActivePlateau) {
  auto s = diagram(5, 240.0, 300.0, {{0, 240, 0.07, 3, 0, 0.5}, {240, 300, 0.07, 3, 0, 0.5}});
  s->soil.LTYPE[0] = 1;
  s->pressure.FTOT = 1000.0;
  APPARENT(*s);
  EXPECT_NEAR(col(*s, kPAPP, 120), 0.5 * 0.07 * 240, 1e-12);
  EXPECT_EQ(col(*s, kPTOT, 120), 0.0);
}

// The excavation line between two sublayer tops: the stress at H is
// interpolated between them and takes the lower sublayer's coefficient.
TEST(ApparentUniformClay, ActivePressureBetweenSublayerTops) {
  auto s = diagram(
      5, 150.0, 300.0,
      {{0, 100, 0.07, 3, 0, 0.5}, {100, 200, 0.07, 3, 0, 0.45}, {200, 300, 0.07, 3, 0, 0.4}});
  s->soil.LTYPE[0] = 1;
  APPARENT(*s);
  EXPECT_NEAR(col(*s, kPAPP, 150), 0.4 * 0.07 * 150, 1e-12);
  // A sublayer top within the tolerance of H is at H: its own stress.
  auto t = diagram(5, 150.0, 300.0,
                   {{0, 150.000005, 0.07, 3, 0, 0.5}, {150.000005, 300, 0.07, 3, 0, 0.4}});
  t->soil.LTYPE[0] = 1;
  APPARENT(*t);
  EXPECT_DOUBLE_EQ(col(*t, kPAPP, 150), 0.4 * t->pressure.SIGV[1]);
}

// Zero divisors: a free height of 0 gives no diagram rows; a zero active
// pressure at the excavation line gives no surcharge share; soil without
// strength is soft clay; a weightless clay sublayer has a finite angle.
TEST(ApparentGuards, NoDivisionByZero) {
  for (int kep : {3, 5, 6}) {
    SCOPED_TRACE(kep);
    auto s = diagram(kep, 0.0, 120.0, {{0, 120, 0.07, 0, 30, 1.0 / 3}});
    s->pressure.IEXC = 1;
    set_supports(*s, 1, 48.0, 48.0);
    s->pressure.FTOT = s->pressure.FACT = 100.0;
    APPARENT(*s);
    for (int r = 2; r <= s->pressure.NR; ++r) {
      ASSERT_EQ(s->run.work[kPLOAD][r - 1], kLoopPLOAD) << r;
      ASSERT_EQ(s->run.work[kPTOT][r - 1], kLoopPTOT) << r;
    }
  }
  auto k5 = diagram(5, 120.0, 200.0, {{0, 120, 0.07, 3, 0, 0.0}, {120, 200, 0.07, 3, 0, 0.0}}, 1.0);
  APPARENT(*k5);
  EXPECT_EQ(col(*k5, kPAPP, 60), 0.0);
  EXPECT_EQ(col(*k5, kPQUNI, 60), 0.0);
  EXPECT_EQ(col(*k5, kPGROSS, 60), 0.0);

  // No strength at all: N is unbounded, the full overburden pushes.
  auto fluid = diagram(6, 120.0, 200.0, {{0, 120, 0.07, 0, 0, 1.0}, {120, 200, 0.07, 0, 0, 1}});
  APPARENT(*fluid);
  EXPECT_NEAR(col(*fluid, kPAPP, 60), 0.07 * 120, 1e-12);

  // A weightless cohesive sublayer over sand: fs = 0.5, the clay's angle is
  // a right angle, phi_m = (30 deg + 90 deg)/2.
  auto light = diagram(6, 120.0, 200.0,
                       {{0, 60, 0.0, 2.0, 0, 1.0},
                        {60, 120, 0.08, 0, 30, 1.0 / 3},
                        {120, 200, 0.08, 0, 30, 1.0 / 3}});
  APPARENT(*light);
  const double phi_m = (30 / 57.2958 + 2 * 0.7853978872299194) / 2;
  const double k = std::tan(0.7853978872299194 - phi_m / 2);
  EXPECT_NEAR(col(*light, kPAPP, 60), 0.65 * 0.04 * 120 * k * k, 1e-7);
  EXPECT_TRUE(std::isfinite(col(*light, kPCOH, 60)));

  // The FHWA divisor of two levels, zero only when 2H + dn - d1 = 0.
  double p = -1.0;
  EXPECT_FALSE(fhwa_plateau(100.0, 0.0, 2, 48.0, 48.0, p));
  EXPECT_EQ(p, 0.0);
  EXPECT_FALSE(fhwa_plateau(100.0, 0.0, 1, 48.0, 48.0, p));
  EXPECT_EQ(p, 0.0);
  EXPECT_TRUE(fhwa_plateau(100.0, 120.0, 0, 48.0, 48.0, p));
  EXPECT_EQ(p, 0.0);
  auto bad = diagram(3, 120.0, 200.0, {{0, 120, 0.07, 0, 30, 1.0 / 3}, {120, 200, 0.07, 0, 30, 1}});
  set_supports(*bad, 2, 250.0, 10.0);  // levels given so that the divisor vanishes
  bad->run.report.open(testing::scratch_path("apparent-note.out"));
  bad->pressure.FTOT = bad->pressure.FACT = 100.0;
  APPARENT(*bad);
  bad->run.report.close();
  EXPECT_EQ(col(*bad, kPTOT, 100), 0.0);
  EXPECT_EQ(col(*bad, kPLOAD, 100), kLoopPQS + kLoopPWNET);
  EXPECT_NE(testing::read_file(testing::scratch_path("apparent-note.out")).find("NO PLATEAU"),
            std::string::npos);
}

// The trapezoid holds its plateau within the tolerance past e, and with
// c = 0 a row a rounding below e is not divided by c.
TEST(ApparentGuards, TrapezoidEnds) {
  const Trapezoid soft{60.0, 240.0, 0.0};
  EXPECT_EQ(trapezoid_at(soft, 4.0, 240.0 + 5e-6), 4.0);
  EXPECT_EQ(trapezoid_at(soft, 4.0, 240.0 + 1e-3), 0.0);
  const Trapezoid fhwa{32.0, 112.0, 128.0};
  EXPECT_EQ(trapezoid_at(fhwa, 16.0, 112.0 + 5e-6), 16.0);
  EXPECT_NEAR(trapezoid_at(fhwa, 16.0, 176.0), 8.0, 1e-12);
  const Trapezoid flat{0.0, 120.0, 0.0};
  EXPECT_EQ(trapezoid_at(flat, 3.0, 0.0), 3.0);
}

}  // namespace
}  // namespace korven
