// Walls whose rigidity changes during the solve: a nonlinear cross section
// under a known moment, the width adjustment and the hinge model, each
// checked against the mechanics of the wall rather than against the engine.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "korven.h"
#include "report_reading.h"
#include "run_case.h"

namespace korven {
namespace {

using testing::run_case;

// Bilinear moment-curvature table: rigidity EI1 up to the yield moment MY,
// EI2 beyond; English units (lb-in, rad/in).
constexpr double kEI1 = 1.0e11;
constexpr double kEI2 = 1.0e10;
constexpr double kMY = 1.0e6;
constexpr double kPhiY = kMY / kEI1;
constexpr double kMLast = 3.0e6;
constexpr double kPhiLast = kPhiY + (kMLast - kMY) / kEI2;
constexpr double kLength = 240.0;  // wall length (in)
constexpr double kLoad = 1.0e4;    // transverse load at the top (lb)

// A 20-ft cantilever fixed at its tip (deflection and slope 0) with one
// round concrete shaft carrying the bilinear table, loaded at its top.
std::string cantilever(int ninc) {
  char table[256];
  std::snprintf(table, sizeof table, "0 0\n%.17g %.17g\n%.17g %.17g\n", kMY, kPhiY, kMLast,
                kPhiLast);
  return "NONLINEAR CANTILEVER\n"
         "1 1 1 1 0 0 0 0 0 0 0 0 0 0 0\n" +
         std::to_string(ninc) + " " + std::to_string(kLength / ninc) +
         " 100.0 1.0E-8 0.0 12.0 240.0 200 0 0 0\n"
         "3 " +
         std::to_string(ninc) +
         " 0.0 0.0\n"
         "0.0 20.0 1\n"
         "0 0 0 1\nCONCRETE SHAFT\n"
         "30.0 0 0 0 39761 0 0 0 3600000\n"
         "2 0 0 30.0 0 0 0 0 0 0 0\n"
         "0 4000 0 0 0 0 0 0 0 0\n"
         "NONE\n"
         "0 0 0 0 0 0.79 1.0 3.0 29000000 60000 1\n"
         "0 0 0 12 0 0 0.2 0.5 6.0 60000\n"
         "0 0 0 0 0 0 0 0 0 0 0 0\n"
         "0 0 0 0 0\n"
         "0 0 0 0 0 0 0 0 0 0 0\n"
         "0 0 0 0 0 0\n"
         "0 1\n0 0\n0 3\n" +
         table + "1\n1 0 0 " + std::to_string(kLoad) +
         " 0.0 0.0\n"
         "0\n"
         "0\n";
}

// Curvature of the table at the moment m.
double curvature(double m) { return m <= kMY ? m / kEI1 : kPhiY + (m - kMY) / kEI2; }

// Top deflection of the cantilever by the moment-area theorem: the integral
// over the wall of the curvature times the distance from the top, with the
// moment P*x known from statics; in closed form for the bilinear table.
double top_deflection() {
  const double xy = kMY / kLoad;  // depth where the section yields
  const double elastic = kLoad * xy * xy * xy / (3.0 * kEI1);
  const auto plastic = [](double x) {
    return (kPhiY - kMY / kEI2) * x * x / 2.0 + kLoad * x * x * x / (3.0 * kEI2);
  };
  return elastic + plastic(kLength) - plastic(xy);
}

struct Solved {
  double top;     // deflection of station 0
  double mid_ei;  // rigidity used at mid-length
  int status;     // run status
  std::string report;
};

Solved solve(int ninc) {
  auto store = std::make_unique<Store>();
  const auto out = run_case(cantilever(ninc), store.get());
  return {store->results.DEFL[0], store->results.EIR[ninc / 2], out.status, out.report};
}

TEST(NonlinearWall, CantileverTopDeflectionIsTheIntegralOfTheCurvature) {
  const double exact = top_deflection();
  double last_error = 0.0;
  for (int ninc : {40, 80}) {
    const Solved s = solve(ninc);
    ASSERT_EQ(s.status, KORVEN_COMPLETED);
    ASSERT_NE(s.report.find("***** ANALYSIS COMPLETED *****"), std::string::npos) << s.report;
    const double h = kLength / ninc;
    const double error = std::fabs(std::fabs(s.top) - exact);
    // The scheme is first order here (the fixed tip and the kink of the
    // table): the error stays below 2*h/L of the deflection and halves with h.
    EXPECT_LT(error, 2.0 * exact * h / kLength)
        << "NINC " << ninc << ": " << s.top << " vs " << exact;
    if (ninc == 80) {
      EXPECT_LT(error, 0.6 * last_error);
    }
    last_error = error;
    // At mid-length the moment is P*L/2 and the rigidity its secant value.
    const double m = kLoad * kLength / 2.0;
    EXPECT_NEAR(s.mid_ei, m / curvature(m), 1e-3 * m / curvature(m));
  }
}

// The width WA of the soil records that the width adjustment scales by: a
// first problem generates soft-clay curves for a wall of WA 36 in, twice the
// 18-in width (DSEC) of its sheet pile; the soil records stay for the next
// problem, which reads none.
const std::string kFirstProblem =
    "SOFT CLAY STAGE\n1 0 1 1 0 1 2 0 0 0 0 0 0 0 0\n"
    "30 12.0 10.0 0.0001 0.0 12.0 360.0 100 0 0 0\n0.0 30.0 1\n0 0 6 0\nPZ27 SHEET PILE\n"
    "18.0 0.0 18.0 12.0 0.0 0.0 0.375 0.375\n"
    "0.0 0.0 0.0 184.2 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0\n0 0 0.0 0 0 0 0 1 2 0\nPZ27\n"
    "0 0\n0\n0\n3\n0.0 0.0\n180.0 30.0\n360.0 30.0\n"
    "180.0 36.0 18.0 600.0 600.0 1.0 0 0.0 0.0\n0 0 0 0 0 0\n0\n"
    "1 1 0\n1 0.0 480.0\n0.065 6 0 0.01 0 0\n0.065 6 0 0.01 0 0\n1\n";

// A 30-ft sheet-pile wall held by tie backs at 5 and 14 ft and by three
// continued user p-y curves below the excavation, under the specified
// active pressure; KADJ and KHINGE and the moment of inertia as given.
std::string anchored(int kadj, int khinge, const std::string& inertia) {
  const std::string curve =
      "9 1.0 1.0\n-10.0 K8\n-3.0 K8\n-1.0 K6\n-0.2 K2\n0.0 0.0\n0.2 -K2\n1.0 -K6\n3.0 "
      "-K8\n10.0 -K8\n";
  const auto scaled = [&](int sta, double k) {
    std::string c = std::to_string(sta) + " " + curve;
    for (const auto& [key, v] :
         {std::pair<std::string, double>{"K8", 80.0 * k}, {"K6", 60.0 * k}, {"K2", 20.0 * k}}) {
      for (size_t at = c.find(key); at != std::string::npos; at = c.find(key)) {
        c.replace(at, key.size(), std::to_string(v));
      }
    }
    return c;
  };
  return "ANCHORED WALL, TWO TIE BACKS\n1 0 1 1 0 1 0 3 0 0 2 " + std::to_string(khinge) +
         " 0 0 0\n"
         "30 12.0 6.0 0.00001 216.0 12.0 360.0 100 0 0 " +
         std::to_string(kadj) +
         "\n0.0 30.0 1\n0 0 6 0\nPZ27 SHEET PILE\n"
         "18.0 0.0 18.0 12.0 0.0 0.0 0.375 0.375\n"
         "0.0 0.0 0.0 " +
         inertia +
         " 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0\n0 0 0.0 0 0 0 0 1 2 0\nPZ27\n0 0\n"
         "0\n0\n"
         "5.0 1.5 29000000.0 20.0 15.0 8.0 30000.0\n"
         "14.0 1.5 29000000.0 20.0 15.0 8.0 30000.0\n"
         "5\n0.0 0.0\n43.2 38.6\n216.0 38.6\n300.0 15.0\n360.0 0.0\n" +
         scaled(18, 1.0) + scaled(24, 6.0) + scaled(30, 12.0) + "0\n";
}

// The results of the second problem, read from the report.
testing::StationTable second_problem(const std::string& input) {
  const auto out = run_case(input);
  EXPECT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  const auto tables = testing::station_tables(out.report);
  EXPECT_EQ(tables.size(), 2u) << out.report;
  return tables.size() == 2 ? tables[1] : testing::StationTable{};
}

// After the first solve the width adjustment scales the rigidity by
// WA/DSEC = 2, so the converged wall is the wall of twice the moment of
// inertia; the hinge at the lower tie back holds no moment, and the wall is
// in equilibrium under loads, soil and tie backs.
TEST(NonlinearWall, WidthAdjustedHingedWallIsTheStifferWallWithAHinge) {
  const auto adjusted = second_problem(kFirstProblem + anchored(1, 1, "184.2"));
  const auto stiffer = second_problem(kFirstProblem + anchored(0, 1, "368.4"));
  const auto no_hinge = second_problem(kFirstProblem + anchored(1, 0, "184.2"));
  ASSERT_EQ(adjusted.rows.size(), 31u);
  ASSERT_EQ(stiffer.rows.size(), 31u);
  ASSERT_EQ(no_hinge.rows.size(), 31u);
  double largest = 0;
  for (const auto& r : stiffer.rows) largest = std::max(largest, std::fabs(r.defl));
  for (int j = 0; j <= 30; ++j) {
    EXPECT_NEAR(adjusted.rows[j].defl, stiffer.rows[j].defl, 2e-3 * largest) << "station " << j;
    EXPECT_EQ(adjusted.rows[j].ei, j == 14 ? 0.0 : stiffer.rows[j].ei) << "station " << j;
  }
  EXPECT_EQ(adjusted.rows[14].moment, 0.0);
  EXPECT_GT(std::fabs(no_hinge.rows[14].moment), 1e4) << "the hinge must matter at station 14";
  EXPECT_EQ(testing::equilibrium(adjusted), "");
  EXPECT_EQ(testing::equilibrium(no_hinge), "");
}

}  // namespace
}  // namespace korven
