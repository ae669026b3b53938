// Whole inputs through the engine: the stiffness, load and support records,
// the p-y modification factors and the specified earth pressure, their echo
// blocks, the station arrays they fill and the runs they end.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run_end.h"
#include "engine/store.h"
#include "gtest/gtest.h"
#include "korven.h"
#include "report/format.h"
#include "run_case.h"
#include "sections/sections.h"
#include "solver/stations.h"

namespace korven {
namespace {

// Elastic general section, DEQ 12, E*I = 1000 * 29e6 = 2.9e10.
const char* const kSection =
    "0 0 0 0\nSTEEL\n12 0 0 0 0 0 0 0\n0 0 0 1000 0 0 0 0 29000000 0 0 0\n"
    "0 0 0 0 0 0 0 0 0\nCAT\n0 0\n";

// One problem of the input data file, English units unless iunit says 2.
struct Problem {
  int iunit = 1;
  int nwsec = 1;
  int npymf = 0;
  int kep = 1;
  int kpygen = 0;
  int ntie = 0;
  int khinge = 0;
  int nwale = 0;
  int kwale = 0;
  int nstrut = 0;
  std::string wall = "10 12 10 0.001 0 12 120 0 0 0 0";  // NINC 10, DX 12 in, WREF 12 in
  std::string wallsec = "0 10 1\n";
  std::string section = kSection;  // the cross section's records
  std::string loads = "0\n";       // LOADCOUNT and LOADROW records
  std::string supports = "0\n";    // RESTCOUNT, RESTRAINT, TIEBACK and STRUT records
  std::string wales;               // WALECOUNT and WALEREC records
  std::string pymod;               // PYMODFLAG and PYMODROW records
  std::string pressure = "0\n";    // EPCOUNT and EPPOINT records (KEP = 1)

  std::string text() const {
    std::ostringstream s;
    s << "LOADS TEST\n"
      << iunit << " 0 " << nwsec << " 1 " << npymf << " " << kep << " " << kpygen << " 0 0 0 "
      << ntie << " " << khinge << " " << nwale << " " << kwale << " " << nstrut << "\n"
      << wall << "\n"
      << wallsec << section << loads << supports << wales << pymod << (kep == 1 ? pressure : "")
      << "0\n";
    return s.str();
  }
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The n lines that follow the first line containing `marker`.
std::vector<std::string> after(const std::string& text, const std::string& marker, int n) {
  const auto all = lines_of(text);
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].find(marker) != std::string::npos) {
      return std::vector<std::string>(
          all.begin() + static_cast<long>(i) + 1,
          all.begin() + static_cast<long>(std::min(all.size(), i + 1 + n)));
    }
  }
  return {};
}

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

const std::string kZeros5 = " 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00";

// Two wall sections meeting at station 6, a continued load pair whose second
// FROM is ignored, a single-station load row, a continued restraint pair, a
// tie back and a strut.
Problem echo_problem() {
  Problem p;
  p.nwsec = 2;
  p.ntie = 1;
  p.nstrut = 1;
  p.nwale = 1;
  p.kwale = 1;
  p.wallsec = "0 6 1\n6 10 1\n";
  p.loads = "3\n2 0 0 0 0 0\n1 99 5 10 100 50\n1 7 7 -5 0 0\n";
  p.supports = "2\n2 4 2 1000 10\n0 6 1 1000 10\n5 1.5 29e6 20 30 8 1e5\n3 10 29e6 30 0 6\n";
  p.wales = "1\n1 2 3 4\n";
  p.pressure = "0\n";
  return p;
}

TEST(LoadsInput, StiffnessAndLoadDataRows) {
  const auto out = testing::run_case(echo_problem().text());
  const auto rows = after(out.report, "     FROM TO CONTD     EI         Q        S", 12);
  const std::vector<std::string> want = {
      "        0      1  2.900E+10" + kZeros5,
      "            6  0  2.900E+10" + kZeros5,
      "        6      1  2.900E+10" + kZeros5,
      "           10  0  2.900E+10" + kZeros5,
      // The continued load pair: FROM only, then TO only; EI at the FROM
      // station as the EI rows placed it (half at the top, 0 off the wall).
      "        0      1  1.450E+10" + kZeros5,
      "            5  0  0.000E+00 1.000E+01 0.000E+00 1.000E+02 0.000E+00 5.000E+01",
      "        7   7  0  2.900E+10-5.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00",
      "        2      1  2.900E+10 0.000E+00 1.000E+03 0.000E+00 1.000E+01 0.000E+00",
      "            6  0  1.450E+10 0.000E+00 1.000E+03 0.000E+00 1.000E+01 0.000E+00",
      // Tie back at 5 ft: S = 1.5*29e6*cos30/(12*20*8), Q = -1e5*(12/96)*cos30.
      "        5   5  0  2.900E+10-1.083E+04 1.962E+04 0.000E+00 0.000E+00 0.000E+00",
      "        3   3  0  2.900E+10 0.000E+00 1.343E+05 0.000E+00 0.000E+00 0.000E+00",
  };
  ASSERT_GE(rows.size(), want.size() + 1) << out.report;
  // rows[0] is the units line.
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(rows[i + 1], want[i]) << "row " << i;
}

// A concrete shaft whose moment-curvature table starts (0,0), (1e-5, 2e6).
const char* const kNonlinearSection =
    "0 0 0 1\nCONCRETE SHAFT\n30.0 0 0 0 39761 0 0 0 3600000\n2 0 0 30.0 0 0 0 0 0 0 0\n"
    "0 4000 0 0 0 0 0 0 0 0\nNONE\n0 0 0 0 8 0.79 1.0 3.0 29000000 60000 1\n"
    "0 0 0 12 0 0 0.2 0.5 6.0 60000\n1 1.0 11.5 0.0 0\n2 1.0 8.13 8.13 0\n3 1.0 0.0 11.5 0\n"
    "4 1.0 -8.13 8.13 0\n5 1.0 -11.5 0.0 0\n6 1.0 -8.13 -8.13 0\n7 1.0 0.0 -11.5 0\n"
    "8 1.0 8.13 -8.13 0\n0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0\n"
    "0 0 0 0 0 0\n0 1\n0 0\n0 5\n0 0\n2.0E6 1.0E-5\n6.0E6 4.0E-5\n8.0E6 1.0E-4\n"
    "9.0E6 5.0E-4\n";

// A nonlinear section has no elastic stiffness row: its EI rows show the
// initial secant rigidity M2/phi2 that the first EISTA gives it.
TEST(LoadsInput, NonlinearSectionShowsItsInitialSecant) {
  Problem p;
  p.section = kNonlinearSection;
  const auto out = testing::run_case(p.text());
  const auto rows = after(out.report, "     FROM TO CONTD     EI         Q        S", 3);
  ASSERT_EQ(rows.size(), 3u) << out.message;
  EXPECT_EQ(rows[1], "        0      1  2.000E+11" + kZeros5);
  EXPECT_EQ(rows[2], "           10  0  2.000E+11" + kZeros5);
}

TEST(LoadsInput, SupportBlocksAndWaleLines) {
  const auto out = testing::run_case(echo_problem().text());
  const auto tie = after(out.report, "      *                  TIE BACK DATA                 *", 8);
  ASSERT_EQ(tie.size(), 8u);
  EXPECT_EQ(tie[2],
            "         DEPTH      AREA    ELASTIC   UNBONDED   HORIZ.    ANCHOR  PRESTRESS.");
  EXPECT_EQ(tie[3], "                            MODULUS    LENGTH    ANGLE    SPACING    FORCE");
  EXPECT_EQ(tie[5], "       5.000E+00 1.500E+00 2.900E+07 2.000E+01 3.000E+01 8.000E+00 1.000E+05");
  EXPECT_EQ(tie[6], "");
  EXPECT_EQ(tie[7], "      * CONSIDER WALES AS SIMPLY SUPPORTED");
  const auto strut =
      after(out.report, "      *               STRUT/RAKER DATA                 *", 8);
  ASSERT_EQ(strut.size(), 8u);
  EXPECT_EQ(strut[2], "         DEPTH      AREA    ELASTIC   UNBONDED   HORIZ.    ANCHOR  ");
  EXPECT_EQ(strut[5], "       3.000E+00 1.000E+01 2.900E+07 3.000E+01 0.000E+00 6.000E+00");
  EXPECT_EQ(strut[7], "      * CONSIDER WALES AS SIMPLY SUPPORTED");
}

TEST(LoadsInput, RowsReachTheStations) {
  auto store = std::make_unique<Store>();
  const auto out = testing::run_case(echo_problem().text(), store.get());
  ASSERT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  const StationArrays& st = store->stations;
  // Continued pair 0..5 rising from 0 to (Q 10, T 100, P -50).
  for (int k = 1; k <= 4; ++k) {
    EXPECT_DOUBLE_EQ(st.T[k], 20.0 * k);
    EXPECT_DOUBLE_EQ(st.P[k], -10.0 * k);  // axial load tension positive inside the engine
  }
  EXPECT_DOUBLE_EQ(st.Q[2], 4.0);
  EXPECT_DOUBLE_EQ(st.Q[7], -5.0);
  EXPECT_DOUBLE_EQ(st.P[5], -25.0);
  // Restraint pair 2..6, halves at the ends; the tie back at 5 and the strut at 3.
  const double cs = std::cos(30.0 * 3.1415998935699463 / 180.0);
  EXPECT_DOUBLE_EQ(st.S[2], 500.0);
  EXPECT_DOUBLE_EQ(st.S[4], 1000.0);
  EXPECT_DOUBLE_EQ(st.S[6], 500.0);
  EXPECT_NEAR(st.S[5], 1000.0 + 22656.25 * cs, 1e-9);
  EXPECT_NEAR(st.S[3], 1000.0 + 2.9e8 / 2160.0, 1e-9);
  EXPECT_NEAR(st.Q[5], 5.0 - 12500.0 * cs, 1e-9);
  EXPECT_DOUBLE_EQ(st.R[3], 10.0);
  // Concentrated-moment table: only the row with a moment holds one.
  const RowTables& r = store->rows;
  EXPECT_EQ(r.NROW, 3);
  EXPECT_EQ(r.MSTA[1], 99);
  EXPECT_DOUBLE_EQ(r.MVAL[1], 100.0 / 24.0);
  EXPECT_EQ(r.MVAL[0], 0.0);
  EXPECT_EQ(r.MVAL[2], 0.0);
  // Support geometry: the tie back at 5 and the strut at 3 are the two
  // levels; the restraint rows are not supports of the excavation.
  EXPECT_EQ(r.NSUPROW, 2);
  EXPECT_DOUBLE_EQ(r.DSUP1, 36.0);
  EXPECT_DOUBLE_EQ(r.DSUPN, 60.0);
  EXPECT_EQ(r.NWREC, 1);
  EXPECT_DOUBLE_EQ(r.wale[0].W3, 4.0);
}

TEST(LoadsInput, SupportStationRoundsHalfAway) {
  auto store = std::make_unique<Store>();
  Problem p;
  p.wall = "20 6 10 0.001 0 12 120 0 0 0 0";
  p.ntie = 1;
  p.nstrut = 1;
  // 7.3 ft = 14.6 stations -> 15; 1.25 ft = 2.5 stations -> 3.
  p.supports = "0\n7.3 1 29e6 20 0 8 0\n1.25 1 29e6 20 0 8\n";
  const auto out = testing::run_case(p.text(), store.get());
  ASSERT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  EXPECT_EQ(store->rows.sup[0].STA, 15);
  EXPECT_EQ(store->rows.sup[1].STA, 3);
}

TEST(LoadsInput, SiSupportUsesMetres) {
  auto store = std::make_unique<Store>();
  Problem p;
  p.iunit = 2;
  p.wall = "10 0.5 0.1 0.001 0 1 5 0 0 0 0";
  p.wallsec = "0 5 1\n";
  p.ntie = 1;
  // 2.2 m / 0.5 m = 4.4 -> station 4; spacing 2 m, WREF 1 m.
  p.supports = "0\n2.2 0.001 2e8 10 15 2 300\n";
  const auto out = testing::run_case(p.text(), store.get());
  ASSERT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  const double cs = std::cos(15.0 * 3.1415998935699463 / 180.0);
  EXPECT_EQ(store->rows.sup[0].STA, 4);
  EXPECT_NEAR(store->stations.S[4], 1e4 * cs, 1e-9);
  EXPECT_NEAR(store->stations.Q[4], -150.0 * cs, 1e-9);
}

// A restraint range left open before the supports spreads nothing, and the
// support that follows still acts at its own station only.
TEST(LoadsInput, OpenRestraintRangeDoesNotSmearTheTieBack) {
  auto store = std::make_unique<Store>();
  Problem p;
  p.ntie = 1;
  p.supports = "1\n2 2 2 1000 0\n6 1 29e6 20 0 12 0\n";
  const auto out = testing::run_case(p.text(), store.get());
  ASSERT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  const double s = 29e6 / (12.0 * 20.0 * 12.0);
  for (int j = 0; j <= 10; ++j) EXPECT_DOUBLE_EQ(store->stations.S[j], j == 6 ? s : 0.0) << j;
}

TEST(LoadsInput, HingeStationsAreTheSupportsBelowTheFirstOfEachKind) {
  auto store = std::make_unique<Store>();
  Problem p;
  p.ntie = 3;
  p.nstrut = 2;
  p.khinge = 1;
  p.supports =
      "0\n2 1 29e6 20 0 8 0\n4 1 29e6 20 0 8 0\n6 1 29e6 20 0 8 0\n3 1 29e6 20 0 8\n"
      "7 1 29e6 20 0 8\n";
  const auto out = testing::run_case(p.text(), store.get());
  ASSERT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  const RowTables& r = store->rows;
  ASSERT_EQ(r.NHINGE, 3);
  EXPECT_EQ(r.HINGE_STA[0], 4);
  EXPECT_EQ(r.HINGE_STA[1], 6);
  EXPECT_EQ(r.HINGE_STA[2], 7);
  for (int j = 0; j <= 10; ++j) store->stations.EI[j] = 1.0;
  apply_hinges(*store);
  for (int j = 0; j <= 10; ++j) {
    EXPECT_EQ(store->stations.EI[j], (j == 4 || j == 6 || j == 7) ? 0.0 : 1.0) << j;
  }
}

TEST(LoadsInput, NoHingesWithoutTheHingeModel) {
  auto store = std::make_unique<Store>();
  Problem p;
  p.ntie = 2;
  p.supports = "0\n2 1 29e6 20 0 8 0\n4 1 29e6 20 0 8 0\n";
  testing::run_case(p.text(), store.get());
  EXPECT_EQ(store->rows.NHINGE, 0);
}

TEST(LoadsInput, PyModificationRowsComeBeforeTheEarthPressure) {
  auto store = std::make_unique<Store>();
  Problem p;
  p.npymf = 2;
  p.pymod = "0\n24 0.5 1.2\n96 0.8 1.0\n";
  p.pressure = "1\n0 3\n";
  const auto out = testing::run_case(p.text(), store.get());
  ASSERT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  EXPECT_EQ(store->soil.KPYMF, 0);
  EXPECT_DOUBLE_EQ(store->soil.ZPYMF[1], 96.0);
  EXPECT_DOUBLE_EQ(store->soil.YPYMF[0], 1.2);
  EXPECT_EQ(store->soil.NEP, 1);
}

TEST(LoadsInput, WithoutWalesNoWaleRecordOrLine) {
  Problem p;
  p.ntie = 1;
  p.supports = "0\n2 1 29e6 20 0 8 0\n";
  const auto out = testing::run_case(p.text());
  ASSERT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  EXPECT_EQ(out.report.find("CONSIDER WALES"), std::string::npos);
}

// ---------------------------------------------------------------- KEP = 1

// Points (15, 2), (30, 8), (30, 12), (103, 20) lb/in with h = 12 in: loads
// per station 24, 96, 144, 240.
Problem pressure_problem() {
  Problem p;
  p.pressure = "4\n15 2\n30 8\n30 12\n103 20\n";
  return p;
}

TEST(SpecifiedPressure, LoadsTheStationsByInterpolation) {
  auto store = std::make_unique<Store>();
  Problem p = pressure_problem();
  p.supports = "1\n0 10 1 1000 0\n";  // springs along the wall hold it against the pressure
  const auto out = testing::run_case(p.text(), store.get());
  ASSERT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  std::vector<double> want(11, 0.0);
  want[2] = 24.0 + 72.0 * (24.0 - 15.0) / 15.0;  // between the first two points
  for (int j = 3; j <= 8; ++j) want[j] = 144.0 + 96.0 * (12.0 * j - 30.0) / 73.0;  // after the jump
  want[9] = want[8];  // below the last point (108 > 103): the load of the station above
  // Station 0 takes none; station 1 lies above the first point; station 10
  // lies beyond NINT(103/12) = 9.
  for (int j = 0; j <= 10; ++j) EXPECT_NEAR(store->stations.Q[j], want[j], 1e-9) << j;
  EXPECT_DOUBLE_EQ(store->soil.EPLOAD[3], 240.0);
}

// SI, h = 0.1 m, points (0, 10) and (2.9, 39) kN/m: station j takes
// (10 + j) h. The tip station (29 x 0.1 just above 2.9 in doubles) takes
// the load of the point at 2.9, not that of the station above.
TEST(SpecifiedPressure, SiTipStationTakesTheLastPointsLoad) {
  Problem p;
  p.iunit = 2;
  p.wall = "29 0.1 1 0.001 0 1 2.9 0 0 0 0";
  p.wallsec = "0 2.9 1\n";
  p.pressure = "2\n0 10\n2.9 39\n";
  p.supports = "1\n0 29 1 1000 0\n";  // springs along the wall hold it against the pressure
  auto store = std::make_unique<Store>();
  const auto out = testing::run_case(p.text(), store.get());
  ASSERT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  for (int j : {1, 28, 29}) EXPECT_NEAR(store->stations.Q[j], 1.0 + 0.1 * j, 1e-9) << j;
}

TEST(SpecifiedPressure, EchoAndPlotBlock) {
  const auto out = testing::run_case(pressure_problem().text());
  // Banner, an empty line after it and another before the column heads.
  const auto head =
      after(out.report, "      *        SPECIFIED ACTIVE EARTH PRESSURE         *", 6);
  const std::vector<std::string> want_head = {"      " + std::string(50, '*'),
                                              "",
                                              "",
                                              "         DEPTH         ACTIVE EARTH PRESSURE",
                                              "          IN                  LBS/IN",
                                              "        --------       ------------------------"};
  EXPECT_EQ(head, want_head);
  const auto echo = after(out.report, "        --------       ------------------------", 4);
  ASSERT_EQ(echo.size(), 4u);
  EXPECT_EQ(echo[0], "      1.50000E+01         2.00000E+00");
  EXPECT_EQ(echo[3], "      1.03000E+02         2.00000E+01");
  const auto plot = lines_of(out.plot);
  ASSERT_GE(plot.size(), 5u);
  EXPECT_EQ(numbers(plot[0]), (std::vector<double>{4, 1}));
  EXPECT_EQ(numbers(plot[1]), (std::vector<double>{15, 2, 2, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(numbers(plot[4]), (std::vector<double>{103, 20, 20, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(plot[1].substr(0, 14), "   0.15000E+02");
}

TEST(SpecifiedPressure, NoSpecifiedPressureWritesTheZeroLine) {
  Problem p;
  p.kep = 0;
  const auto out = testing::run_case(p.text());
  ASSERT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  const auto plot = lines_of(out.plot);
  ASSERT_FALSE(plot.empty());
  EXPECT_EQ(numbers(plot[0]), (std::vector<double>{0}));
}

// ---------------------------------------------------------------- runs that end

struct EndCase {
  const char* name;
  void (*edit)(Problem&);
  int status;
  const char* text;  // in the report
};

class LoadsRunEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(LoadsRunEnds, EndsWithItsMessage) {
  Problem p;
  GetParam().edit(p);
  const auto out = testing::run_case(p.text());
  EXPECT_EQ(out.status, GetParam().status) << out.message;
  EXPECT_NE(out.report.find(GetParam().text), std::string::npos) << out.report;
  EXPECT_NE(out.report.find("END OF ANALYSIS"), std::string::npos);
}

std::string repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadsRunEnds,
    ::testing::Values(
        EndCase{"load_rows_51", [](Problem& p) { p.loads = "51\n" + repeat("1 1 1 0 0 0\n", 51); },
                KORVEN_ERROR_STOP, kTooMuchData},
        EndCase{"restraints_21",
                [](Problem& p) { p.supports = "21\n" + repeat("1 1 1 0 0\n", 21); },
                KORVEN_ERROR_STOP, kTooMuchData},
        EndCase{"supports_21",
                [](Problem& p) {
                  p.ntie = 15;
                  p.nstrut = 6;
                },
                KORVEN_ERROR_STOP, kTooMuchData},
        EndCase{"pressure_points_2001", [](Problem& p) { p.pressure = "2001\n"; },
                KORVEN_ERROR_STOP, kTooMuchData},
        EndCase{"pymod_rows_51", [](Problem& p) { p.npymf = 51; }, KORVEN_ERROR_STOP, kTooMuchData},
        EndCase{"wale_records_21",
                [](Problem& p) {
                  p.nwale = 1;
                  p.ntie = 1;
                  p.supports = "0\n2 1 29e6 20 0 8 0\n";
                  p.wales = "21\n";
                },
                KORVEN_ERROR_STOP, kTooMuchData},
        EndCase{"tieback_below_tip",
                [](Problem& p) {
                  p.ntie = 1;
                  p.supports = "0\n10.5 1 29e6 20 0 8 0\n";
                },
                KORVEN_INPUT_ERROR, "record TIEBACK 1: station 11"},
        EndCase{"strut_above_top",
                [](Problem& p) {
                  p.nstrut = 1;
                  p.supports = "0\n-1 1 29e6 20 0 8\n";
                },
                KORVEN_INPUT_ERROR, "record STRUT 1: station -1"},
        EndCase{"strut_zero_spacing",
                [](Problem& p) {
                  p.nstrut = 1;
                  p.supports = "0\n2 1 29e6 20 0 0\n";
                },
                KORVEN_INPUT_ERROR, "record STRUT 1: the spacing"},
        EndCase{"load_row_past_storage", [](Problem& p) { p.loads = "1\n1 2 14 1 0 0\n"; },
                KORVEN_INPUT_ERROR, "record LOADROW 1: station 14"},
        EndCase{"restraint_above_storage", [](Problem& p) { p.supports = "1\n-4 2 1 10 0\n"; },
                KORVEN_INPUT_ERROR, "record RESTRAINT 1: station -4"},
        EndCase{"load_row_backwards", [](Problem& p) { p.loads = "1\n1 5 2 1 0 0\n"; },
                KORVEN_ERROR_STOP, kStationsNotInOrder},
        EndCase{"wall_section_backwards", [](Problem& p) { p.wallsec = "10 0 1\n"; },
                KORVEN_ERROR_STOP, kStationsNotInOrder},
        EndCase{"no_wall_section",
                [](Problem& p) {
                  p.nwsec = 0;
                  p.wallsec = "";
                },
                KORVEN_INPUT_ERROR, "NWSEC = 0"},
        EndCase{"width_adjustment_without_diameter",
                [](Problem& p) {
                  p.wall = "10 12 10 0.001 0 12 120 0 0 0 1";
                  p.section.replace(p.section.find("\n12 "), 4, "\n0 ");
                },
                KORVEN_INPUT_ERROR, "KADJ = 1"},
        EndCase{"width_adjustment_without_wall_width",
                [](Problem& p) { p.wall = "10 12 10 0.001 0 12 120 0 0 0 1"; }, KORVEN_INPUT_ERROR,
                "needs the wall width WA"},
        EndCase{"load_beyond_tip", [](Problem& p) { p.loads = "1\n1 11 11 1 0 0\n"; },
                KORVEN_ERROR_STOP, kNonZeroBeyondEnd},
        EndCase{"pressure_beyond_tip", [](Problem& p) { p.pressure = "2\n0 1\n150 1\n"; },
                KORVEN_ERROR_STOP, kNonZeroBeyondEnd},
        EndCase{"pressure_points_rising", [](Problem& p) { p.pressure = "2\n50 1\n40 1\n"; },
                KORVEN_INPUT_ERROR, "record EPPOINT 2"},
        EndCase{"generated_py_curves_without_soil", [](Problem& p) { p.kpygen = 2; },
                KORVEN_INPUT_ERROR, "SOILWALL"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korven
