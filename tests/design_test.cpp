// The checks an engineer reads off a solved wall: the stress in its section
// against a hand calculation, the soil resistance it uses, its supports,
// the envelope of its stages, and the units all of them are told in.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/store.h"
#include "gtest/gtest.h"
#include "korven.h"
#include "nlohmann/json.hpp"
#include "results/collect.h"
#include "results/results_json.h"
#include "results/units.h"
#include "run_case.h"

namespace korven::results {
namespace {

// The points of a p-y curve that gives 500 lb/in at 0.1 in and rises to
// 501 lb/in at 100 in, each way.
const char* kSoftCurve = "-100.0 501.0\n-0.1 500.0\n0.0 0.0\n0.1 -500.0\n100.0 -501.0\n";
// One that reaches 500 lb/in at 1 in and gives no more.
const char* kStiffCurve =
    "-100.0 500.0\n-1.0 500.0\n-0.1 100.0\n0.0 0.0\n0.1 -100.0\n1.0 -500.0\n100.0 -500.0\n";

int points(const std::string& curve) {
  return static_cast<int>(std::count(curve.begin(), curve.end(), '\n'));
}

// A 10-ft English cantilever of 12-in increments with a top load (lb), of
// one elastic cross section given by its shape line (XSHEAD), its XSTOP1
// dimensions and its moment of inertia (in^4, E = 29e6 psi), held by user
// p-y curves at stations 5 and 10; kcont continues to a next problem.
std::string cantilever(double load, int shape, const std::string& dims, double inertia,
                       int kcont = 0, const std::string& curve = kStiffCurve) {
  const std::string n = std::to_string(points(curve));
  return "DESIGN CANTILEVER\n1 0 1 1 0 0 0 2 0 0 0 0 0 0 0\n"
         "10 12.0 1000.0 0.0001 0.0 12.0 120.0 100 0 0 0\n0.0 10.0 1\n0 0 " +
         std::to_string(shape) + " 0\nSECTION\n" + dims + "\n0.0 0.0 0.0 " +
         std::to_string(inertia) +
         " 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0\n0 0 0.0 0 0 0 0 0 0 0\nNONE\n"
         "0 0\n1\n1 0 0 " +
         std::to_string(load) + " 0.0 0.0\n0\n5 " + n + " 1.0 1.0\n" + curve + "10 " + n +
         " 1.0 1.0\n" + curve + std::to_string(kcont) + "\n";
}

const char* kSheetPile = "18.0 0.0 18.0 12.0 0.0 0.0 0.375 0.375";  // 18 in wide, 12 in deep
const char* kPipe = "24.0 23.0 0.0 0.0 0.0 0.0 0.0 0.0";            // 24 in outside, 23 in inside

struct Collected {
  testing::RunOutput out;
  ResultsModel model;
};

Collected collect(const std::string& input, std::vector<DesignValues> values = {}) {
  auto store = std::make_unique<Store>();
  ResultsCollector collector(std::move(values));
  store->run.observer = [&](ProblemEvent event, const Store& s) { collector.observe(event, s); };
  Collected c;
  c.out = testing::run_case(input, store.get());
  c.model = collector.take();
  return c;
}

double largest_moment(const PlotProblem& p) {
  double m = 0.0;
  for (const StationRow& r : p.stations) m = std::max(m, std::fabs(r.moment));
  return m;
}

// sigma = M c / I with c half the depth of a sheet pile and half the outer
// diameter of a pipe; the utilisation is sigma over the yield stress given.
TEST(Design, SectionStressIsMcOverI) {
  const double pipe_inertia = M_PI / 64.0 * (std::pow(24.0, 4) - std::pow(23.0, 4));
  struct Case {
    const char* name;
    int shape;
    const char* dims;
    double inertia;  // in^4
    double fibre;    // in: by hand from the dimensions
  } cases[] = {
      {"sheet pile", 6, kSheetPile, 184.2, 6.0},
      {"pipe", 1, kPipe, pipe_inertia, 12.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesignValues values;
    values.allowable_stress = {36000.0};
    const Collected run = collect(cantilever(2000.0, c.shape, c.dims, c.inertia), {values});
    ASSERT_EQ(run.out.status, KORVEN_COMPLETED) << run.out.message;
    ASSERT_EQ(run.model.designs.size(), 1u);
    const DesignCheck& d = run.model.designs[0];
    ASSERT_TRUE(d.present);
    ASSERT_EQ(d.sections.size(), 1u);
    const SectionCheck& s = d.sections[0];
    EXPECT_DOUBLE_EQ(s.fibre, c.fibre);
    const double m = largest_moment(run.model.blocks.problems[0]);
    EXPECT_DOUBLE_EQ(std::fabs(s.moment), m);
    const double sigma = m * c.fibre / c.inertia;
    EXPECT_NEAR(s.stress, sigma, 1e-9 * sigma);
    EXPECT_NEAR(s.utilisation(), sigma / 36000.0, 1e-9);
    EXPECT_EQ(s.allowable_from, "design value of the input");
    // Above the soil the moment is the top load times the depth: 2000 lb
    // at 48 in gives 96000 in-lb, so the stress is at least that.
    EXPECT_GE(s.stress, 96000.0 * c.fibre / c.inertia);
  }
}

// A general section carries no dimension that gives c: no stress is
// claimed for it. A nonlinear section takes its steel's yield stress and
// its table's largest moment.
TEST(Design, WhatASectionCannotTellIsLeftOut) {
  const Collected general = collect(cantilever(2000.0, 0, kPipe, 500.0));
  ASSERT_TRUE(general.model.designs[0].present);
  EXPECT_FALSE(general.model.designs[0].sections[0].has_stress());
  EXPECT_EQ(general.model.designs[0].sections[0].utilisation(), 0.0);

  const Collected nl = collect(testing::read_file(std::string(KORVEN_SOURCE_DIR) +
                                                  "/tests/golden/nonlinear-cantilever/input.dat"));
  ASSERT_TRUE(nl.model.designs[0].present);
  const SectionCheck& s = nl.model.designs[0].sections[0];
  EXPECT_TRUE(s.nonlinear);
  EXPECT_EQ(s.allowable, 60000.0);  // the bars' yield stress
  EXPECT_EQ(s.allowable_from, "yield stress of the section's steel");
  EXPECT_EQ(s.moment_capacity, 3.0e6);
}

// An unloaded wall uses none of the soil; a wall pushed nearly to where its
// soil gives way uses nearly all of it wherever it moved onto the curves'
// plateau, and is flagged.
TEST(Design, SoilResistanceUsed) {
  const Collected rest = collect(cantilever(0.0, 6, kSheetPile, 184.2));
  const DesignCheck& r = rest.model.designs[0];
  ASSERT_FALSE(r.soil.empty());
  for (const SoilUse& u : r.soil) EXPECT_EQ(u.ratio(), 0.0) << u.depth;
  EXPECT_EQ(r.passive_used, 0.0);
  EXPECT_FALSE(r.passive_flagged());

  // 5500 lb at the top: a little more and the wall is not held.
  const Collected pushed = collect(cantilever(5500.0, 6, kSheetPile, 184.2, 0, kSoftCurve));
  ASSERT_EQ(pushed.out.status, KORVEN_COMPLETED) << pushed.out.message;
  const DesignCheck& d = pushed.model.designs[0];
  const std::vector<StationRow>& st = pushed.model.blocks.problems[0].stations;
  size_t at_limit = 0;
  for (const SoilUse& u : d.soil) {
    const int j = static_cast<int>(std::lround(u.depth / 12.0));
    EXPECT_LE(u.ratio(), 1.0) << u.depth;
    if (std::fabs(st[static_cast<size_t>(j)].defl) > 0.1) {
      EXPECT_GE(u.ratio(), 500.0 / 501.0) << u.depth;
      ++at_limit;
    }
  }
  EXPECT_GE(at_limit, 3u);
  EXPECT_GT(d.passive_used, kPassiveNearlyUsed);
  EXPECT_TRUE(d.passive_flagged());
  EXPECT_EQ(d.toe_deflection, st.back().defl);
  // Soil four times as strong behind the wall as in front: a station that
  // moves toward the excavation is measured against the front's 500 lb/in,
  // one that moves back against the 2000 lb/in behind.
  const std::string lopsided = "-100.0 2004.0\n-0.1 2000.0\n0.0 0.0\n0.1 -500.0\n100.0 -501.0\n";
  const Collected uneven = collect(cantilever(5000.0, 6, kSheetPile, 184.2, 0, lopsided.c_str()));
  ASSERT_EQ(uneven.out.status, KORVEN_COMPLETED) << uneven.out.message;
  const std::vector<StationRow>& us = uneven.model.blocks.problems[0].stations;
  size_t front = 0, back = 0;
  for (const SoilUse& u : uneven.model.designs[0].soil) {
    const double y = us[static_cast<size_t>(std::lround(u.depth / 12.0))].defl;
    const double most = u.capacity * (u.depth == 60.0 ? 2.0 : 1.0);  // half at a range's end
    if (y > 1e-6) {
      EXPECT_NEAR(most, 501.0, 1e-9) << u.depth;
      ++front;
    } else if (y < -1e-6) {
      EXPECT_NEAR(most, 2004.0, 1e-9) << u.depth;
      ++back;
    }
  }
  EXPECT_GT(front, 0u);
  EXPECT_GT(back, 0u);
}

// Exact factors from the engine's units: 1 ft = 12 in, 1 kip = 1000 lb,
// 1 m = 1000 mm, 1 MPa = 1000 kN/m2.
TEST(Design, UnitConversionsAreExact) {
  const OutputUnits kip = output_units(1, ForceUnit::Kip);
  const OutputUnits lb = output_units(1, ForceUnit::Pound);
  const OutputUnits si = output_units(2, ForceUnit::Kip);
  struct Case {
    OutputUnits u;
    Quantity q;
    double engine;
    double want;
    const char* label;
  } cases[] = {
      {kip, Quantity::Depth, 30.0, 2.5, "ft"},
      {kip, Quantity::Level, 30.0, 30.0, "ft"},
      {kip, Quantity::Deflection, 0.25, 0.25, "in"},
      {kip, Quantity::Force, 1500.0, 1.5, "kip"},
      {kip, Quantity::Moment, 120000.0, 10.0, "kip-ft"},
      {kip, Quantity::ForcePerLength, 100.0, 1.2, "kip/ft"},
      {kip, Quantity::Pressure, 1.0, 0.144, "ksf"},
      {kip, Quantity::Stress, 36000.0, 36.0, "ksi"},
      {kip, Quantity::Rigidity, 144000.0, 1.0, "kip-ft2"},
      {lb, Quantity::Moment, 120.0, 10.0, "lb-ft"},
      {lb, Quantity::ForcePerLength, 1.0, 12.0, "lb/ft"},
      {lb, Quantity::Pressure, 1.0, 144.0, "psf"},
      {lb, Quantity::Rigidity, 144.0, 1.0, "lb-ft2"},
      {si, Quantity::Deflection, 0.025, 25.0, "mm"},
      {si, Quantity::Dimension, 0.3, 300.0, "mm"},
      {si, Quantity::Stress, 250000.0, 250.0, "MPa"},
      {si, Quantity::Pressure, 20.0, 20.0, "kPa"},
      {si, Quantity::Moment, 15.0, 15.0, "kN-m"},
      {si, Quantity::Area, 0.0005, 500.0, "mm2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(to_output(c.u, c.q, c.engine), c.want);
    EXPECT_STREQ(unit_label(c.u, c.q), c.label);
  }
  EXPECT_EQ(force_unit_named("lb"), ForceUnit::Pound);
  EXPECT_THROW(force_unit_named("tonne"), std::invalid_argument);
  EXPECT_EQ(width_text(kip, 12.0, 12.0, 12.0), "per 1 ft of wall");
  EXPECT_EQ(width_text(kip, 96.0, 96.0, 24.0), "per pile (one pile per 8 ft of wall)");
  EXPECT_EQ(width_text(si, 1.0, 1.0, 1.0), "per 1 m of wall");
}

// A summary reads back in the engine's units from the units it was written
// in; a record written before summaries carried units holds the engine's.
TEST(Design, SummaryReadsBackFromItsUnits) {
  ProblemSummary s;
  s.iunit = 1;
  s.solved = s.results = true;
  s.moment = {-167630.0, 156.0};  // in-lb at 13 ft
  s.length = 360.0;
  for (ForceUnit f : {ForceUnit::Kip, ForceUnit::Pound}) {
    const nlohmann::json j = summary_json(s, nullptr, f);
    EXPECT_EQ(j.at("moment").at("depth"), 13.0);
    const ProblemSummary back = summary_from_json(j);
    EXPECT_NEAR(back.moment.value, s.moment.value, 1e-9);
    EXPECT_NEAR(back.length, 360.0, 1e-12);
  }
  EXPECT_EQ(summary_json(s, nullptr, ForceUnit::Kip).at("moment").at("value"), -167630.0 / 12000.0);
  nlohmann::json old = summary_json(s, nullptr, ForceUnit::Kip);
  old.erase("units");
  old["moment"] = {{"value", -167630.0}, {"depth", 156.0}};
  EXPECT_EQ(summary_from_json(old).moment.value, -167630.0);
}

// Every table of the results document names a unit for each column, and
// every table with a value that depends on the wall's width names it.
TEST(Design, EveryTableCarriesItsUnits) {
  for (const char* name : {"anchored", "generated-anchored", "uniform-clay-si"}) {
    SCOPED_TRACE(name);
    const Collected run = collect(testing::read_file(std::string(KORVEN_SOURCE_DIR) +
                                                     "/tests/golden/" + name + "/input.dat"));
    const nlohmann::json doc = results_json(run.model);
    size_t tables = 0;
    for (const nlohmann::json& p : doc.at("problems")) {
      for (const auto& [tname, t] : p.at("tables").items()) {
        ++tables;
        EXPECT_EQ(t.at("units").size(), t.at("columns").size()) << tname;
        for (const nlohmann::json& row : t.at("rows")) {
          for (size_t c = 0; c < row.size(); ++c) {
            // A real number is a measured value and has a unit, unless it
            // is a share of a capacity.
            const std::string column = t.at("columns")[c].get<std::string>();
            if (row[c].is_number_float() && column != "used" && column != "utilisation") {
              EXPECT_NE(t.at("units")[c], "") << tname << " " << column;
            }
          }
        }
        if (tname == "stations") {
          EXPECT_TRUE(t.contains("width")) << tname;
        }
      }
      const nlohmann::json& s = p.at("summary");
      EXPECT_TRUE(s.at("units").is_object());
      EXPECT_NE(s.at("width"), "");
    }
    EXPECT_GE(tables, 5u);
  }
}

// Three stages of one wall with growing top loads: at every depth the
// envelope is the largest magnitude of the three, from the stage it names.
TEST(Design, EnvelopeOfThreeStages) {
  const std::string input = cantilever(1000.0, 6, kSheetPile, 184.2, 1) +
                            cantilever(3000.0, 6, kSheetPile, 184.2, 1) +
                            cantilever(2000.0, 6, kSheetPile, 184.2, 0);
  const Collected run = collect(input);
  ASSERT_EQ(run.out.status, KORVEN_COMPLETED) << run.out.message;
  const Envelope env = stage_envelope(run.model.blocks);
  ASSERT_EQ(env.stages, (std::vector<int>{1, 2, 3}));
  const auto& problems = run.model.blocks.problems;
  ASSERT_EQ(env.rows.size(), problems[0].stations.size());
  for (size_t j = 0; j < env.rows.size(); ++j) {
    const EnvelopeRow& e = env.rows[j];
    double defl = 0.0, moment = 0.0, shear = 0.0;
    for (const PlotProblem& p : problems) {
      defl = std::max(defl, std::fabs(p.stations[j].defl));
      moment = std::max(moment, std::fabs(p.stations[j].moment));
      shear = std::max(shear, std::fabs(p.stations[j].shear));
    }
    EXPECT_EQ(std::fabs(e.deflection), defl) << j;
    EXPECT_EQ(std::fabs(e.moment), moment) << j;
    EXPECT_EQ(std::fabs(e.shear), shear) << j;
    EXPECT_EQ(e.deflection, problems[static_cast<size_t>(e.deflection_stage - 1)].stations[j].defl);
    EXPECT_EQ(e.moment, problems[static_cast<size_t>(e.moment_stage - 1)].stations[j].moment);
  }
  // The heaviest stage governs the moment above the soil.
  EXPECT_EQ(env.rows[3].moment_stage, 2);
  const Table t = envelope_table(env, ForceUnit::Kip, "per 1 ft of wall");
  EXPECT_EQ(t.units[3], "kip-ft");
  EXPECT_EQ(t.rows[3][3].get<double>(), env.rows[3].moment / 12000.0);
}

}  // namespace
}  // namespace korven::results
