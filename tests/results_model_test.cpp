// The results model filled from the store during a run, against the
// plot-data file of the same run read back: the same problems, blocks, rows
// and curves, within the digits the file prints; and the model's values are
// the store's own, not the file's.
#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/plotdata.h"
#include "cli_run.h"
#include "engine/store.h"
#include "gtest/gtest.h"
#include "korven.h"
#include "nlohmann/json.hpp"
#include "results/collect.h"
#include "results/results_json.h"
#include "run_case.h"

namespace korven::results {
namespace {

using testing::cli_scratch;
using testing::golden_input;
using testing::korven_cli;
using testing::read_file;

std::vector<std::string> golden_names() {
  std::vector<std::string> names;
  for (const auto& e :
       std::filesystem::directory_iterator(std::string(KORVEN_SOURCE_DIR) + "/tests/golden")) {
    if (std::filesystem::exists(e.path() / "input.dat")) names.push_back(e.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A run of input with a collector as its observer: the model, and the
// plot-data file of the same run read back.
struct Collected {
  testing::RunOutput out;  // what the run wrote
  ResultsModel model;      // what the collector gathered
  PlotData file;           // the plot-data file read back
};

Collected collect(const std::string& input) {
  auto store = std::make_unique<Store>();
  ResultsCollector collector;
  store->run.observer = [&](ProblemEvent event, const Store& s) { collector.observe(event, s); };
  Collected c;
  c.out = testing::run_case(input, store.get());
  c.model = collector.take();
  c.file = cli::read_plot_data(c.out.dir + "/plot.out");
  return c;
}

// Compares the model's problems with the file's, field by field, and says
// where the first difference lies; counts the numbers compared.
class Comparison {
 public:
  std::string first;    // the first difference, empty when none
  size_t compared = 0;  // numbers compared

  void problems(const PlotData& file, const PlotData& model) {
    // A run ended between two problems repeats a results head for a
    // problem that never started: the file may hold such empty blocks more.
    for (size_t i = model.problems.size(); i < file.problems.size(); ++i) {
      const PlotProblem& p = file.problems[i];
      check(!p.has_pressure && !p.has_py && !p.results,
            "file problem " + std::to_string(i + 1) + " holds blocks the model has not");
    }
    check(model.problems.size() <= file.problems.size(), "the model has more problems");
    for (size_t i = 0; i < model.problems.size() && i < file.problems.size(); ++i) {
      at_ = "problem " + std::to_string(i + 1);
      problem(file.problems[i], model.problems[i]);
    }
  }

 private:
  std::string at_;  // where the comparison is

  void check(bool ok, const std::string& what) {
    if (!ok && first.empty()) first = at_ + ": " + what;
  }
  void same(int f, int m, const std::string& what) {
    check(f == m, what + ": file " + std::to_string(f) + ", model " + std::to_string(m));
  }
  // Agreement within a relative rel, or an absolute abs for values the file
  // prints with fixed decimals; tiny values agree with a zero.
  void near(double f, double m, const std::string& what, double rel = 1e-4, double abs = 1e-30) {
    ++compared;
    const double tol = std::max(rel * std::max(std::fabs(f), std::fabs(m)), abs);
    std::ostringstream s;
    s.precision(17);
    s << what << ": file " << f << ", model " << m;
    check(std::fabs(f - m) <= tol, s.str());
  }

  void problem(const PlotProblem& f, const PlotProblem& m) {
    same(f.has_pressure, m.has_pressure, "earth-pressure block");
    same(static_cast<int>(f.pressure.size()), static_cast<int>(m.pressure.size()),
         "earth-pressure rows");
    for (size_t r = 0; r < f.pressure.size() && r < m.pressure.size(); ++r) {
      const PressureRow &a = f.pressure[r], &b = m.pressure[r];
      const std::string row = "earth-pressure row " + std::to_string(r + 1) + " ";
      near(a.depth, b.depth, row + "depth");
      near(a.total, b.total, row + "total");
      near(a.load, b.load, row + "load");
      near(a.active, b.active, row + "active");
      near(a.uniform, b.uniform, row + "uniform");
      near(a.apparent, b.apparent, row + "apparent");
      near(a.surcharge, b.surcharge, row + "surcharge");
      near(a.water, b.water, row + "water");
      near(a.cohesion, b.cohesion, row + "cohesion");
    }
    same(f.has_py, m.has_py, "p-y block");
    same(f.py_iunit, m.py_iunit, "p-y unit system");
    same(static_cast<int>(f.curves.size()), static_cast<int>(m.curves.size()), "p-y curves");
    for (size_t c = 0; c < f.curves.size() && c < m.curves.size(); ++c) {
      const PyCurve &a = f.curves[c], &b = m.curves[c];
      const std::string curve = "p-y curve " + std::to_string(c + 1) + " ";
      same(a.generated, b.generated, curve + "placed by depth");
      // The file prints a curve's depth with two decimals.
      if (a.generated) near(a.depth, b.depth, curve + "depth", 0.0, 0.0051);
      if (!a.generated) same(a.station, b.station, curve + "station");
      same(static_cast<int>(a.y.size()), static_cast<int>(b.y.size()), curve + "points");
      for (size_t k = 0; k < a.y.size() && k < b.y.size(); ++k) {
        near(a.y[k], b.y[k], curve + "y " + std::to_string(k + 1));
        near(a.p[k], b.p[k], curve + "p " + std::to_string(k + 1));
      }
    }
    same(f.closed, m.closed, "results block");
    same(f.results, m.results, "printed results");
    same(f.stage, m.stage, "stage code");
    same(f.iunit, m.iunit, "unit system");
    same(static_cast<int>(f.stations.size()), static_cast<int>(m.stations.size()), "stations");
    for (size_t j = 0; j < f.stations.size() && j < m.stations.size(); ++j) {
      const StationRow &a = f.stations[j], &b = m.stations[j];
      const std::string st = "station " + std::to_string(j) + " ";
      near(a.depth, b.depth, st + "depth");
      near(a.defl, b.defl, st + "deflection");
      near(a.moment, b.moment, st + "moment");
      near(a.shear, b.shear, st + "shear");
      near(a.net, b.net, st + "net force");
      near(a.ei, b.ei, st + "EI");
      near(a.soil, b.soil, st + "soil reaction");
    }
    supports(f.ties, m.ties, "tie back");
    supports(f.struts, m.struts, "strut");
    wales(f.tie_wales, m.tie_wales, "tie-back wale");
    wales(f.strut_wales, m.strut_wales, "strut wale");
  }

  void supports(const std::vector<SupportRow>& f, const std::vector<SupportRow>& m,
                const std::string& kind) {
    same(static_cast<int>(f.size()), static_cast<int>(m.size()), kind + "s");
    for (size_t k = 0; k < f.size() && k < m.size(); ++k) {
      const SupportRow &a = f[k], &b = m[k];
      const std::string s = kind + " " + std::to_string(k + 1) + " ";
      same(a.number, b.number, s + "number");
      same(a.station, b.station, s + "station");
      // Depth is printed with four digits only.
      near(a.depth, b.depth, s + "depth", 6e-4);
      near(a.spacing, b.spacing, s + "spacing");
      near(a.area, b.area, s + "area");
      near(a.angle, b.angle, s + "angle");
      near(a.hforce, b.hforce, s + "horizontal force");
      near(a.fsta, b.fsta, s + "force per station");
      near(a.force, b.force, s + "force");
      near(a.prestress, b.prestress, s + "prestress");
    }
  }

  void wales(const std::vector<WaleRow>& f, const std::vector<WaleRow>& m,
             const std::string& kind) {
    same(static_cast<int>(f.size()), static_cast<int>(m.size()), kind + "s");
    for (size_t k = 0; k < f.size() && k < m.size(); ++k) {
      const std::string w = kind + " " + std::to_string(k + 1) + " ";
      same(f[k].number, m[k].number, w + "number");
      same(f[k].kwale, m[k].kwale, w + "type");
      near(f[k].react, m[k].react, w + "reaction");
      near(f[k].eqdl, m[k].eqdl, w + "distributed load");
      near(f[k].moment, m[k].moment, w + "moment");
    }
  }
};

TEST(ResultsModel, EveryGoldenCaseAgreesWithItsPlotDataFile) {
  size_t compared = 0, blocks = 0;
  for (const std::string& name : golden_names()) {
    SCOPED_TRACE(name);
    const Collected c = collect(read_file(golden_input(name)));
    EXPECT_EQ(c.model.summaries.size(), c.model.blocks.problems.size());
    Comparison cmp;
    cmp.problems(c.file, c.model.blocks);
    EXPECT_EQ(cmp.first, "");
    compared += cmp.compared;
    for (const PlotProblem& p : c.model.blocks.problems) {
      blocks += p.has_pressure + p.has_py + p.results;
    }
  }
  // Every kind of block, in the thousands of numbers.
  EXPECT_GT(compared, 10000u);
  EXPECT_GT(blocks, 40u);
}

// A problem that ends early keeps the blocks it wrote before the end, and
// the results head the end of the run writes for it (none after a stop code).
TEST(ResultsModel, ProblemsThatEndEarlyKeepTheBlocksTheyWrote) {
  const std::string anchored = read_file(golden_input("anchored"));
  const std::string sand = read_file(golden_input("sand"));
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
  };
  const struct {
    const char* name;
    std::string input;
    int status;       // KORVEN_* of the run
    size_t problems;  // problems started
    bool pressure;    // the last problem has its earth-pressure block
    bool py;          // ... and its p-y block
    bool closed;      // ... and a results block
    bool results;     // ... with printed results
  } cases[] = {
      // Error stop after the specified pressure: a point below the wall.
      {"load beyond the wall's end", replaced(anchored, "\n360.0 0.0\n", "\n400.0 0.0\n"),
       KORVEN_ERROR_STOP, 1, true, false, true, false},
      // Input error in the p-y generator, after the specified pressure.
      {"p-y layer input error", replaced(sand, "0.066 0.0 32.0", "0.066 0.0 95.0"),
       KORVEN_INPUT_ERROR, 1, true, false, true, false},
      // Stop code in the p-y generator: no results head follows.
      {"stop code", testing::stop_code_input(), KORVEN_STOP_CODE, 1, true, false, false, false},
      // No earth pressure, no p-y curves: nothing holds the wall.
      {"wall not held", replaced(testing::loaded_cantilever("10.0"), "0 0 0 2 0", "0 0 0 0 0"),
       KORVEN_NOT_HELD, 1, false, true, true, false},
      // Solved, but past the allowable deflection: the head alone.
      {"deflection limit", testing::loaded_cantilever("1.0E-6"), KORVEN_COMPLETED, 1, false, true,
       true, false},
      // The second problem ends on an input error before its earth pressure.
      {"second problem input error",
       testing::loaded_cantilever("10.0", 50, 1) +
           replaced(testing::loaded_cantilever("10.0"), "\n0.0 10.0 1\n", "\n0.0 10.0 3\n"),
       KORVEN_INPUT_ERROR, 2, false, false, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_FALSE(k.input.empty());
    const Collected c = collect(k.input);
    EXPECT_EQ(c.out.status, k.status) << c.out.message;
    ASSERT_EQ(c.model.blocks.problems.size(), k.problems);
    const PlotProblem& p = c.model.blocks.problems.back();
    EXPECT_EQ(p.has_pressure, k.pressure);
    EXPECT_EQ(!p.pressure.empty(), k.pressure);
    EXPECT_EQ(p.has_py, k.py);
    EXPECT_EQ(p.closed, k.closed);
    EXPECT_EQ(p.results, k.results);
    EXPECT_EQ(c.model.summaries.back().solved, k.status == KORVEN_COMPLETED);
    Comparison cmp;
    cmp.problems(c.file, c.model.blocks);
    EXPECT_EQ(cmp.first, "");
  }
}

// The station whose moment has the largest magnitude.
const nlohmann::json& largest_moment_row(const nlohmann::json& rows) {
  size_t best = 0;
  for (size_t j = 1; j < rows.size(); ++j) {
    if (std::fabs(rows[j][2].get<double>()) > std::fabs(rows[best][2].get<double>())) best = j;
  }
  return rows[best];
}

// The JSON of korven run holds the store's values: its largest station
// moment is the run record's, bit for bit, where the plot-data file holds
// five digits of it.
TEST(ResultsModel, RunJsonHoldsTheStoresValuesBitForBit) {
  const std::string dir = cli_scratch();
  ASSERT_EQ(korven_cli("run " + golden_input("anchored") + " --out " + dir + "/run --json " + dir +
                       "/run.json")
                .code,
            0);
  const auto doc = nlohmann::json::parse(read_file(dir + "/run.json"));
  const auto record = nlohmann::json::parse(read_file(dir + "/run/input.summary.json"));
  const auto& problem = doc.at("runs")[0].at("problems")[0];
  const auto& row = largest_moment_row(problem.at("tables").at("stations").at("rows"));
  const double moment = record.at("problems")[0].at("moment").at("value").get<double>();
  EXPECT_EQ(row[2].get<double>(), moment);
  EXPECT_EQ(row[0].get<double>(), record.at("problems")[0].at("moment").at("depth").get<double>());
  EXPECT_EQ(problem.at("summary"), record.at("problems")[0]);

  const PlotData file = cli::read_plot_data(dir + "/run/input.plt");
  const StationRow& printed =
      *std::max_element(file.problems[0].stations.begin(), file.problems[0].stations.end(),
                        [](const StationRow& a, const StationRow& b) {
                          return std::fabs(a.moment) < std::fabs(b.moment);
                        });
  // The file holds in-lb, the record kip-ft (1 kip-ft = 12000 in-lb).
  EXPECT_EQ(record.at("problems")[0].at("units").at("moment"), "kip-ft");
  EXPECT_NE(printed.moment, moment * 12000.0) << "the file rounds it";
  EXPECT_NEAR(printed.moment, moment * 12000.0, 1e-4 * std::fabs(moment * 12000.0));
}

// Several inputs run in processes of their own hand their results back to
// the JSON file as one process would write them.
TEST(ResultsModel, RunJsonIsTheSameFromOneProcessOrSeveral) {
  const std::string dir = cli_scratch();
  std::string inputs;
  for (const char* name : {"anchored", "sand", "specdef-error-stop"}) {
    testing::write_file(dir + "/" + name + ".dat", read_file(golden_input(name)));
    inputs += dir + "/" + name + ".dat ";
  }
  for (int jobs : {1, 3}) {
    const std::string json = dir + "/" + std::to_string(jobs) + ".json";
    const auto r = korven_cli("run " + inputs + " --out " + dir + "/out --jobs " +
                              std::to_string(jobs) + " --json " + json);
    EXPECT_EQ(r.code, 1) << r.out;  // the error stop
  }
  const auto one = nlohmann::json::parse(read_file(dir + "/1.json"));
  const auto three = nlohmann::json::parse(read_file(dir + "/3.json"));
  ASSERT_EQ(one.at("runs").size(), 3u);
  EXPECT_EQ(one, three);
  EXPECT_EQ(one.at("runs")[2].at("ending"), "ended on an error stop");
}

// The JSON writer takes a model, not a file: a model with one unsolved
// problem and a status of its own.
TEST(ResultsModel, JsonOfAModelWithoutResults) {
  ResultsModel m;
  m.input = "wall.dat";
  m.status = KORVEN_INPUT_ERROR;
  m.message = "record WALL: bad";
  m.blocks.problems.emplace_back();
  m.blocks.problems.back().has_py = true;
  m.blocks.problems.back().py_iunit = 2;
  m.summaries.emplace_back();
  m.summaries.back().number = 1;
  m.summaries.back().iunit = 2;
  const nlohmann::json j = results_json(m);
  EXPECT_EQ(j.at("input"), "wall.dat");
  EXPECT_EQ(j.at("status"), KORVEN_INPUT_ERROR);
  EXPECT_EQ(j.at("ending"), "ended on an input error");
  EXPECT_EQ(j.at("message"), "record WALL: bad");
  ASSERT_EQ(j.at("problems").size(), 1u);
  EXPECT_EQ(j.at("problems")[0].at("iunit"), 2);
  EXPECT_EQ(j.at("problems")[0].at("results"), false);
  EXPECT_EQ(j.at("problems")[0].at("tables"), nlohmann::json::object());
  EXPECT_EQ(j.at("problems")[0].at("summary").at("solved"), false);
}

}  // namespace
}  // namespace korven::results

namespace korven::testing {
namespace {

// The text the library writes is the JSON document of the model, value for
// value, for every golden case (numbers read back to the same doubles).
TEST(ResultsJsonText, IsTheDocumentOfTheModel) {
  const std::string golden = std::string(KORVEN_SOURCE_DIR) + "/tests/golden";
  size_t cases = 0;
  if (DIR* d = opendir(golden.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      const std::string input = read_file(golden + "/" + name + "/input.dat");
      if (name[0] == '.' || input.empty()) continue;
      SCOPED_TRACE(name);
      results::ResultsCollector collector;
      auto store = std::make_unique<Store>();
      store->run.observer = [&](ProblemEvent event, const Store& st) {
        collector.observe(event, st);
      };
      const RunOutput out = run_case(input, store.get());
      results::ResultsModel model = collector.take();
      model.input = "input.dat";
      model.status = out.status;
      model.message = out.message;
      const nlohmann::json tree = results::results_json(model);
      const nlohmann::json text = nlohmann::json::parse(results::results_json_text(model));
      EXPECT_EQ(text, tree);
      ++cases;
    }
    closedir(d);
  }
  EXPECT_GE(cases, 10u);
}

}  // namespace
}  // namespace korven::testing
