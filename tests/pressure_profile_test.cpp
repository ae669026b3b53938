// The sublayer profile, the overburden, the earth-pressure coefficients and
// the layer resultants of the earth-pressure generator, and the runs they end.
#include <cmath>
#include <string>

#include "engine/run_end.h"
#include "pressure_fixture_test.h"

namespace korven {
namespace {

using testing::ep_layer;
using testing::ep_surload;
using testing::ep_wall;
using testing::run_epress;

// Rankine coefficients of a level and a sloping backfill, against textbook
// values (cos b (cos b - r)/(cos b + r), r = sqrt(cos2 b - cos2 phi)).
struct Rankine {
  double phi, beta, ka, kp;
};

TEST(PressureCoefficients, RankineActiveAndPassiveMatchTextbookValues) {
  const Rankine cases[] = {
      {30.0, 0.0, 1.0 / 3.0, 3.0}, {35.0, 0.0, 0.2710, 3.6902}, {30.0, 10.0, 0.3495, 3.0},
      {30.0, 20.0, 0.4142, 3.0},   {30.0, -10.0, 0.3495, 3.0},  {20.0, 0.0, 0.4903, 2.0396},
  };
  for (const Rankine& r : cases) {
    auto s = ep_wall(1, 20, 12.0, 120.0, 12.0);
    s->soil.BETA = r.beta;
    ep_layer(*s, 4, 0.0, 240.0, 0.07, 0.0, r.phi);
    const auto run = run_epress(*s);
    ASSERT_FALSE(run.ended) << run.message;
    const PressureTables& p = s->pressure;
    EXPECT_NEAR(p.KA[0], r.ka, 2e-4) << r.phi << " " << r.beta;
    EXPECT_NEAR(p.SQKA[0] * p.SQKA[0], p.KA[0], 1e-12);
    EXPECT_NEAR(p.KP[0], r.kp, 2e-4) << r.phi;
    EXPECT_NEAR(p.K0[0], 1.0 - std::sin(r.phi * M_PI / 180.0), 1e-6);
  }
}

// A backfill as steep as the friction angle falls back to the level
// coefficient, with the warning for sand above the excavation line.
TEST(PressureCoefficients, SlopeNotBelowPhiUsesLevelCoefficientAndWarnsForSand) {
  for (int type : {4, 5}) {
    auto s = ep_wall(1, 20, 12.0, 120.0, 12.0);
    s->soil.BETA = 30.0;
    ep_layer(*s, type, 0.0, 240.0, 0.07, 0.0, 30.0);
    const auto run = run_epress(*s);
    ASSERT_FALSE(run.ended) << run.message;
    EXPECT_NEAR(s->pressure.KA[0], 1.0 / 3.0, 1e-6);
    const bool warned = run.report.find("'INTERNAL FRICTION ANGLE OF SAND.") != std::string::npos;
    EXPECT_EQ(warned, type == 4);
  }
}

// KOPT replaces KA without a cohesion term; the report keeps the Rankine
// value. Under KEP 5 a sublayer without KOPT has no active pressure.
TEST(PressureCoefficients, OptionalCoefficientReplacesActive) {
  auto s = ep_wall(1, 20, 12.0, 120.0, 12.0);
  ep_layer(*s, 1, 0.0, 60.0, 0.07, 3.0, 0.0, 0.6);
  ep_layer(*s, 4, 60.0, 240.0, 0.07, 0.0, 30.0);
  auto run = run_epress(*s);
  ASSERT_FALSE(run.ended) << run.message;
  const PressureTables& p = s->pressure;
  EXPECT_EQ(p.KA[0], 0.6);
  EXPECT_EQ(p.SQKA[0], 0.0);
  EXPECT_TRUE(p.DRAINED[0]);
  EXPECT_NE(run.report.find("           1          1.000E+00         1.000E+00         6.000E-01"),
            std::string::npos)
      << run.report;
  EXPECT_EQ(p.PA3[0], 0.0);  // no cohesion reduction with KOPT

  s->control.KEP = 5;
  s->run.work.clear();
  // The stub of the apparent diagrams ends the run after the coefficients.
  run = run_epress(*s);
  EXPECT_EQ(p.KA[0], 0.6);
  EXPECT_EQ(p.KA[1], 0.0);
  EXPECT_NEAR(p.SQKA[1], std::sqrt(1.0 / 3.0), 1e-6);
}

struct Split {
  const char* name;
  double hf, zwb;
  int nz, iexc, iwt;
};

// Layers 0-100 and 100-300 in: the profile is cut at the excavation line
// and at the water table; a cut within TOL of a boundary falls on it.
TEST(PressureProfile, SplitsAtExcavationAndWaterTable) {
  const Split cases[] = {
      {"both inside", 120.0, 60.0, 4, 4, 2},         {"equal", 120.0, 120.0, 3, 3, 3},
      {"at a boundary", 100.000004, 1.0e6, 2, 2, 0}, {"no free height", 0.0, 1.0e6, 2, 1, 0},
      {"water at the surface", 120.0, 0.0, 3, 3, 1},
  };
  for (const Split& c : cases) {
    auto s = ep_wall(1, 25, 12.0, c.hf, 12.0);
    s->soil.ZWB = c.zwb;
    ep_layer(*s, 4, 0.0, 100.0, 0.07, 0.0, 30.0);
    ep_layer(*s, 4, 100.0, 300.0, 0.07, 0.0, 30.0);
    const auto run = run_epress(*s);
    ASSERT_FALSE(run.ended) << c.name << ": " << run.message;
    const PressureTables& p = s->pressure;
    EXPECT_EQ(p.NZ, c.nz) << c.name;
    EXPECT_EQ(p.IEXC, c.iexc) << c.name;
    EXPECT_EQ(p.IWT, c.iwt) << c.name;
    double z = 0.0;
    for (int i = 0; i < p.NZ; ++i) {
      EXPECT_EQ(p.ZTOP[i], z) << c.name << " " << i;
      EXPECT_GT(p.TH[i], 0.0) << c.name;
      z += p.TH[i];
    }
    EXPECT_DOUBLE_EQ(z, 300.0) << c.name;
  }
}

// Effective vertical stress at the sublayer tops: total weight less the pore
// pressure below the backfill water table; the sloping backfill's QEQ joins
// at the excavation line, also when the soil starts below the wall top.
TEST(PressureProfile, EffectiveOverburdenWithWaterAndSlope) {
  auto s = ep_wall(1, 25, 12.0, 144.0, 12.0);
  SoilTables& t = s->soil;
  t.ZWB = 96.0;
  t.QUNI = 2.0;
  t.BETA = 10.0;
  ep_layer(*s, 4, 24.0, 300.0, 0.07, 0.0, 30.0);
  const auto run = run_epress(*s);
  ASSERT_FALSE(run.ended) << run.message;
  const PressureTables& p = s->pressure;
  ASSERT_EQ(p.NZ, 3);  // 24-96, 96-144, 144-300
  const double d = 57.2958;
  const double qeq = std::tan(10 / d) * 0.07 * std::sin((45 - 15) / d) * (144.0 - 24.0) /
                     std::sin((45 - 10 + 15) / d);
  EXPECT_NEAR(p.QEQ, qeq, 1e-7 * qeq);
  const double gw = 0.036;
  EXPECT_NEAR(p.SIGV[0], 2.0, 1e-12);
  EXPECT_NEAR(p.SIGV[1], 2.0 + 0.07 * 72.0, 1e-9);
  EXPECT_NEAR(p.SIGV[2], 2.0 + 0.07 * 120.0 + qeq - gw * 48.0, 1e-6);
  EXPECT_NEAR(p.QS[1], 2.0, 1e-12);
  EXPECT_NEAR(p.QS[2], 2.0 + p.QEQ, 1e-12);
  EXPECT_NE(run.report.find("EQUIVALENT SURFACE PRESSURE  ="), std::string::npos);
}

// The resultants of a dry sand sublayer and of a clay sublayer whose top is
// in tension: only the compressed part below the tension crack counts.
TEST(PressureForces, SandAndClayInTensionByHand) {
  auto s = ep_wall(1, 30, 12.0, 240.0, 12.0);
  ep_layer(*s, 4, 0.0, 120.0, 0.07, 0.0, 30.0);
  ep_layer(*s, 1, 120.0, 240.0, 0.07, 6.0, 0.0);
  ep_layer(*s, 4, 240.0, 360.0, 0.07, 0.0, 30.0);
  const auto run = run_epress(*s);
  ASSERT_FALSE(run.ended) << run.message;
  const PressureTables& p = s->pressure;
  const double ka = 1.0 / 3.0;
  EXPECT_EQ(p.PA1[0], 0.0);
  EXPECT_NEAR(p.PA2[0], 0.5 * ka * 120.0 * 120.0 * 0.07, 1e-3);
  EXPECT_NEAR(p.Z2[0], 80.0, 1e-12);
  // Clay: KA 1 (to the single-precision degree), top stress 8.4 psi
  // against 2c = 12 psi.
  const double sa = 8.4, pb = 8.4 + 0.07 * 120.0 - 12.0;
  const double hc = 120.0 * pb / (12.0 - sa + pb);
  EXPECT_NEAR(hc, 240.0 - 12.0 / 0.07, 1e-9);  // the crack where 0.07 z = 12
  EXPECT_NEAR(p.HC[1], hc, 1e-5 * hc);
  EXPECT_NEAR(p.PA4[1], 0.5 * hc * pb, 1e-5 * hc * pb);
  EXPECT_NEAR(p.Z3[1], 240.0 - hc / 3.0, 1e-4);
  EXPECT_EQ(p.PA1[1], 0.0);
  EXPECT_EQ(p.PA3[1], 0.0);
  EXPECT_EQ(run.report.find("Net active pressure is negative."), std::string::npos);
}

// A weightless clay in tension gains no stress over its height: the
// compressed height would be 0/0. It is taken as none.
TEST(PressureForces, WeightlessSublayerInTensionHasNoCompressedPart) {
  auto s = ep_wall(1, 30, 12.0, 120.0, 12.0);
  ep_layer(*s, 1, 0.0, 120.0, 0.0, 5.0, 0.0);
  ep_layer(*s, 4, 120.0, 360.0, 0.07, 0.0, 30.0);
  const auto run = run_epress(*s);
  ASSERT_FALSE(run.ended) << run.message;
  const PressureTables& p = s->pressure;
  EXPECT_EQ(p.HC[0], 0.0);
  EXPECT_EQ(p.PA4[0], 0.0);
  EXPECT_FLOAT_EQ(p.Z3[0], -1.0e-5f);
  EXPECT_EQ(run.report.find("nan"), std::string::npos);
  EXPECT_NE(run.report.find("Net active pressure is negative."), std::string::npos);
}

// Backfill water in a drained sublayer above the excavation line: the
// rectangular part from the depth below the water table, the triangle.
TEST(PressureForces, WaterForcesOfDrainedSublayers) {
  auto s = ep_wall(1, 30, 12.0, 240.0, 12.0);
  s->soil.ZWB = 60.0;
  ep_layer(*s, 4, 0.0, 120.0, 0.07, 0.0, 30.0);
  ep_layer(*s, 4, 120.0, 360.0, 0.07, 0.0, 30.0);
  const auto run = run_epress(*s);
  ASSERT_FALSE(run.ended) << run.message;
  const PressureTables& p = s->pressure;
  ASSERT_EQ(p.IWT, 2);
  ASSERT_EQ(p.IEXC, 4);
  const double gw = 0.036;
  EXPECT_EQ(p.PW1[0], 0.0);
  EXPECT_NEAR(p.PW1[1], 0.0, 1e-12);
  EXPECT_NEAR(p.PW2[1], -0.5 * gw * 60.0 * 60.0, 1e-4);
  EXPECT_NEAR(p.PW1[2], -60.0 * gw * 120.0, 1e-4);
  EXPECT_NEAR(p.PW2[2], -0.5 * gw * 120.0 * 120.0, 1e-4);
  EXPECT_EQ(s->soil.KWATER, 1);
  EXPECT_NE(run.report.find("ACTIVE WATER PRESSURE OF EACH LAYER"), std::string::npos);
}

// A layer boundary at the water table that adds up a rounding above it
// (0.4 + 1.3 < 1.7 in doubles): the sublayer below it is in the water, and
// its water force is reported as the table counts it.
TEST(PressureForces, WaterForceOfASublayerAtTheTableWithinRounding) {
  auto s = ep_wall(2, 25, 0.2, 3.0, 1.0);
  s->soil.ZWB = 1.7;
  ep_layer(*s, 4, 0.0, 0.4, 18.0, 0.0, 30.0);
  ep_layer(*s, 4, 0.4, 1.7, 18.0, 0.0, 30.0);
  ep_layer(*s, 4, 1.7, 5.0, 18.0, 0.0, 30.0);
  const auto run = run_epress(*s);
  ASSERT_FALSE(run.ended) << run.message;
  const PressureTables& p = s->pressure;
  ASSERT_EQ(p.IWT, 3);
  ASSERT_LT(p.ZTOP[2], 1.7);
  EXPECT_TRUE(p.BELOWW[2]);
  EXPECT_EQ(p.PW1[2], 0.0);
  EXPECT_NEAR(p.PW2[2], -0.5 * double(9.81f) * 1.3 * 1.3, 1e-9);
}

// The single surcharge of the SURCHARGE record is integrated over the
// sublayers above the excavation line in relative depths z/HF: soil that
// starts above the wall top with no free height has nothing to scale by,
// and takes no surcharge force.
TEST(PressureForces, SingleSurchargeWithoutFreeHeightAddsNothing) {
  auto s = ep_wall(1, 20, 12.0, 0.0, 12.0);
  s->soil.PSUR = 1000.0;
  s->soil.XSUR = 24.0;
  ep_layer(*s, 4, -24.0, 300.0, 0.07, 0.0, 30.0);
  const auto run = run_epress(*s);
  ASSERT_FALSE(run.ended) << run.message;
  ASSERT_EQ(s->pressure.IEXC, 2);
  EXPECT_EQ(s->pressure.PA1[0], 0.0);
  EXPECT_NEAR(s->pressure.PA2[0], 0.5 * s->pressure.KA[0] * 24.0 * 24.0 * 0.07, 1e-9);
}

// ---------------------------------------------------------------- run ends

// A wall too long for a table in one-inch steps ends with the storage
// message instead of exhausting the memory.
TEST(PressureProfile, TableBeyondStorageIsAnErrorStop) {
  auto s = ep_wall(1, 409, 600.0, 120.0, 12.0);
  ep_layer(*s, 4, 0.0, 300.0, 0.07, 0.0, 30.0);
  const auto run = run_epress(*s);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.kind, RunEnd::Kind::ErrorStop);
  EXPECT_EQ(run.message, kTooMuchData);
}

TEST(PressureProfile, NoSublayerAtTheFreeHeightStopsWithCodeOne) {
  auto s = ep_wall(1, 30, 12.0, 400.0, 12.0);
  ep_layer(*s, 4, 0.0, 300.0, 0.07, 0.0, 30.0);
  const auto run = run_epress(*s);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.kind, RunEnd::Kind::StopCode);
  EXPECT_EQ(run.message, "1");
  // The soil block is the last thing written.
  const size_t soil = run.report.find("SOIL INFORMATION");
  ASSERT_NE(soil, std::string::npos);
  EXPECT_EQ(run.report.find("EFFECTIVE OVERBURDEN STRESS"), std::string::npos);
}

// Twenty layers cut twice need 22 sublayers: all are listed, then the stop
// says why: "2", or "1" when none lies at the free height either.
TEST(PressureProfile, MoreThanTwentySublayersStopWithCodeTwo) {
  for (double hf : {15.0, 500.0}) {
    auto s = ep_wall(1, 30, 12.0, hf, 12.0);
    s->soil.ZWB = 25.0;
    for (int i = 0; i < 20; ++i) ep_layer(*s, 4, 10.0 * i, 10.0 * (i + 1), 0.07, 0.0, 30.0);
    const auto run = run_epress(*s);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.kind, RunEnd::Kind::StopCode);
    EXPECT_EQ(run.message, hf < 200.0 ? "2" : "1");
    const int nz = hf < 200.0 ? 22 : 21;
    EXPECT_EQ(s->pressure.NZ, nz);
    EXPECT_NE(run.report.find("\n        " + std::to_string(nz) + "      0.8"), std::string::npos)
        << hf;
  }
}

struct BadInput {
  const char* name;
  double hf, zwb, beta;
  bool surcharge;
  const char* text;
};

// Input the profile cannot be built from ends the run with a message that
// names the record, before any division by zero or negative thickness.
TEST(PressureProfile, UnusableInputEndsWithItsRecord) {
  const BadInput cases[] = {
      {"excavation above the soil", 12.0, 1.0e6, 0.0, false, "record SOILWALL"},
      {"water above the soil", 120.0, 0.0, 0.0, false, "record SOILWALL"},
      {"surcharges without free height", 24.0, 1.0e6, 0.0, true,
       "record SOILWALL, field 1 `HF` (free height: depth of the excavation line): listed "
       "surcharge loads (SURLOAD) need a free height"},
      {"slope as steep as the failure plane", 120.0, 1.0e6, 45.0, false,
       "record SOILWALL, field 8 `BETA` (slope of the backfill surface): must be less than "
       "45 + PHI/2 degrees"},
  };
  for (const BadInput& c : cases) {
    auto s = ep_wall(1, 30, 12.0, c.hf, 12.0);
    s->soil.ZWB = c.zwb;
    s->soil.BETA = c.beta;
    if (c.surcharge) {
      s->soil.HF = 0.0;
      ep_surload(*s, 1, 100.0, 24.0, 0.0, 0.0);
    }
    ep_layer(*s, 1, c.surcharge ? 0.0 : 24.0, 300.0, 0.07, 5.0, 0.0);
    const auto run = run_epress(*s);
    ASSERT_TRUE(run.ended) << c.name;
    EXPECT_EQ(run.kind, RunEnd::Kind::InputError) << c.name;
    EXPECT_NE(run.message.find(c.text), std::string::npos) << c.name << ": " << run.message;
    EXPECT_EQ(run.report.find("nan"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace korven
