// Whole runs with generated earth pressure and generated p-y curves: the
// golden walls checked by hand at a few depths and for global equilibrium,
// and the stop codes of the generator.
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "korven.h"
#include "run_case.h"

namespace korven::testing {
namespace {

const std::string kGolden = std::string(KORVEN_SOURCE_DIR) + "/tests/golden/";

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (std::string w; in >> w;) {
    char* end = nullptr;
    const double x = std::strtod(w.c_str(), &end);
    if (*end != '\0') return {};
    v.push_back(x);
  }
  return v;
}

// The earth-pressure block of a plot file: per row the depth, the load per
// length, PLOAD, PGROSS, PQUNI, PAPP, PQS, PWNET and PCOH.
std::vector<std::vector<double>> plot_rows(const std::string& plot) {
  std::istringstream in(plot);
  std::string line;
  std::getline(in, line);
  const int n = static_cast<int>(numbers(line).at(0));
  std::vector<std::vector<double>> rows;
  for (int k = 0; k < n && std::getline(in, line); ++k) rows.push_back(numbers(line));
  return rows;
}

const std::vector<double>& row_at(const std::vector<std::vector<double>>& rows, double depth) {
  for (const auto& r : rows) {
    if (std::fabs(r[0] - depth) < 1e-9 * std::max(1.0, depth)) return r;
  }
  ADD_FAILURE() << "no row at " << depth;
  return rows.front();
}

// The station lines of the RESULTS block: station, X, ..., soil reaction,
// net force per station, EI.
std::vector<std::vector<double>> station_rows(const std::string& report) {
  std::istringstream in(report.substr(report.find("   STA I      X")));
  std::string line;
  for (int k = 0; k < 3; ++k) std::getline(in, line);
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line)) {
    const auto v = numbers(line);
    if (v.size() != 9) break;
    rows.push_back(v);
  }
  return rows;
}

// Every station's net force is its loads, supports and soil reaction: on a
// free body of the whole wall they sum to zero, as do their moments.
void expect_equilibrium(const std::vector<std::vector<double>>& sta, double xscale) {
  double F = 0, M = 0, Fabs = 0, Mabs = 0;
  for (const auto& r : sta) {
    const double x = r[1] * xscale;
    F += r[7];
    M += r[7] * x;
    Fabs += std::fabs(r[7]);
    Mabs += std::fabs(r[7] * x);
  }
  ASSERT_GT(Fabs, 0.0);
  EXPECT_LT(std::fabs(F), 1e-3 * Fabs);
  EXPECT_LT(std::fabs(M), 1e-3 * Mabs);
}

// English anchored wall: sand, stiff clay across the backfill water table,
// sand below the excavation line; 10 degree backfill, uniform, point and
// strip surcharges; water 10 ft behind and 22 ft in front.
TEST(GeneratedRun, AnchoredEnglishWallByHand) {
  const RunOutput out = run_case(read_file(kGolden + "generated-anchored/input.dat"));
  ASSERT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  const auto rows = plot_rows(out.plot);
  ASSERT_EQ(rows.size(), 81u);
  const double w = 12.0;
  // Rankine coefficients of the 10 degree backfill.
  auto rankine = [](double phi) {
    const double cb = std::cos(10.0 * M_PI / 180), cp = std::cos(phi * M_PI / 180);
    const double r = std::sqrt(cb * cb - cp * cp);
    return cb * (cb - r) / (cb + r);
  };
  const double ka1 = rankine(32.0), ka5 = rankine(36.0);
  EXPECT_NEAR(ka1, 0.3210, 1e-4);
  // 5 ft, dry sand: KA (q + gamma z).
  const auto& r60 = row_at(rows, 60.0);
  EXPECT_NEAR(r60[2] - r60[6], ka1 * (1.0 + 0.066 * 60.0) * w, 2e-3);
  // 14 ft, the undrained clay below the water table is in tension (2c =
  // 20 psi against 10.5 psi): no soil pressure, and its tension takes the
  // water pressure out too.
  const auto& r168 = row_at(rows, 168.0);
  EXPECT_LT(std::fabs(r168[2] - r168[6]), 1e-6);
  // 36 ft, below both water tables: KA sigma'v at the excavation line (with
  // the backfill slope's equivalent pressure) and the constant net water.
  const double qeq = std::tan(10.0 * M_PI / 180) * 0.066 * std::sin(29.0 * M_PI / 180) * 240.0 /
                     std::sin(51.0 * M_PI / 180);
  const double sv = 1.0 + 0.066 * 96 + 0.068 * 84 + 0.070 * 60 + qeq - 0.036 * 120;
  const auto& r432 = row_at(rows, 432.0);
  EXPECT_NEAR(r432[7], 0.036 * 144.0 * w, 1e-3);
  EXPECT_NEAR(r432[2] - r432[6], (ka5 * sv + 0.036 * 144.0) * w, 1e-4 * 110.0);

  const auto sta = station_rows(out.report);
  ASSERT_EQ(sta.size(), 41u);
  expect_equilibrium(sta, 12.0);
  // At the tie back (station 5): net force = earth load + tie-back force.
  const size_t tie = out.report.find("     1      5     5.000E+00");
  ASSERT_NE(tie, std::string::npos);
  const double hor = numbers(out.report.substr(tie, out.report.find('\n', tie) - tie))[3];
  EXPECT_NEAR(sta[5][7], r60[1] * 12.0 + hor, 1.0);
}

// SI cantilever: sand over silt, water 2.0 m behind and 3.5 m in front,
// uniform pressure and a line load.
TEST(GeneratedRun, SiCantileverByHand) {
  const RunOutput out = run_case(read_file(kGolden + "generated-cantilever-si/input.dat"));
  ASSERT_EQ(out.status, KORVEN_COMPLETED) << out.message;
  const auto rows = plot_rows(out.plot);
  ASSERT_EQ(rows.size(), 41u);  // 161 rows of 0.05 m, every fourth
  const double d = M_PI / 180;
  const double ka1 = std::pow(std::tan((45 - 16) * d), 2),
               ka2 = std::pow(std::tan((45 - 13) * d), 2);
  const double gw = 9.81;
  // 1.0 m, dry sand.
  const auto& r1 = row_at(rows, 1.0);
  EXPECT_NEAR(r1[2] - r1[6], ka1 * (10.0 + 18.0), 1e-3);
  // 2.6 m, sand in the backfill water: KA sigma'v plus the water.
  const auto& r26 = row_at(rows, 2.6);
  EXPECT_NEAR(r26[2] - r26[6], ka1 * (10.0 + 18.0 * 2.6 - gw * 0.6) + gw * 0.6, 2e-3);
  // 6.0 m, silt below the excavation: active held at the excavation line,
  // less the cohesion; net water gamma_w (ZWE - ZWB).
  const double sv = 10.0 + 18.0 * 3.0 - gw * 1.0;
  const auto& r6 = row_at(rows, 6.0);
  EXPECT_NEAR(r6[7], gw * 1.5, 1e-3);
  EXPECT_NEAR(r6[2] - r6[6], ka2 * sv - 20.0 * std::sqrt(ka2) + gw * 1.5, 2e-3);

  const auto sta = station_rows(out.report);
  ASSERT_EQ(sta.size(), 41u);
  expect_equilibrium(sta, 1.0);
  // Above the excavation each station's net force is its earth load.
  for (int j = 1; j <= 14; ++j) {
    EXPECT_NEAR(sta[j][7], row_at(rows, 0.2 * j)[1] * 0.2, 2e-3 * sta[j][7]) << j;
  }
}

std::string with_free_height(const std::string& input, const std::string& hf) {
  std::string in = input;
  const size_t at = in.find("3.0 1.0 1.0 2.0 3.5");
  in.replace(at, 3, hf);
  return in;
}

// The excavation line below the soil: stop code 1 after the soil block,
// nothing more in any output file, and the program says so in words.
TEST(GeneratedRun, StopCodeEndsTheRunAndTheProgramSaysWhy) {
  const std::string input =
      with_free_height(read_file(kGolden + "generated-cantilever-si/input.dat"), "12.0");
  const RunOutput out = run_case(input);
  EXPECT_EQ(out.status, KORVEN_STOP_CODE);
  EXPECT_EQ(out.message, "1");
  EXPECT_NE(out.err.find("1\n"), std::string::npos) << out.err;
  const std::string tail = out.report.substr(out.report.rfind("SOIL INFORMATION"));
  EXPECT_EQ(tail.find("END OF ANALYSIS"), std::string::npos);
  EXPECT_EQ(tail.find("OVERBURDEN"), std::string::npos);
  EXPECT_EQ(out.monitor.find("END OF ANALYSIS"), std::string::npos);

  const std::string dir = scratch_dir();
  const std::string path = dir + "/stop.dat";
  write_file(path, input);
  const std::string cmd = std::string(KORVEN_CLI_PATH) + " run " + path + " --out " + dir + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string said;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) said.append(buf, n);
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_NE(said.find("no soil layer boundary at the excavation line"), std::string::npos) << said;
}

}  // namespace
}  // namespace korven::testing
