// The station model: spreading table rows over the stations (DISTRIB), the
// rigidity of every station (EISTA), the hinge model and the check beyond
// the tip.
#include "solver/stations.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/run_end.h"
#include "engine/store.h"
#include "gtest/gtest.h"

namespace korven {
namespace {

// NINC is set before clear_stations so the clearing spans the new wall; the loops over -3..13 for
// NINC 10 show the arrays reach three stations past each end.
std::unique_ptr<Store> wall(int ninc, double dx, int iunit) {
  auto s = std::make_unique<Store>();
  s->control.NINC = ninc;
  s->control.DX = dx;
  s->control.IUNIT = iunit;
  clear_stations(*s);
  return s;
}

// q goes in the second of the six row values, the Q slot in the order EI, Q, S, T, R, P that
// EveryArrayOfTheRowIsSpread checks.
TableRow qrow(int from, int to, int contd, double q) {
  return TableRow{from, to, contd, {0.0, q, 0.0, 0.0, 0.0, 0.0}, "row"};
}

struct DistribCase {
  const char* name;
  std::vector<TableRow> rows;
  std::vector<double> q;  // expected Q at stations 0..10
};

class DistribTest : public ::testing::TestWithParam<DistribCase> {};

TEST_P(DistribTest, SpreadsRowsOverStations) {
  auto s = wall(10, 12.0, 1);
  DISTRIB(*s, GetParam().rows);
  for (int j = 0; j <= 10; ++j)
    EXPECT_DOUBLE_EQ(s->stations.Q[j], GetParam().q[j]) << "station " << j;
  // Stations outside 0..NINC, fictitious ones included, receive nothing from rows that stay inside
  // the wall.
  for (int j : {-3, -2, -1, 11, 12, 13}) EXPECT_EQ(s->stations.Q[j], 0.0);
}

// In continued_pair Q rises linearly from 0 at station 0 to 10 at station 10 with halved ends, so
// station 5 gets 5 and station 10 gets half of 10. In chained, station 4 gets 4 as two halves of 4
// from the ranges that meet there. A row left open, as in left_open, spreads nothing, while an
// isolated row before it is still spread.
INSTANTIATE_TEST_SUITE_P(
    Rows, DistribTest,
    ::testing::Values(
        // Interior stations the full value, end stations half of it.
        DistribCase{"isolated", {qrow(2, 6, 0, 10)}, {0, 0, 5, 10, 10, 10, 5, 0, 0, 0, 0}},
        DistribCase{"single_station", {qrow(4, 4, 0, 10)}, {0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0}},
        // The FROM of the closing row (99) is not used.
        DistribCase{"continued_pair",
                    {qrow(0, 0, 1, 0), qrow(99, 10, 0, 10)},
                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 5}},
        DistribCase{"left_open", {qrow(2, 6, 1, 10)}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        DistribCase{"isolated_then_open",
                    {qrow(1, 1, 0, 3), qrow(2, 6, 1, 10)},
                    {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Two halves meet at the shared station.
        DistribCase{"meeting_ranges",
                    {qrow(0, 4, 0, 10), qrow(4, 8, 0, 10)},
                    {5, 10, 10, 10, 10, 10, 10, 10, 5, 0, 0}},
        // A middle row closes one range and opens the next at its TO.
        DistribCase{"chained",
                    {qrow(0, 0, 1, 0), qrow(7, 4, 1, 4), qrow(0, 8, 0, 0)},
                    {0, 1, 2, 3, 4, 3, 2, 1, 0, 0, 0}},
        // After a closing row a new opening row starts a range of its own.
        DistribCase{"two_pairs",
                    {qrow(0, 0, 1, 2), qrow(0, 2, 0, 2), qrow(6, 6, 1, 4), qrow(0, 10, 0, 4)},
                    {1, 2, 1, 0, 0, 0, 2, 4, 4, 4, 2}}),
    [](const ::testing::TestParamInfo<DistribCase>& info) { return std::string(info.param.name); });

// Rows may reach the fictitious stations -3 and 13: 4 over -3..1 halves to 2 at -3, and 2 over
// 9..13 halves to 1 at 13.
TEST(Distrib, FictitiousStationsTakeTheirShare) {
  auto s = wall(10, 12.0, 1);
  DISTRIB(*s, {qrow(-3, 1, 0, 4), qrow(9, 13, 0, 2)});
  EXPECT_EQ(s->stations.Q[-3], 2.0);
  EXPECT_EQ(s->stations.Q[-1], 4.0);
  EXPECT_EQ(s->stations.Q[12], 2.0);
  EXPECT_EQ(s->stations.Q[13], 1.0);
}

// One row spreads all six of its values at once, each halved at its end stations 2 and 4.
TEST(Distrib, EveryArrayOfTheRowIsSpread) {
  auto s = wall(10, 12.0, 1);
  DISTRIB(*s, {TableRow{2, 4, 0, {1, 2, 3, 4, 5, 6}, "row"}});
  const StationArrays& st = s->stations;
  const double want[] = {1, 2, 3, 4, 5, 6};
  const StationArray<double>* arr[] = {&st.EI, &st.Q, &st.S, &st.T, &st.R, &st.P};
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ((*arr[x])[2], 0.5 * want[x]);
    EXPECT_EQ((*arr[x])[3], want[x]);
    EXPECT_EQ((*arr[x])[4], 0.5 * want[x]);
  }
}

// The total of a spread range is the trapezoidal integral of its values.
TEST(Distrib, ContinuedRangeTotalIsTrapezoidal) {
  // Values run linearly from 7 at station 3 to 37 at station 33; with halved ends the sum over all
  // stations is 30 intervals × mean 22 = 660.
  auto s = wall(40, 12.0, 1);
  DISTRIB(*s, {qrow(3, 3, 1, 7), qrow(0, 33, 0, 37)});
  double total = 0.0;
  for (int j = -3; j <= 43; ++j) total += s->stations.Q[j];
  EXPECT_NEAR(total, 0.5 * (7 + 37) * 30, 1e-9);
}

struct BadRowCase {
  const char* name;
  std::vector<TableRow> rows;
  RunEnd::Kind kind;
};

class DistribErrorTest : public ::testing::TestWithParam<BadRowCase> {};

// A bad order stops with exactly kStationsNotInOrder; a station out of range is an input error
// whose message carries the row's name, "row", before the station.
TEST_P(DistribErrorTest, EndsTheRun) {
  auto s = wall(10, 12.0, 1);
  try {
    DISTRIB(*s, GetParam().rows);
    FAIL() << "no run end";
  } catch (const RunEnd& e) {
    EXPECT_EQ(e.kind, GetParam().kind);
    if (e.kind == RunEnd::Kind::ErrorStop) {
      EXPECT_EQ(e.message, kStationsNotInOrder);
    } else {
      EXPECT_NE(e.message.find("row: station"), std::string::npos);
    }
  }
}

// With NINC 10 the arrays hold stations -3 to 13, so -4 lies below them and 14 past them; a pair's
// range runs here from 5 down to 3, which counts as backwards.
INSTANTIATE_TEST_SUITE_P(
    Rows, DistribErrorTest,
    ::testing::Values(
        BadRowCase{"backwards", {qrow(6, 2, 0, 1)}, RunEnd::Kind::ErrorStop},
        // The range of a pair runs from the first FROM to the second TO.
        BadRowCase{"pair_backwards", {qrow(5, 5, 1, 1), qrow(0, 3, 0, 1)}, RunEnd::Kind::ErrorStop},
        BadRowCase{"below_storage", {qrow(-4, 2, 0, 1)}, RunEnd::Kind::InputError},
        BadRowCase{"past_tip", {qrow(2, 14, 0, 1)}, RunEnd::Kind::InputError},
        BadRowCase{"open_past_tip", {qrow(14, 14, 1, 1)}, RunEnd::Kind::InputError},
        BadRowCase{"far_beyond_storage", {qrow(2, 100000, 0, 1)}, RunEnd::Kind::InputError}),
    [](const ::testing::TestParamInfo<BadRowCase>& info) { return std::string(info.param.name); });

// Clearing zeroes Q and EI at every station from -3 to 13, but it keeps Y at station 5 inside the
// wall while zeroing it at 12 and 13.
TEST(Stations, ClearingLeavesEarlierDeflectionsInsideTheWall) {
  auto s = wall(10, 12.0, 1);
  for (int j = -3; j <= 13; ++j) {
    s->stations.Q[j] = s->stations.EI[j] = s->stations.Y[j] = 1.0;
  }
  clear_stations(*s);
  for (int j = -3; j <= 13; ++j) EXPECT_EQ(s->stations.Q[j] + s->stations.EI[j], 0.0);
  EXPECT_EQ(s->stations.Y[5], 1.0);
  EXPECT_EQ(s->stations.Y[12], 0.0);
  EXPECT_EQ(s->stations.Y[13], 0.0);
}

// ---------------------------------------------------------------- EISTA

// Elastic cross section k (1-based) with E*I = top at the top and bot at the bottom.
void elastic(Store& s, int k, double top, double bot, double dsec = 0.0) {
  SectionTables& sec = s.sections;
  sec.KNONL[k - 1] = 0;
  sec.ITOP[k - 1] = top;
  sec.ETOP[k - 1] = 1.0;
  sec.IBOT[k - 1] = bot / 2.0;
  sec.EBOT[k - 1] = 2.0;
  sec.DSEC[k - 1] = dsec;
  s.control.NXSEC = std::max(s.control.NXSEC, k);
}

void wall_section(Store& s, int i, double xtop, double xbot, int isect) {
  // XTOP and XBOT are in ft for IUNIT 1 and m for IUNIT 2 in these tests; ISECT is a 1-based
  // cross-section number.
  s.control.XTOP[i - 1] = xtop;
  s.control.XBOT[i - 1] = xbot;
  s.control.ISECT[i - 1] = isect;
  s.control.NWSEC = std::max(s.control.NWSEC, i);
}

struct EistaCase {
  const char* name;
  int station;
  double ei;
};

class EistaSections : public ::testing::TestWithParam<EistaCase> {};

// English: sections 0-10 ft (tapered 100 to 200) and 10-20 ft (500 to 1500),
// h = 12 in, so station j lies at j ft.
TEST_P(EistaSections, PicksSectionAndInterpolates) {
  // Stations 21 to 24 lie below the last section's bottom at 20 ft.
  auto s = wall(24, 12.0, 1);
  elastic(*s, 1, 100, 200);
  elastic(*s, 2, 500, 1500);
  wall_section(*s, 1, 0, 10, 1);
  wall_section(*s, 2, 10, 20, 2);
  EISTA(*s, false);
  EXPECT_DOUBLE_EQ(s->stations.EI[GetParam().station], GetParam().ei);
}

// Inside a section EI follows the line from top to bottom: station 5 gets 100 + 5/10 × 100 = 150
// and station 15 gets 500 + 5/10 × 1000 = 1000; below the last section its bottom value, 1500,
// holds.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, EistaSections,
    ::testing::Values(EistaCase{"top", 0, 100}, EistaCase{"inside_first", 5, 150},
                      // The first section whose bottom is not above x: section 1, bottom value.
                      EistaCase{"shared_boundary", 10, 200}, EistaCase{"inside_second", 15, 1000},
                      EistaCase{"last_bottom", 20, 1500}, EistaCase{"below_last", 24, 1500}),
    [](const ::testing::TestParamInfo<EistaCase>& info) { return std::string(info.param.name); });

// With h = 1 m, station 7 lies in the gap from 5 to 10 m and takes section 2's line extended
// upward: 500 + (7 - 10) × 100 = 200; station 12 gets 500 + 2 × 100 = 700.
TEST(Eista, GapTakesTheNextSectionExtrapolated) {
  auto s = wall(20, 1.0, 2);  // SI: x = j*h in meters
  elastic(*s, 1, 100, 100);
  elastic(*s, 2, 500, 1500);
  wall_section(*s, 1, 0, 5, 1);
  wall_section(*s, 2, 10, 20, 2);
  EISTA(*s, false);
  EXPECT_DOUBLE_EQ(s->stations.EI[5], 100.0);
  EXPECT_DOUBLE_EQ(s->stations.EI[7], 500.0 + (7.0 - 10.0) * 1000.0 / 10.0);
  EXPECT_DOUBLE_EQ(s->stations.EI[12], 700.0);
}

// Stations 0 to 4 lie at 0 to 2 m, not below the section's top at 2 m, and take 300; station 6 at
// 3 m gets 300 + 1 × 600/3 = 500.
TEST(Eista, AboveTheFirstSectionTakesItsTopValue) {
  auto s = wall(10, 0.5, 2);
  elastic(*s, 1, 300, 900);
  wall_section(*s, 1, 2, 5, 1);
  EISTA(*s, false);
  for (int j = 0; j <= 4; ++j) EXPECT_DOUBLE_EQ(s->stations.EI[j], 300.0);
  EXPECT_DOUBLE_EQ(s->stations.EI[6], 300.0 + (3.0 - 2.0) * 600.0 / 3.0);
  EXPECT_DOUBLE_EQ(s->stations.EI[10], 900.0);
}

// Moment-curvature table (0,0) (1e-5,100) (2e-5,150) (4e-5,160).
void nonlinear(Store& s, int k, double dsec = 0.0) {
  // The initial secant of this table is 100/1e-5 = 1e7, which the straight and small-curvature
  // cases expect.
  SectionTables& sec = s.sections;
  sec.KNONL[k - 1] = 1;
  sec.MCPTS[k - 1] = 4;
  const double phi[] = {0, 1e-5, 2e-5, 4e-5};
  const double mom[] = {0, 100, 150, 160};
  for (int p = 0; p < 4; ++p) {
    sec.MCPHI[k - 1][p] = phi[p];
    sec.MCMOM[k - 1][p] = mom[p];
  }
  sec.DSEC[k - 1] = dsec;
  s.control.NXSEC = std::max(s.control.NXSEC, k);
}

// Deflections of constant curvature phi (sign given) at every station.
void bend(Store& s, double phi) {
  // Y = phi x²/2 makes the second difference (Y[j-1] - 2Y[j] + Y[j+1])/h² exactly phi; filling -1
  // to NINC+1 gives stations 0 and NINC their outer neighbours.
  const double h = s.control.DX;
  for (int j = -1; j <= s.control.NINC + 1; ++j) s.stations.Y[j] = 0.5 * phi * (j * h) * (j * h);
}

struct SecantCase {
  const char* name;
  double phi;
  double ei;
};

class EistaSecant : public ::testing::TestWithParam<SecantCase> {};

TEST_P(EistaSecant, FollowsTheMomentCurvatureTable) {
  auto s = wall(10, 0.5, 2);
  nonlinear(*s, 1);
  wall_section(*s, 1, 0, 5, 1);
  bend(*s, GetParam().phi);
  EISTA(*s, false);
  // The tolerance scales with the expected EI, so each case is held to about nine significant
  // digits.
  for (int j : {0, 4, 10}) EXPECT_NEAR(s->stations.EI[j], GetParam().ei, 1e-9 * GetParam().ei);
}

// Between points the moment is interpolated, 1.5e-5 giving 125; a negative curvature uses its
// size, 3e-5 giving 155 between 150 and 160; past the last point the moment stays 160, so EI =
// 160/1e-4 = 1.6e6. Up to the second point, and below a small curvature, the initial secant 1e7
// holds.
INSTANTIATE_TEST_SUITE_P(Rules, EistaSecant,
                         ::testing::Values(SecantCase{"straight", 0.0, 1e7},
                                           SecantCase{"below_threshold", 5e-9, 1e7},
                                           SecantCase{"at_second_point", 1e-5, 1e7},
                                           SecantCase{"between_points", 1.5e-5, 125.0 / 1.5e-5},
                                           SecantCase{"negative_curvature", -3e-5, 155.0 / 3e-5},
                                           SecantCase{"at_last_point", 4e-5, 160.0 / 4e-5},
                                           SecantCase{"beyond_last_point", 1e-4, 160.0 / 1e-4}),
                         [](const ::testing::TestParamInfo<SecantCase>& info) {
                           return std::string(info.param.name);
                         });

// A one-point table has no initial secant, so a straight station keeps its
// rigidity; a bent one lies beyond the last point and takes M1/phi.
TEST(Eista, TableOfOnePoint) {
  // Each case gives the single point (phi1, M1), the curvature applied and the EI expected at
  // station 3, where 42 is the rigidity held before the call.
  struct {
    double phi1, m1, phi, ei;
  } cases[] = {{0.0, 0.0, 0.0, 42.0},
               {0.0, 0.0, 2e-5, 0.0},
               {1e-5, 50.0, 2e-5, 50.0 / 2e-5},
               {1e-5, 50.0, 5e-6, 42.0}};
  for (const auto& c : cases) {
    auto s = wall(10, 0.5, 2);
    nonlinear(*s, 1);
    s->sections.MCPTS[0] = 1;
    s->sections.MCPHI[0][0] = c.phi1;
    s->sections.MCMOM[0][0] = c.m1;
    wall_section(*s, 1, 0, 5, 1);
    for (int j = 0; j <= 10; ++j) s->stations.EI[j] = 42.0;
    bend(*s, c.phi);
    EISTA(*s, false);
    // Where the expected EI is 0 the tolerance is 0 too, so the second case must give exactly
    // zero.
    EXPECT_NEAR(s->stations.EI[3], c.ei, 1e-9 * c.ei) << c.phi1 << " " << c.phi;
    // section_ei_top is 0 for a one-point table, whatever its point.
    EXPECT_EQ(section_ei_top(*s, 1), 0.0);
  }
}

TEST(Eista, InitialSecantIsWhatTheEchoShows) {
  auto s = wall(10, 0.5, 2);
  nonlinear(*s, 1);
  elastic(*s, 2, 300, 900);
  // 100/1e-5 = 1e7 for the nonlinear section, and ETOP × ITOP = 300 for the elastic one.
  EXPECT_DOUBLE_EQ(section_ei_top(*s, 1), 1e7);
  EXPECT_DOUBLE_EQ(section_ei_top(*s, 2), 300.0);
}

struct AdjustCase {
  const char* name;
  int iunit;
  bool after_solve;
  int kadj;
  double factor;  // expected EI / unadjusted EI
};

class EistaAdjust : public ::testing::TestWithParam<AdjustCase> {};

// Station 0 lies in elastic section 1 and station 10 at or below nonlinear section 2, whose
// initial secant 1e7 applies because bend(0) leaves the wall straight; both sections have DSEC 24.
TEST_P(EistaAdjust, ScalesByWidthOverDiameter) {
  const AdjustCase& c = GetParam();
  auto s = wall(10, c.iunit == 1 ? 12.0 : 0.5, c.iunit);
  elastic(*s, 1, 1000, 1000, 24.0);
  nonlinear(*s, 2, 24.0);
  wall_section(*s, 1, 0, 2, 1);
  wall_section(*s, 2, 3, 5, 2);
  s->control.KADJ = c.kadj;
  s->soil.WA = 36.0;
  bend(*s, 0.0);
  EISTA(*s, c.after_solve);
  EXPECT_DOUBLE_EQ(s->stations.EI[0], 1000.0 * c.factor);
  EXPECT_DOUBLE_EQ(s->stations.EI[10], 1e7 * c.factor);
}

// In English units WA 36 over DSEC 24 gives 1.5; the SI case expects 1500 for the same numbers,
// 1000 times the English factor. Nothing is scaled before the first solve or with KADJ 2.
INSTANTIATE_TEST_SUITE_P(Cases, EistaAdjust,
                         ::testing::Values(AdjustCase{"english_after_solve", 1, true, 1, 1.5},
                                           AdjustCase{"si_after_solve", 2, true, 1, 1500.0},
                                           AdjustCase{"before_first_solve", 1, false, 1, 1.0},
                                           AdjustCase{"kadj_other", 2, true, 2, 1.0}),
                         [](const ::testing::TestParamInfo<AdjustCase>& info) {
                           return std::string(info.param.name);
                         });

// DSEC 0 passes while no adjustment is made, and it is refused only once EISTA is asked to adjust.
TEST(Eista, AdjustmentWithoutDiameterEndsTheRun) {
  auto s = wall(10, 12.0, 1);
  elastic(*s, 1, 1000, 1000, 0.0);
  wall_section(*s, 1, 0, 10, 1);
  s->control.KADJ = 1;
  s->soil.WA = 36.0;
  EISTA(*s, false);  // no adjustment before the first solve
  try {
    EISTA(*s, true);
    FAIL();
  } catch (const RunEnd& e) {
    EXPECT_EQ(e.kind, RunEnd::Kind::InputError);
    EXPECT_NE(e.message.find("KADJ"), std::string::npos);
  }
}

TEST(Eista, NoWallSectionEndsTheRun) {
  auto s = wall(10, 12.0, 1);
  try {
    EISTA(*s, false);
    FAIL();
  } catch (const RunEnd& e) {
    EXPECT_EQ(e.kind, RunEnd::Kind::InputError);
    EXPECT_NE(e.message.find("NWSEC"), std::string::npos);
  }
}

TEST(Eista, UndefinedCrossSectionEndsTheRun) {
  auto s = wall(10, 12.0, 1);
  elastic(*s, 1, 1000, 1000);
  // ISECT 2 names a cross section beyond NXSEC 1.
  wall_section(*s, 1, 0, 10, 2);
  EXPECT_THROW(EISTA(*s, false), RunEnd);
}

// ---------------------------------------------------------------- beyond the tip

struct BeyondCase {
  const char* name;
  // A pointer to member lets each case pick which station array gets the non-zero entry.
  StationArray<double> StationArrays::*array;
  int offset;  // station NINC + offset
  bool stops;
};

class BeyondEnd : public ::testing::TestWithParam<BeyondCase> {};

TEST_P(BeyondEnd, ChecksTheEntriesTheEquationsRead) {
  auto s = wall(10, 12.0, 1);
  (s->stations.*GetParam().array)[10 + GetParam().offset] = 1.0;
  if (GetParam().stops) {
    try {
      check_beyond_end(*s);
      FAIL();
    } catch (const RunEnd& e) {
      EXPECT_EQ(e.kind, RunEnd::Kind::ErrorStop);
      EXPECT_EQ(e.message, kNonZeroBeyondEnd);
    }
  } else {
    EXPECT_NO_THROW(check_beyond_end(*s));
  }
}

// Q and S stop the run at NINC+1 but not at NINC+2; EI and P stop it at NINC+2; Q at the tip and
// at NINC+3 passes.
INSTANTIATE_TEST_SUITE_P(Entries, BeyondEnd,
                         ::testing::Values(BeyondCase{"q_first", &StationArrays::Q, 1, true},
                                           BeyondCase{"s_first", &StationArrays::S, 1, true},
                                           BeyondCase{"ei_second", &StationArrays::EI, 2, true},
                                           BeyondCase{"p_second", &StationArrays::P, 2, true},
                                           BeyondCase{"q_second", &StationArrays::Q, 2, false},
                                           BeyondCase{"s_second", &StationArrays::S, 2, false},
                                           BeyondCase{"q_third", &StationArrays::Q, 3, false},
                                           BeyondCase{"q_tip", &StationArrays::Q, 0, false}),
                         [](const ::testing::TestParamInfo<BeyondCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(BeyondEndCheck, OppositeValuesDoNotHideEachOther) {
  auto s = wall(10, 12.0, 1);
  // 5 and -5 at station 11 would cancel in a sum, yet the check still stops, so each entry counts
  // on its own.
  s->stations.Q[11] = 5.0;
  s->stations.P[11] = -5.0;
  EXPECT_THROW(check_beyond_end(*s), RunEnd);
}

}  // namespace
}  // namespace korven
