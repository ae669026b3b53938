// The soil records: when they are read, what is stored, the values each soil
// type leaves out, and the runs they end.
#include <memory>
#include <string>

#include "engine/run_end.h"
#include "engine/store.h"
#include "gtest/gtest.h"
#include "input/soil.h"
#include "run_case.h"

namespace korven {
namespace {

// A store ready for the earth-pressure step of a problem.
std::unique_ptr<Store> soil_store(int iunit, int kep, int kpygen) {
  auto s = std::make_unique<Store>();
  ControlTables& c = s->control;
  c.IUNIT = iunit;
  c.labels = unit_labels(iunit);
  c.KEP = kep;
  c.KPYGEN = kpygen;
  c.NINC = 10;
  c.DX = 12.0;
  c.HWALL = 120.0;
  return s;
}

// SOILWALL, SURCHARGE, two listed loads, and two layers: a sand whose unused
// cohesion and E50 are given, then a soft clay.
const std::string kSoil =
    "60 24 12 30 70 1.1 1 5 -3\n"
    "0.5 10 100 20 2 15\n"
    "2\n1 1000 1500 0 200 1\n3 2 2500 600 0 0.5\n"
    "2 0 0\n"
    "4 0 72\n0.07 500 30 0.01 90 0.4\n0.075 600 32 0.02 100 0.5\n"
    "1 72 240\n0.06 5 20 0.02 50 1\n0.065 8 25 0.01 60 1.2\n";

TEST(SoilInput, RecordsAreStoredAndNormalised) {
  auto s = soil_store(1, 0, 2);
  const auto run = testing::run_step(*s, kSoil + "END", read_earth_pressure);
  ASSERT_FALSE(run.ended) << run.message;
  const SoilTables& t = s->soil;
  EXPECT_EQ(t.HF, 60.0);
  EXPECT_EQ(t.WA, 24.0);
  EXPECT_EQ(t.WP, 12.0);
  EXPECT_EQ(t.ZWB, 30.0);
  EXPECT_EQ(t.ZWE, 70.0);
  EXPECT_EQ(t.FMOD, 1.1);
  EXPECT_EQ(t.KWATER, 1);
  EXPECT_EQ(t.BETA, 5.0);
  EXPECT_EQ(t.BETAE, -3.0);
  EXPECT_EQ(t.WCUR, 24.0);
  EXPECT_EQ(t.FTCONV, 12.0);
  EXPECT_EQ(t.QUNI, 0.5);
  EXPECT_EQ(t.BSUR, 15.0);
  ASSERT_EQ(t.NSUR, 2);
  EXPECT_EQ(t.KSUR[1], 3);
  EXPECT_EQ(t.SX[0], 1500.0);  // inches stay inches
  EXPECT_EQ(t.SWIDTH[1], 600.0);
  EXPECT_EQ(t.SFACT[1], 0.5);
  EXPECT_EQ(t.NL, 2);
  EXPECT_EQ(t.KCYC, 0);
  EXPECT_EQ(t.NCYC, 0.0);
  // Sand: cohesion and E50 dropped at both ends.
  EXPECT_EQ(t.LTYPE[0], 4);
  EXPECT_EQ(t.C[0], 0.0);
  EXPECT_EQ(t.CB[0], 0.0);
  EXPECT_EQ(t.E50[0], 0.0);
  EXPECT_EQ(t.E50B[0], 0.0);
  EXPECT_EQ(t.PHI[0], 30.0);
  EXPECT_EQ(t.KPYB[0], 100.0);
  // Soft clay: friction angle and subgrade modulus dropped.
  EXPECT_EQ(t.LTOP[1], 72.0);
  EXPECT_EQ(t.THICK[1], 168.0);
  EXPECT_EQ(t.PHI[1], 0.0);
  EXPECT_EQ(t.PHIB[1], 0.0);
  EXPECT_EQ(t.KPY[1], 0.0);
  EXPECT_EQ(t.KPYB[1], 0.0);
  EXPECT_EQ(t.C[1], 5.0);
  EXPECT_EQ(t.E50B[1], 0.01);
  EXPECT_EQ(t.KOPTB[1], 1.2);
  EXPECT_EQ(t.KCLAY, 1);
  EXPECT_EQ(t.KCLAYW, 1);
  EXPECT_EQ(t.GAMW, 0.035999998450279236);
  EXPECT_EQ(run.report, "") << "the soil records have no echo of their own";
  EXPECT_EQ(s->run.input.read_text("NEXT", 3), "END") << "every soil record read";
}

// The values each type keeps: bit k of the mask stands for C, PHI, E50, KPY,
// KOPT (k = 0..4), and GAM is always kept.
TEST(SoilInput, EachTypeDropsTheValuesItDoesNotUse) {
  struct Case {
    int type;
    unsigned kept;
  };
  for (const Case& k : {Case{1, 0b10101}, Case{2, 0b11101}, Case{3, 0b10101}, Case{4, 0b11010},
                        Case{5, 0b11111}, Case{6, 0b10001}, Case{7, 0b11101}, Case{8, 0b11111}}) {
    SCOPED_TRACE(k.type);
    auto s = soil_store(1, 0, 2);
    const std::string in = "60 12 12 0 0 1 0 0 0\n0 0 0 0 0 0\n0\n1 1 0\n" +
                           std::to_string(k.type) + " 0 100\n1 2 3 4 5 6\n7 8 9 10 11 12\n";
    const auto run = testing::run_step(*s, in, read_earth_pressure);
    ASSERT_FALSE(run.ended) << run.message;
    const SoilTables& t = s->soil;
    const double top[] = {t.C[0], t.PHI[0], t.E50[0], t.KPY[0], t.KOPT[0]};
    const double bot[] = {t.CB[0], t.PHIB[0], t.E50B[0], t.KPYB[0], t.KOPTB[0]};
    for (int v = 0; v < 5; ++v) {
      const bool kept = (k.kept >> v) & 1u;
      EXPECT_EQ(top[v], kept ? v + 2.0 : 0.0) << "top value " << v;
      EXPECT_EQ(bot[v], kept ? v + 8.0 : 0.0) << "bottom value " << v;
    }
    EXPECT_EQ(t.GAM[0], 1.0);
    EXPECT_EQ(t.GAMB[0], 7.0);
    EXPECT_EQ(t.KCLAY, k.type <= 3 ? 1 : 0);
  }
}

TEST(SoilInput, SiSurchargeDistancesAreGivenInMillimetres) {
  auto s = soil_store(2, 0, 2);
  s->control.DX = 0.5;
  const std::string in = "3 1 1 0 0 1 0 0 0\n0 0 0 0 0 0\n1\n3 10 1500 250 4000 1\n0 1 100\n";
  const auto run = testing::run_step(*s, in, read_earth_pressure);
  ASSERT_FALSE(run.ended) << run.message;
  EXPECT_EQ(s->soil.SX[0], 1.5);
  EXPECT_EQ(s->soil.SWIDTH[0], 0.25);
  EXPECT_EQ(s->soil.SY[0], 4.0);
  EXPECT_EQ(s->soil.SLOAD[0], 10.0);
  EXPECT_EQ(s->soil.NCYC, 100.0);
  EXPECT_EQ(s->soil.FTCONV, 0.30479999631643295);
  EXPECT_EQ(s->soil.GAMW, 9.8100004196167);
}

// A clay that starts at or below the wall height is not a clay in the wall.
TEST(SoilInput, ClayInWallFlagFollowsTheWallHeight) {
  for (double top : {119.0, 120.0}) {
    auto s = soil_store(1, 0, 2);
    const std::string in = "60 12 12 0 0 1 0 0 0\n0 0 0 0 0 0\n0\n2 0 0\n4 0 " +
                           std::to_string(top) + "\n1 0 30 0 0 0\n1 0 30 0 0 0\n3 " +
                           std::to_string(top) + " 300\n1 5 0 0 0 0\n1 5 0 0 0 0\n";
    const auto run = testing::run_step(*s, in, read_earth_pressure);
    ASSERT_FALSE(run.ended) << run.message;
    EXPECT_EQ(s->soil.KCLAY, 1);
    EXPECT_EQ(s->soil.KCLAYW, top < 120.0 ? 1 : 0) << top;
  }
}

// Without generated pressure or curves nothing of the soil is read, and the
// soil of an earlier problem stays.
TEST(SoilInput, SoilRecordsOnlyWhenAGeneratorNeedsThem) {
  auto s = soil_store(1, 0, 2);
  ASSERT_FALSE(testing::run_step(*s, kSoil, read_earth_pressure).ended);
  s->control.KPYGEN = 0;
  const auto run = testing::run_step(*s, "END", read_earth_pressure);
  ASSERT_FALSE(run.ended) << run.message;
  EXPECT_EQ(s->run.input.line_number(), 0);
  EXPECT_EQ(s->soil.NL, 2);
  EXPECT_EQ(s->soil.HF, 60.0);
}

// The soil records are read before the generator runs: here it ends for
// want of a table file, with the records in place.
TEST(SoilInput, GeneratedEarthPressureEndsAfterTheSoilRecords) {
  auto s = soil_store(1, 3, 0);
  const auto run = testing::run_step(*s, kSoil, read_earth_pressure);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.kind, RunEnd::Kind::InputError);
  EXPECT_NE(run.message.find("earth-pressure table file"), std::string::npos) << run.message;
  EXPECT_EQ(s->soil.NL, 2);
  EXPECT_EQ(s->soil.LTOP[1], 72.0);
}

struct EndCase {
  const char* name;
  int kep;
  std::string input;
  RunEnd::Kind kind;
  const char* text;
};

class SoilRunEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(SoilRunEnds, EndsWithItsMessage) {
  const EndCase& e = GetParam();
  auto s = soil_store(1, e.kep, 2);
  const auto run = testing::run_step(*s, e.input, read_earth_pressure);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.kind, e.kind);
  EXPECT_NE(run.message.find(e.text), std::string::npos) << run.message;
}

const std::string kWallSur = "60 12 12 0 0 1 0 0 0\n0 0 0 0 0 0\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SoilRunEnds,
    ::testing::Values(
        EndCase{"layers_21", 0, kWallSur + "0\n21 1 0\n", RunEnd::Kind::ErrorStop, kTooMuchData},
        EndCase{"surcharges_51", 0, kWallSur + "51\n", RunEnd::Kind::ErrorStop, kTooMuchData},
        EndCase{"layer_upside_down", 0, kWallSur + "0\n1 1 0\n1 100 50\n1 1 0 0 0 0\n1 1 0 0 0 0\n",
                RunEnd::Kind::InputError, "soil layer 1 (LAYER): its bottom must lie below"},
        EndCase{"layer_without_thickness", 0,
                kWallSur + "0\n2 1 0\n1 0 50\n1 1 0 0 0 0\n1 1 0 0 0 0\n1 50 50\n1 1 0 0 0 0\n"
                           "1 1 0 0 0 0\n",
                RunEnd::Kind::InputError, "soil layer 2 (LAYER)"},
        EndCase{"surcharges_without_free_height", 1,
                "1\n0 1\n0 12 12 0 0 1 0 0 0\n0 0 0 0 0 0\n1\n1 10 20 0 0 1\n0 1 0\n",
                RunEnd::Kind::InputError,
                "record SOILWALL, field 1 `HF` (free height: depth of the excavation line): listed "
                "surcharge loads (SURLOAD)"},
        EndCase{"negative_cohesion", 0,
                kWallSur + "0\n1 1 0\n1 0 50\n0.07 5 0 0 0 0\n0.07 -1 0 0 0 0\n",
                RunEnd::Kind::InputError, "soil layer 1 (LAYER): unit weight, strength"},
        EndCase{"missing_layer_records", 0, kWallSur + "0\n1 1 0\n1 0 50\n",
                RunEnd::Kind::InputError, "LAYERTOP"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST(SoilInput, TwentyLayersFit) {
  auto s = soil_store(1, 0, 2);
  std::string in = kWallSur + "0\n20 1 0\n";
  for (int i = 0; i < 20; ++i) {
    in += "1 " + std::to_string(10 * i) + " " + std::to_string(10 * i + 10) +
          "\n1 1 0 0 0 0\n1 1 0 0 0 0\n";
  }
  in += "0\n";
  const auto run = testing::run_step(*s, in, read_earth_pressure);
  ASSERT_FALSE(run.ended) << run.message;
  EXPECT_EQ(s->soil.NL, 20);
  EXPECT_EQ(s->soil.LTOP[19], 190.0);
}

}  // namespace
}  // namespace korven
