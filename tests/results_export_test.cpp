// JSON and CSV exports read back: the station table of every golden case
// equals the report's table within the digits the report prints.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "run_case.h"

namespace korven::testing {
namespace {

std::vector<std::string> golden_names() {
  std::vector<std::string> names;
  for (const auto& e :
       std::filesystem::directory_iterator(std::string(KORVEN_SOURCE_DIR) + "/tests/golden")) {
    if (std::filesystem::exists(e.path() / "input.dat")) names.push_back(e.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A printed number and one unit of its last digit.
struct Printed {
  double value;
  double unit;
};

Printed printed(const std::string& word) {
  const size_t e = word.find('E');
  const std::string mant = word.substr(0, e);
  const size_t dot = mant.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mant.size() - dot - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(word.c_str() + e + 1);
  return {std::strtod(word.c_str(), nullptr), std::pow(10.0, exponent - decimals)};
}

// The station tables of a report: per table, per station, the printed
// X, DEFL., SLOPE, MOMENT, SHEAR, SOIL_REACT, NET_FORCE/STA and EI.
std::vector<std::vector<std::vector<Printed>>> station_tables(const std::string& report) {
  std::vector<std::vector<std::vector<Printed>>> tables;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("   STA I      X         DEFL.", 0) != 0) continue;
    std::getline(in, line);  // units
    std::getline(in, line);  // dashes
    std::vector<std::vector<Printed>> rows;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string x; words >> x;) w.push_back(x);
      if (w.size() != 9) break;
      std::vector<Printed> row;
      for (size_t k = 1; k < w.size(); ++k) row.push_back(printed(w[k]));
      rows.push_back(row);
    }
    tables.push_back(rows);
  }
  return tables;
}

std::vector<std::vector<double>> csv_rows(const std::string& text, std::string& header) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  std::getline(in, header);
  for (std::string line; std::getline(in, line);) {
    EXPECT_EQ(line.back(), '\r');
    std::vector<double> row;
    std::istringstream cells(line);
    for (std::string c; std::getline(cells, c, ',');)
      row.push_back(std::strtod(c.c_str(), nullptr));
    rows.push_back(row);
  }
  return rows;
}

TEST(Export, StationTableReadBackEqualsTheReport) {
  const std::string dir = cli_scratch();
  size_t compared = 0;
  for (const std::string& name : golden_names()) {
    SCOPED_TRACE(name);
    const std::string json_path = dir + "/" + name + ".json";
    const CliResult r = korven_cli("run " + golden_input(name) + " --out " + dir + "/" + name +
                                   " --json " + json_path + " --csv " + dir + "/csv");
    ASSERT_NE(r.code, 2) << r.out;
    const auto doc = nlohmann::json::parse(read_file(json_path));
    ASSERT_EQ(doc.at("runs").size(), 1u);
    const auto tables = station_tables(read_file(dir + "/" + name + "/input.out"));

    size_t t = 0;
    const auto& problems = doc["runs"][0].at("problems");
    for (size_t k = 0; k < problems.size(); ++k) {
      const auto& p = problems[k];
      if (!p.at("results").get<bool>()) continue;
      ASSERT_LT(t, tables.size());
      const auto& report = tables[t++];
      const auto& st = p.at("tables").at("stations");
      const bool si = p.at("iunit").get<int>() == 2;
      EXPECT_EQ(st.at("units")[0], si ? "m" : "ft");
      // The report's units from the exported ones: 1 kip = 1000 lb, 1 ft =
      // 12 in, 1 m = 1000 mm; the report prints depths in ft or m.
      const std::map<std::string, double> to_report = {
          {"ft", 1.0},     {"in", 1.0},     {"kip-ft", 12000.0},      {"kip", 1000.0},
          {"kip-ft2", 144000.0}, {"kip/ft", 1000.0 / 12.0}, {"m", 1.0},   {"mm", 0.001},
          {"kN-m", 1.0},   {"kN", 1.0},     {"kN-m2", 1.0},           {"kN/m", 1.0}};
      const auto& rows = st.at("rows");
      ASSERT_EQ(rows.size(), report.size());
      // JSON columns: depth, deflection, moment, shear, net force, EI, soil
      // reaction; report columns: X, DEFL., SLOPE, MOMENT, SHEAR,
      // SOIL_REACT, NET_FORCE/STA, EI.
      const int from_report[] = {0, 1, 3, 4, 6, 7, 5};
      for (size_t j = 0; j < rows.size(); ++j) {
        for (int c = 0; c < 7; ++c) {
          const Printed want = report[j][from_report[c]];
          const double got =
              rows[j][c].get<double>() * to_report.at(st.at("units")[c].get<std::string>());
          EXPECT_LE(std::fabs(got - want.value), 0.55 * want.unit + 1e-12 * std::fabs(want.value))
              << "station " << j << " column " << c;
          ++compared;
        }
      }
      // The CSV table holds the same numbers, with its units in the header.
      std::string header;
      const auto csv = csv_rows(
          read_file(dir + "/csv/input-p" + std::to_string(k + 1) + "-stations.csv"), header);
      EXPECT_EQ(header.rfind(si ? "depth (m),deflection (mm),moment (kN-m per "
                                : "depth (ft),deflection (in),moment (kip-ft per ",
                             0),
                0u)
          << header;
      ASSERT_EQ(csv.size(), rows.size());
      for (size_t j = 0; j < rows.size(); ++j) {
        for (int c = 0; c < 7; ++c) EXPECT_EQ(csv[j][c], rows[j][c].get<double>());
      }
    }
    EXPECT_EQ(t, tables.size()) << "every station table of the report is in the JSON";
    std::filesystem::remove_all(dir + "/csv");
  }
  EXPECT_GT(compared, 1000u);
}

// The SI cantilever through the exports: units in SI, and the exported
// results obey statics: above the soil the moment is the top load times the
// depth, and the net forces of all stations balance.
TEST(Export, SiCantileverUnitsAndStatics) {
  const std::string dir = cli_scratch();
  write_file(dir + "/si.dat", si_cantilever());
  const CliResult r = korven_cli("run " + dir + "/si.dat --json " + dir + "/si.json --csv " + dir);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("  largest moment            15.35 kN-m   at     1.80 m\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  moments and shears per 0.3 m of wall\n"), std::string::npos) << r.out;
  const auto doc = nlohmann::json::parse(read_file(dir + "/si.json"));
  const auto& st = doc["runs"][0]["problems"][0]["tables"]["stations"];
  EXPECT_EQ(st["units"], nlohmann::json({"m", "mm", "kN-m", "kN", "kN", "kN-m2", "kN/m"}));
  EXPECT_EQ(st["width"], "per 0.3 m of wall");
  double net = 0;
  for (const auto& row : st["rows"]) {
    const double depth = row[0].get<double>();
    if (depth <= 1.2 + 1e-9) {
      EXPECT_NEAR(row[2].get<double>(), 9.0 * depth, 1e-3) << depth;
    }
    // EI as the store holds it: the section's product carries its round-off
    // in the ninth digit.
    EXPECT_NEAR(row[5].get<double>(), 2.0e8 * 2.08e8 * 1e-12, 1e-8 * 41600.0);
    net += row[4].get<double>();
  }
  EXPECT_NEAR(net, 0.0, 1e-2);
  std::string header;
  csv_rows(read_file(dir + "/si-p1-stations.csv"), header);
  EXPECT_EQ(header,
            "depth (m),deflection (mm),moment (kN-m per 0.3 m of wall),shear (kN per 0.3 m of "
            "wall),net force per station (kN per 0.3 m of wall),EI (kN-m2 per 0.3 m of "
            "wall),soil reaction (kN/m per 0.3 m of wall)\r");
  std::string py;
  csv_rows(read_file(dir + "/si-p1-py-curves.csv"), py);
  EXPECT_EQ(py, "curve,depth (m),station,point,y (mm),p (kN/m per 0.3 m of wall)\r");
}

}  // namespace
}  // namespace korven::testing
