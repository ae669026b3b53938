// Design values given in the named input: read with their units, refused at
// their key when wrong, kept by TOML and JSON, dropped by classic records
// with a note, and weighed against by the run's design check.
#include <algorithm>
#include <cmath>
#include <string>

#include "cli_run.h"
#include "gtest/gtest.h"
#include "model/load.h"
#include "nlohmann/json.hpp"
#include "results/collect.h"

namespace korven::testing {
namespace {

using model::InputForm;

std::string example(const std::string& name) {
  return read_file(std::string(KORVEN_SOURCE_DIR) + "/examples/" + name);
}

// The anchored example without its design table, then the table given.
std::string anchored_with(const std::string& design) {
  std::string toml = example("anchored.toml");
  const size_t at = toml.find("\n[design]");
  if (at != std::string::npos) toml.resize(at + 1);
  return toml + design;
}

// The run of the example: the sheet pile's stress against 25 ksi and the
// tie back's force against 100 kip, both by hand from what the run reports
// (PZ27: c = 12 in / 2, I = 184.2 in4; moments in kip-ft per 1 ft).
TEST(DesignInput, TheRunWeighsStressAndForceAgainstTheGivenValues) {
  const std::string dir = cli_scratch();
  write_file(dir + "/wall.toml", example("anchored.toml"));
  const CliResult run = korven_cli("run " + dir + "/wall.toml --json " + dir + "/r.json");
  ASSERT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("% of 25 ksi (design value of the input)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("of its capacity 100 kip"), std::string::npos) << run.out;

  const nlohmann::json doc = nlohmann::json::parse(read_file(dir + "/r.json"));
  const nlohmann::json& tables = doc.at("runs")[0].at("problems")[0].at("tables");
  const auto column = [](const nlohmann::json& table, const std::string& name) {
    const nlohmann::json& cols = table.at("columns");
    for (size_t k = 0; k < cols.size(); ++k) {
      if (cols[k] == name) return table.at("rows")[0][k];
    }
    ADD_FAILURE() << "no column " << name;
    return nlohmann::json();
  };
  const nlohmann::json& sections = tables.at("section-check");
  const double moment = std::fabs(column(sections, "largest moment").get<double>());
  const double stress = moment * 12.0 * 6.0 / 184.2;  // ksi
  EXPECT_NEAR(column(sections, "bending stress").get<double>(), stress, 1e-9 * stress);
  EXPECT_DOUBLE_EQ(column(sections, "allowable stress").get<double>(), 25.0);
  EXPECT_NEAR(column(sections, "utilisation").get<double>(), stress / 25.0, 1e-9);

  const nlohmann::json& supports = tables.at("support-check");
  const double force = std::fabs(column(supports, "axial force per support").get<double>());
  EXPECT_GT(force, 0.0);
  EXPECT_DOUBLE_EQ(column(supports, "capacity").get<double>(), 100.0);
  EXPECT_NEAR(column(supports, "utilisation").get<double>(), force / 100.0, 1e-12);
}

// Values take the unit of the problem's system whatever unit they are
// written in; a bare number is already in it.
TEST(DesignInput, ValuesAreReadInTheProblemsUnits) {
  const model::Deck deck = model::parse_input(
      anchored_with("[design]\nallowable_stress = [\"250 MPa\"]\ntie_back_capacity = [45000]\n"),
      InputForm::Toml, "wall.toml");
  const std::vector<results::DesignValues> v = results::design_values(deck);
  ASSERT_EQ(v.size(), 1u);
  ASSERT_EQ(v[0].allowable_stress.size(), 1u);
  EXPECT_NEAR(v[0].allowable_stress[0], 250e6 / 6894.757293168361, 1e-6);  // psi
  EXPECT_EQ(v[0].tie_back_capacity, std::vector<double>{45000.0});
  EXPECT_TRUE(v[0].strut_capacity.empty());
}

TEST(DesignInput, FaultyValuesAreRefusedAtTheirKey) {
  struct Case {
    const char* design;  // the table as written
    const char* where;   // the position and key the message names
    const char* what;    // part of the message
  } cases[] = {
      {"allowable_stress = [\"-5 ksi\"]", "design.allowable_stress[0]: ", "0 or more"},
      {"allowable_stress = [\"30 ft\"]", "design.allowable_stress[0]: ", "a length"},
      {"tie_back_capacity = [\"20 ksi\"]", "design.tie_back_capacity[0]: ", "a force"},
      {"tie_back_capacity = [\"60 kip\", \"60 kip\"]",
       "design.tie_back_capacity: ", "2 values and the problem 1 elements of tie_back"},
      {"strut_capacity = [\"10 kip\"]", "design.strut_capacity: ", "0 elements of strut"},
      {"allowable_stress = \"25 ksi\"", "design.allowable_stress: ", "expected a list"},
      {"allowable_stress = [true]", "design.allowable_stress[0]: ", "expected a number"},
      {"yield_stress = [\"25 ksi\"]", "design.yield_stress: ", "unknown key"},
  };
  const std::string head = anchored_with("[design]\n");
  const int line = static_cast<int>(std::count(head.begin(), head.end(), '\n')) + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.design);
    try {
      model::parse_input(head + c.design + "\n", InputForm::Toml, "wall.toml");
      ADD_FAILURE() << "accepted";
    } catch (const model::LoadError& e) {
      const std::string m = e.what();
      EXPECT_EQ(m.rfind("wall.toml:" + std::to_string(line) + ":", 0), 0u) << m;
      EXPECT_NE(m.find(c.where), std::string::npos) << m;
      EXPECT_NE(m.find(c.what), std::string::npos) << m;
    }
  }
}

// TOML to JSON and back keeps them; classic records drop them, and the
// command line says so without failing.
TEST(DesignInput, NamedFormsKeepThemAndClassicRecordsDropThemWithANote) {
  const model::Deck toml = model::parse_input(example("anchored.toml"), InputForm::Toml, "a.toml");
  const std::string json = model::render(toml, InputForm::Json);
  const model::Deck from_json = model::parse_input(json, InputForm::Json, "a.json");
  EXPECT_EQ(from_json.problems.at(0).design, toml.problems.at(0).design);
  const std::string again = model::render(from_json, InputForm::Toml);
  EXPECT_EQ(again, model::render(toml, InputForm::Toml));
  EXPECT_NE(again.find("[design]"), std::string::npos) << again;
  const std::vector<results::DesignValues> v = results::design_values(from_json);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].allowable_stress, std::vector<double>{25000.0});
  EXPECT_EQ(v[0].tie_back_capacity, std::vector<double>{100000.0});

  const std::string dir = cli_scratch();
  write_file(dir + "/wall.toml", example("anchored.toml"));
  const CliResult note =
      korven_cli("convert " + dir + "/wall.toml --to dat -o " + dir + "/w.dat", "2>&1 >/dev/null");
  EXPECT_EQ(note.code, 0) << note.out;
  EXPECT_NE(note.out.find("korven: note: "), std::string::npos) << note.out;
  EXPECT_NE(note.out.find("design values are not carried by classic records"), std::string::npos)
      << note.out;
  const model::Deck classic = model::load_input(dir + "/w.dat");
  EXPECT_FALSE(model::has_design_values(classic));
  EXPECT_TRUE(results::design_values(classic).empty());

  write_file(dir + "/plain.toml", anchored_with(""));
  const CliResult quiet =
      korven_cli("convert " + dir + "/plain.toml --to dat -o " + dir + "/p.dat", "2>&1 >/dev/null");
  EXPECT_EQ(quiet.code, 0);
  EXPECT_EQ(quiet.out, "") << "no note without design values";
}

// A later stage that leaves a value out keeps the one before, as every
// named value does; one that gives it takes the new one.
TEST(DesignInput, LaterProblemsKeepEarlierValues) {
  model::Deck deck;
  deck.problems.resize(3);
  deck.problems[0].design = {{30000.0}, {50000.0}, {}};
  deck.problems[2].design = {{}, {80000.0}, {}};
  const std::vector<results::DesignValues> v = results::design_values(deck);
  ASSERT_EQ(v.size(), 3u);
  for (size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(v[p].allowable_stress, std::vector<double>{30000.0});
    EXPECT_EQ(v[p].tie_back_capacity, std::vector<double>{p < 2 ? 50000.0 : 80000.0});
  }
}

}  // namespace
}  // namespace korven::testing
