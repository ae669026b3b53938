// Walls on generated p-y curves solved twice, in English and in SI units with
// the same wall and soil converted: the two reports must describe the same
// wall. Every unit-dependent constant of the generator (one-foot widths,
// default moduli, end offsets, water weights) shows in this comparison.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "korven.h"
#include "report_reading.h"
#include "run_case.h"

namespace korven {
namespace {

// Exact unit conversions to SI.
constexpr double kInch = 0.0254;                           // m per in
constexpr double kPound = 0.0044482216152605;              // kN per lb
constexpr double kPsi = kPound / (kInch * kInch);          // kPa per psi
constexpr double kPci = kPound / (kInch * kInch * kInch);  // kN/m3 per lb/in3

std::string num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// One soil layer in English units: type, top and bottom depth (in), and the
// six values at its top and at its bottom (GAM lb/in3, C psi, PHI deg, E50,
// KPY lb/in3, KOPT).
struct Layer {
  int type;
  double top, bottom;
  double gam, c, phi, e50, kpy;
  double gamb, cb, phib, e50b, kpyb;
};

// A 30-ft sheet-pile wall, 15 ft excavation, 24-in wide continuous wall (WA =
// WP, so the continuous-wall rules apply with a width other than one foot),
// loaded by a specified pressure diagram; water table as given. In SI every
// value is converted; cross-section dimensions in millimeters, the moment of
// inertia in mm**4.
std::string wall(bool si, const std::vector<Layer>& layers, int kcyc, double water) {
  const double L = si ? kInch : 1.0;             // length
  const double mm = si ? 25.4 : 1.0;             // section dimension
  const double F = si ? kPound : 1.0;            // force
  const double ftlen = si ? 12.0 * kInch : 1.0;  // section depth: ft or m
  const double inertia = si ? 184.2 * std::pow(25.4, 4) : 184.2;
  const double modulus = si ? 29.0e6 * kPsi : 29.0e6;
  const double gam = si ? kPci : 1.0, stress = si ? kPsi : 1.0;
  std::string s = "CONVERTED WALL\n" + std::string(si ? "2" : "1") +
                  " 0 1 1 0 1 2 0 0 0 0 0 0 0 0\n"
                  "30 " +
                  num(12.0 * L) + " " + num(10.0 * L) + " " + num(1e-5 * L) + " 0.0 " +
                  num(24.0 * L) + " " + num(360.0 * L) +
                  " 100 0 0 0\n"
                  "0.0 " +
                  num(30.0 * ftlen) +
                  " 1\n"
                  "0 0 6 0\nPZ27 SHEET PILE\n" +
                  num(18.0 * mm) + " 0.0 " + num(18.0 * mm) + " " + num(12.0 * mm) + " 0.0 0.0 " +
                  num(0.375 * mm) + " " + num(0.375 * mm) + "\n0.0 0.0 0.0 " + num(inertia) +
                  " 0.0 0.0 0.0 0.0 " + num(modulus) +
                  " 0.0 0.0 0\n"
                  "0 0 0.0 0 0 0 0 1 2 0\nPZ27\n0 0\n0\n0\n"
                  "3\n0.0 0.0\n" +
                  num(180.0 * L) + " " + num(60.0 * F / L) + "\n" + num(360.0 * L) + " " +
                  num(60.0 * F / L) + "\n" + num(180.0 * L) + " " + num(24.0 * L) + " " +
                  num(24.0 * L) + " " + num(water * L) + " " + num(water * L) +
                  " 1.0 0 0.0 0.0\n"
                  "0 0 0 0 0 0\n0\n" +
                  std::to_string(layers.size()) + " " + std::to_string(kcyc) + " 0\n";
  for (const Layer& l : layers) {
    s += std::to_string(l.type) + " " + num(l.top * L) + " " + num(l.bottom * L) + "\n";
    s += num(l.gam * gam) + " " + num(l.c * stress) + " " + num(l.phi) + " " + num(l.e50) + " " +
         num(l.kpy * gam) + " 0\n";
    s += num(l.gamb * gam) + " " + num(l.cb * stress) + " " + num(l.phib) + " " + num(l.e50b) +
         " " + num(l.kpyb * gam) + " 0\n";
  }
  return s + "0\n";
}

// The English station table in SI units: each column times its factor.
struct Column {
  const char* name;
  double testing::StationRow::*field;
  double to_si;
  double tolerance;  // relative to the column's largest value; 0: the case's own
};
const Column kColumns[] = {
    {"X", &testing::StationRow::x, 12.0 * kInch, 1e-3},
    {"DEFL.", &testing::StationRow::defl, kInch, 0},
    {"MOMENT", &testing::StationRow::moment, kPound* kInch, 0},
    {"EI", &testing::StationRow::ei, kPound* kInch* kInch, 1e-3},
};

// Largest difference of a column between the two reports, relative to the
// largest value of the column.
double worst(const testing::StationTable& en, const testing::StationTable& si, const Column& c) {
  double scale = 0, diff = 0;
  for (size_t j = 0; j < si.rows.size(); ++j) {
    const double a = en.rows[j].*c.field * c.to_si, b = si.rows[j].*c.field;
    scale = std::max(scale, std::fabs(b));
    diff = std::max(diff, std::fabs(a - b));
  }
  return scale > 0 ? diff / scale : diff;
}

// The generated curves of a p-y curve file: per curve its depth and the 34
// points (p, y), excavation side then backfill side.
struct FileCurve {
  double depth = 0;
  std::vector<std::pair<double, double>> points;
};

std::vector<FileCurve> file_curves(const std::string& text) {
  std::vector<FileCurve> curves;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);  // curve count
  while (std::getline(in, line)) {
    std::istringstream w(line);
    FileCurve c;
    int n = 0;
    if (!(w >> c.depth >> n) || n != 34) continue;
    for (int k = 0; k < n && std::getline(in, line); ++k) {
      std::istringstream pw(line);
      int i = 0;
      double p = 0, y = 0;
      pw >> i >> p >> y;
      c.points.emplace_back(p, y);
    }
    curves.push_back(c);
  }
  return curves;
}

// Largest difference between the English curves in SI units and the SI
// curves, over the curves of the first p-y layer that lie inside it (the
// second to fourth of its five; the first and the last sit at the end
// offset of their unit system, 0.1 in or 0.01 m from the layer's ends),
// relative to the largest resistance and deflection of each side.
double worst_curve(const std::vector<FileCurve>& en, const std::vector<FileCurve>& si) {
  double worst = 0;
  for (size_t j = 1; j <= 3 && j < std::min(en.size(), si.size()); ++j) {
    worst = std::max(worst, std::fabs(en[j].depth * kInch - si[j].depth) / si[j].depth);
    for (size_t side = 0; side < 2; ++side) {
      double ys = 0, ps = 0, dy = 0, dp = 0;
      for (size_t k = 17 * side; k < 17 * (side + 1); ++k) {
        ps = std::max(ps, std::fabs(si[j].points[k].first));
        ys = std::max(ys, std::fabs(si[j].points[k].second));
        dp =
            std::max(dp, std::fabs(en[j].points[k].first * kPound / kInch - si[j].points[k].first));
        dy = std::max(dy, std::fabs(en[j].points[k].second * kInch - si[j].points[k].second));
      }
      worst = std::max({worst, ps > 0 ? dp / ps : dp, ys > 0 ? dy / ys : dy});
    }
  }
  return worst;
}

struct UnitCase {
  const char* name;
  std::vector<Layer> layers;
  int kcyc;
  double water;      // depth of both water tables (in)
  double curve_tol;  // the curve file's digits, and the water weights 0.036 pci and 9.81 kN/m3,
                     // which differ by 0.4 percent
  double result_tol = 4e-2;  // deflections and moments, relative to the largest
};

class ConvertedWall : public ::testing::TestWithParam<UnitCase> {};

// The curves inside the first p-y layer agree to the digits of the curve
// file. The results agree within a few percent only: the first and the
// last curve of each p-y layer sit at the end offset of their unit system,
// and the solver interpolates the curves linearly between their stations.
// (With equal offsets the results agree to 2e-4.)
TEST_P(ConvertedWall, EnglishAndSiReportsDescribeTheSameWall) {
  const UnitCase& c = GetParam();
  const auto en = testing::run_case(wall(false, c.layers, c.kcyc, c.water));
  const auto si = testing::run_case(wall(true, c.layers, c.kcyc, c.water));
  ASSERT_EQ(en.status, KORVEN_COMPLETED) << en.message;
  ASSERT_EQ(si.status, KORVEN_COMPLETED) << si.message;
  const auto cen = file_curves(testing::read_file(en.dir + "/pycurves.out"));
  const auto csi = file_curves(testing::read_file(si.dir + "/pycurves.out"));
  ASSERT_EQ(cen.size(), csi.size());
  ASSERT_GE(cen.size(), 5u);
  EXPECT_LT(worst_curve(cen, csi), c.curve_tol);
  const auto ten = testing::station_tables(en.report);
  const auto tsi = testing::station_tables(si.report);
  ASSERT_EQ(ten.size(), 1u) << en.report;
  ASSERT_EQ(tsi.size(), 1u) << si.report;
  ASSERT_EQ(ten[0].rows.size(), 31u);
  ASSERT_EQ(tsi[0].rows.size(), 31u);
  for (const Column& col : kColumns) {
    const double w = worst(ten[0], tsi[0], col);
    EXPECT_LT(w, col.tolerance > 0 ? col.tolerance : c.result_tol) << col.name;
  }
}

const Layer kSoftClay{1, 0, 480, 0.065, 5.0, 0, 0.01, 0, 0.065, 9.0, 0, 0.01, 0};
const Layer kStiffClay{2, 0, 480, 0.07, 12.0, 0, 0.005, 500, 0.07, 18.0, 0, 0.005, 500};
const Layer kStiffDry{3, 0, 480, 0.07, 25.0, 0, 0.005, 0, 0.07, 35.0, 0, 0.005, 0};
const Layer kSand{4, 0, 480, 0.066, 0, 32.0, 0, 0, 0.066, 0, 34.0, 0, 0};
// Silt with the default modulus, one for each friction class.
const Layer kSilt{5, 0, 480, 0.066, 2.0, 28.0, 0.01, 0, 0.066, 3.0, 28.0, 0.01, 0};
const Layer kSiltMedium{5, 0, 480, 0.066, 2.0, 33.0, 0.01, 0, 0.066, 3.0, 33.0, 0.01, 0};
const Layer kSiltDense{5, 0, 480, 0.066, 2.0, 38.0, 0.01, 0, 0.066, 3.0, 38.0, 0.01, 0};

Layer at(Layer l, double top, double bottom) {
  l.top = top;
  l.bottom = bottom;
  return l;
}

INSTANTIATE_TEST_SUITE_P(
    Soils, ConvertedWall,
    ::testing::Values(
        UnitCase{"SoftClay", {kSoftClay}, 1, 600, 2e-3},
        UnitCase{"SoftClayCyclicTwoLayers",
                 {at(kSoftClay, 0, 264), at(kSoftClay, 264, 480)},
                 0,
                 600,
                 2e-3},
        UnitCase{"StiffClayWithFreeWater", {kStiffClay}, 1, 600, 2e-3},
        UnitCase{"StiffClayWithoutFreeWater", {kStiffDry}, 1, 600, 2e-3},
        UnitCase{"Sand", {kSand}, 1, 600, 2e-3},
        UnitCase{"SandSubmergedTwoLayers", {at(kSand, 0, 264), at(kSand, 264, 480)}, 0, 0, 1e-2},
        UnitCase{"Silt", {kSilt}, 1, 600, 1e-2},
        UnitCase{"SiltSubmerged", {kSiltMedium}, 1, 0, 1e-2, 8e-2},
        UnitCase{"SiltDense", {kSiltDense}, 0, 600, 1e-2}),
    [](const ::testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korven
