// Whole problems under the apparent-pressure options and the soil-movement
// springs: a 30-ft sheet-pile wall in dry sand with 12 ft of free height.
// The station loads above the excavation line follow the diagrams worked by
// hand from Rankine's active force, and a wall on soil springs is in
// equilibrium.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/store.h"
#include "gtest/gtest.h"
#include "korven.h"
#include "run_case.h"
#include "solver_fixture_test.h"

namespace korven {
namespace {

constexpr double kGam = 0.066;   // unit weight of the sand (pci)
constexpr double kH = 144.0;     // free height (in)
constexpr double kH2 = 12.0;     // increment length (in)
constexpr double kWidth = 12.0;  // WA = WP (in)

// Rankine's active coefficient of a level backfill, phi = 32 degrees:
// tan^2(29 degrees).
const double kKa = std::pow(std::tan(29.0 * M_PI / 180.0), 2);

// The wall with earth-pressure option kep, tie backs at the depths given
// (ft), ZWIDTH (in), dry sand from the top to 40 ft.
std::string sand_wall(int kep, const std::vector<double>& ties, double zwidth = 0.0) {
  std::string s = "SHEET-PILE WALL IN DRY SAND, KEP " + std::to_string(kep) + "\n";
  s +=
      "1 0 1 1 0 " + std::to_string(kep) + " 2 0 0 0 " + std::to_string(ties.size()) + " 0 0 0 0\n";
  s += "30 12.0 10.0 0.0001 " + std::to_string(zwidth) + " 12.0 360.0 100 0 0 0\n";
  s += "0.0 30.0 1\n0 0 6 0\nPZ27 SHEET PILE\n18.0 0.0 18.0 12.0 0.0 0.0 0.375 0.375\n"
       "0.0 0.0 0.0 184.2 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0\n0 0 0.0 0 0 0 0 1 2 0\nPZ27\n"
       "0 0\n0\n0\n";
  for (double d : ties) s += std::to_string(d) + " 1.5 29000000.0 20.0 15.0 8.0 20000.0\n";
  s += "144.0 12.0 12.0 1000.0 1000.0 1.0 0 0.0 0.0\n0.0 0.0 0.0 0.0 0.0 0.0\n0\n1 1 0\n";
  s += "4 0.0 480.0\n0.066 0.0 32.0 0.0 90.0 0.0\n0.066 0.0 32.0 0.0 90.0 0.0\n0\n";
  return s;
}

struct WallRun {
  std::unique_ptr<Store> store = std::make_unique<Store>();
  testing::RunOutput out;
};

WallRun run(const std::string& input) {
  WallRun r;
  r.out = testing::run_case(input, r.store.get());
  return r;
}

// The rows of the earth-pressure table file of a run, 13 values each.
std::vector<double> table_file(const std::string& dir) {
  std::istringstream in(testing::read_file(dir + "/eptable.out"));
  int nr = 0;
  in >> nr;
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  EXPECT_EQ(v.size(), 13u * static_cast<size_t>(nr));
  return v;
}

// Earth-pressure load of station j: Q less the prestress of a tie back there.
double earth_load(const Store& s, int j) {
  double q = s.stations.Q[j];
  for (int k = 0; k < s.rows.NSUP; ++k) {
    if (s.rows.sup[k].STA == j) q -= s.rows.sup[k].QSUP;
  }
  return q;
}

// FHWA: the diagram carries 1.3 times Rankine's force Ka gamma H^2/2 over
// the free height. One tie back at 4 ft: rise to 32 in, plateau to 80 in, 0
// at H; plateau 1.3 F/(2H/3). Two at 4 and 8 ft: rise to 32 in, plateau to
// 112 in, 0 at H; plateau 1.3 F/(H - (H - 96 + 48)/3) = 1.3 F/112.
TEST(OptionsRun, FhwaStationLoads) {
  const double F = kKa * kGam * kH * kH / 2;
  const struct {
    std::vector<double> ties;
    double plateau;
    std::vector<double> shares;  // stations 1..12
  } cases[] = {
      {{4.0},
       1.3 * F / (2 * kH / 3),
       {12. / 32, 24. / 32, 1, 1, 1, 1, 60. / 64, 48. / 64, 36. / 64, 24. / 64, 12. / 64, 0}},
      {{4.0, 8.0}, 1.3 * F / 112, {12. / 32, 24. / 32, 1, 1, 1, 1, 1, 1, 1, 24. / 32, 12. / 32, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.ties.size());
    const WallRun r = run(sand_wall(3, k.ties));
    ASSERT_EQ(r.out.status, KORVEN_COMPLETED) << r.out.message;
    EXPECT_NE(r.out.report.find("(ANCHORED WALLS, FHWA)"), std::string::npos);
    // Dry sand without surcharge: the total and the net active force are
    // both Rankine's.
    EXPECT_NEAR(r.store->pressure.FTOT, F, 1e-6 * F);
    EXPECT_NEAR(r.store->pressure.FACT, F, 1e-6 * F);
    const std::vector<double> table = table_file(r.out.dir);
    for (int j = 1; j <= 12; ++j) {
      const double expect = k.plateau * k.shares[j - 1] * kWidth * kH2;
      EXPECT_NEAR(earth_load(*r.store, j), expect, 2e-5 * k.plateau * kWidth * kH2) << j;
      // PTOT of the row at the station's depth in the table file.
      const size_t row = static_cast<size_t>(j * kH2);  // one row per inch from row 0
      ASSERT_LT(13 * row + 1, table.size());
      EXPECT_DOUBLE_EQ(table[13 * row], j * kH2);
      EXPECT_NEAR(table[13 * row + 1], k.plateau * k.shares[j - 1], 5e-5 * k.plateau) << j;
    }
    // Below the excavation line the generated active pressure stays.
    const double below = kKa * kGam * kH * kWidth * kH2;
    EXPECT_NEAR(earth_load(*r.store, 20), below, 2e-5 * below);
  }
}

// Terzaghi and Peck in dry sand: 0.65 Ka gamma H over the whole free
// height, 0.65 * 0.30726 * 0.066 pci * 144 in = 1.8981 psi.
TEST(OptionsRun, TerzaghiPeckSandPlateau) {
  const WallRun r = run(sand_wall(6, {4.0}));
  ASSERT_EQ(r.out.status, KORVEN_COMPLETED) << r.out.message;
  EXPECT_NE(r.out.report.find("(ANCHORED WALLS, TERZAGHI AND PECK)"), std::string::npos);
  EXPECT_EQ(r.out.report.find("* WARNING *"), std::string::npos) << "no clay";
  const double p = 0.65 * kKa * kGam * kH;
  for (int j = 1; j <= 12; ++j) {
    EXPECT_NEAR(earth_load(*r.store, j), p * kWidth * kH2, 2e-5 * p * kWidth * kH2) << j;
  }
}

// Uniform soft clay in SI (the example): KOPT = 0.6 drives the plateau, the
// active pressure at the excavation line 0.6 (10 kPa + 17 kN/m3 x 6 m) =
// 67.2 kPa, reached at H/4 = 1.5 m and held down to H.
TEST(OptionsRun, UniformClaySi) {
  const WallRun r =
      run(testing::read_file(std::string(KORVEN_SOURCE_DIR) + "/examples/uniform-clay-si.dat"));
  ASSERT_EQ(r.out.status, KORVEN_COMPLETED) << r.out.message;
  EXPECT_NE(r.out.report.find("(ANCHORED WALLS IN UNIFORM CLAY LAYER)"), std::string::npos);
  EXPECT_EQ(r.out.report.find("* WARNING *"), std::string::npos);
  const double pA = 0.6 * (10.0 + 17.0 * 6.0), h = 0.25;
  for (int j = 1; j <= 24; ++j) {
    const double z = j * h;
    const double p = z < 1.5 ? pA * z / 1.5 : pA;
    EXPECT_NEAR(earth_load(*r.store, j), p * h, 5e-5 * pA * h) << j;
  }
}

// Soil movement above ZWIDTH = 5 ft: stations 1 to 5 take springs and no
// load, station 6 neither, the stations below the table's load. After the
// solve the spring forces, the loads and the soil reaction below balance.
TEST(OptionsRun, SoilMovementWallInEquilibrium) {
  const WallRun r = run(sand_wall(4, {}, 60.0));
  ASSERT_EQ(r.out.status, KORVEN_COMPLETED) << r.out.message;
  const Store& s = *r.store;
  EXPECT_NE(r.out.report.find("* EARTH PRESSURE GENERATED  BASED ON SOIL MOVEMENT"),
            std::string::npos);
  EXPECT_EQ(s.control.NUPY, 5);
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(s.stations.Q[j], 0.0) << j;
  const double below = kKa * kGam * 84.0 * kWidth * kH2;
  EXPECT_NEAR(s.stations.Q[7], below, 5e-5 * below);  // five digits in the table file
  const StationArrays& st = s.stations;
  double springs = 0.0, rest = 0.0, magnitude = 0.0;
  for (int j = 0; j <= s.control.NINC; ++j) {
    const double f = st.QW[j] - st.SW[j] * st.Y[j];
    (j >= 1 && j <= 5 ? springs : rest) += f;
    magnitude += std::fabs(f);
  }
  // The wall leans toward the excavation: the springs push with at least
  // the active and at most the at-rest force of the retained soil. The
  // first spring opens its range of curves and counts half, as every curve
  // at the end of a range does.
  for (int j = 1; j <= 5; ++j) {
    const double z = j * kH2, f = st.QW[j] - st.SW[j] * st.Y[j];
    const double share = (j == 1 ? 0.5 : 1.0) * kGam * z * kWidth * kH2;
    EXPECT_GT(st.Y[j], 0.0) << j;
    EXPECT_GE(f, kKa * share * (1 - 1e-4)) << j;
    EXPECT_LE(f, (1 - std::sin(32.0 * M_PI / 180)) * share * (1 + 1e-4)) << j;
  }
  EXPECT_GT(springs, 0.0);
  EXPECT_NEAR((springs + rest) / magnitude, 0.0, 1e-9);
  const testing::Balance b = testing::balance(s);
  EXPECT_NEAR(b.moment, 0.0, 1e-9);
}

// Springs asked for below the wall tip end the run with a message naming
// ZWIDTH.
TEST(OptionsRun, SpringsBelowTheWallTip) {
  const WallRun r = run(sand_wall(4, {}, 480.0));
  EXPECT_EQ(r.out.status, KORVEN_INPUT_ERROR);
  EXPECT_NE(
      r.out.report.find(
          "record WALL, field 5 `ZWIDTH` (depth where the wall width changes from WA to WP): "),
      std::string::npos)
      << r.out.report;
}

}  // namespace
}  // namespace korven
