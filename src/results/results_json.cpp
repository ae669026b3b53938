/*
 * Turns a results model into JSON for each problem: its tables, its summary with the design check,
 * and, across stages, an envelope. TableBuilder gathers a table column by column, so every real
 * cell goes from engine units to output units through its column's quantity. results_json builds a
 * library tree. results_json_text writes the same keys by hand so that each number keeps its
 * shortest exact text. design_from_json and summary_from_json read those objects back and undo the
 * conversion with back().
 */
#include "results/results_json.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "korven.h"

namespace korven::results {
namespace {

using Q = Quantity;

// Builds one table column by column: its name, its quantity (which gives
// its unit and the conversion of its cells) and whether it refers to the
// wall's reference width.
class TableBuilder {
 public:
  // The width text is held here and only put on the table in take(), and only when some column
  // refers to the reference width.
  TableBuilder(std::string name, const OutputUnits& u, std::string width)
      : u_(u), width_(std::move(width)) {
    t_.name = std::move(name);
  }
  // Each column adds one entry to five parallel lists (names, units, per-width flags, quantities,
  // numeric flags), so they stay the same length and row() can index them by cell position.
  TableBuilder& col(const char* name, Q q, bool per_width = false) {
    t_.columns.push_back(name);
    t_.units.push_back(unit_label(u_, q));
    t_.per_width.push_back(per_width);
    kinds_.push_back(q);
    numeric_.push_back(true);
    return *this;
  }
  // A column of counts or texts, without a unit.
  TableBuilder& plain(const char* name) {
    t_.columns.push_back(name);
    t_.units.push_back("");
    t_.per_width.push_back(false);
    // The quantity goes in only to keep the lists aligned; numeric_ false means row() never
    // converts a cell of this column.
    kinds_.push_back(Q::Ratio);
    numeric_.push_back(false);
    return *this;
  }
  // Adds a row; real cells are converted by their column's quantity.
  void row(std::vector<nlohmann::json> cells) {
    // Only real numbers in numeric columns are converted; integers, texts and booleans pass
    // unchanged, as do cells past the last column. For example, a double 12.0 under a Depth column
    // becomes to_output(u, Depth, 12.0), while an empty text placed there stays empty.
    for (size_t c = 0; c < cells.size() && c < kinds_.size(); ++c) {
      if (numeric_[c] && cells[c].is_number_float()) {
        cells[c] = to_output(u_, kinds_[c], cells[c].get<double>());
      }
    }
    t_.rows.push_back(std::move(cells));
  }
  // Moves the table out, so the builder holds an emptied table afterwards and is meant to be used
  // once.
  Table take() {
    bool any = false;
    for (bool b : t_.per_width) any = any || b;
    if (any) t_.width = width_;
    return std::move(t_);
  }

 private:
  // Kept by value, so a builder needs nothing from its caller after construction.
  OutputUnits u_;
  std::string width_;
  // The table being built; its columns, units and per_width lists run parallel to kinds_ and
  // numeric_.
  Table t_;
  std::vector<Q> kinds_;
  std::vector<bool> numeric_;
};

const char* kind_of(bool strut) { return strut ? "strut" : "tie back"; }

void add_supports(TableBuilder& t, const char* kind, const std::vector<SupportRow>& rows) {
  for (const SupportRow& s : rows) {
    // The cell order must follow the supports columns of problem_tables: kind, number, station,
    // then the real values. The prestress cell is whatever collection stored, which is 0 for
    // struts.
    t.row({kind, s.number, s.station, s.depth, s.spacing, s.area, s.angle, s.hforce, s.fsta,
           s.force, s.prestress});
  }
}

void add_wales(TableBuilder& t, const char* kind, const std::vector<WaleRow>& rows) {
  for (const WaleRow& w : rows) {
    // KWALE 1 reads as simply supported; any other value reads as continuous.
    t.row({kind, w.number, w.kwale == 1 ? "simply supported" : "continuous", w.react, w.eqdl,
           w.moment});
  }
}

// The width over which an earth-pressure row at depth z acts: the loaded
// width above the change depth, the resisting width below; 0 unknown.
double pressure_width(const DesignCheck* d, double z) {
  // The answer is 0 without a check or when either width is not positive. A depth equal to zwidth
  // still takes the loaded width. For example, with wa 2, wp 3 and zwidth 10, z 10 gives 2 and z
  // 10.5 gives 3.
  if (d == nullptr || d->wa <= 0.0 || d->wp <= 0.0) return 0.0;
  return z > d->zwidth ? d->wp : d->wa;
}

}  // namespace

// A code outside the known ones still gets a text, carrying its number.
std::string status_text(int status) {
  switch (status) {
    case KORVEN_COMPLETED:
      return "completed";
    case KORVEN_ERROR_STOP:
      return "ended on an error stop";
    case KORVEN_STOP_CODE:
      return "ended on a stop code";
    case KORVEN_INPUT_ERROR:
      return "ended on an input error";
    case KORVEN_NOT_HELD:
      return "ended without a solution";
    case KORVEN_NO_RUN:
      return "was not made";
    default:
      return "ended without completing (status " + std::to_string(status) + ")";
  }
}

std::string problem_width(const DesignCheck* d, ForceUnit force) {
  // An empty text means no width: TableBuilder then attaches none, and the summary's "width" is
  // empty.
  if (d == nullptr || d->wref <= 0.0) return "";
  return width_text(output_units(d->iunit, force), d->wref, d->wa, d->wp);
}

std::vector<Table> problem_tables(const PlotProblem& p, const ProblemSummary* summary,
                                  const DesignCheck* d, ForceUnit force) {
  // The summary's unit system comes first, then the block's own, so the tables and the summary of
  // a problem agree.
  const OutputUnits u = output_units(summary != nullptr ? summary->iunit : p.units(), force);
  const std::string width = problem_width(d, force);
  std::vector<Table> out;

  TableBuilder st("stations", u, width);
  // Moment, shear, net force, EI and soil reaction refer to the reference width, so this table
  // carries the width text when there is one.
  st.col("depth", Q::Depth)
      .col("deflection", Q::Deflection)
      .col("moment", Q::Moment, true)
      .col("shear", Q::Force, true)
      .col("net force per station", Q::Force, true)
      .col("EI", Q::Rigidity, true)
      .col("soil reaction", Q::ForcePerLength, true);
  for (const StationRow& r : p.stations) {
    st.row({r.depth, r.defl, r.moment, r.shear, r.net, r.ei, r.soil});
  }
  out.push_back(st.take());

  TableBuilder sup("supports", u, width);
  // Forces per station refer to the width; force per support and prestress do not.
  sup.plain("kind")
      .plain("number")
      .plain("station")
      .col("depth", Q::Level)
      .col("spacing", Q::Level)
      .col("area", Q::Area)
      .col("angle", Q::Angle)
      .col("horizontal force per station", Q::Force, true)
      .col("force per station", Q::Force, true)
      .col("force per support", Q::Force)
      .col("prestress", Q::Force);
  // Tie backs come before struts in one table, and each is numbered from 1 within its kind.
  add_supports(sup, "tie back", p.ties);
  add_supports(sup, "strut", p.struts);
  out.push_back(sup.take());

  TableBuilder wales("wales", u, width);
  wales.plain("kind")
      .plain("number")
      .plain("type")
      .col("horizontal reaction", Q::Force)
      .col("equivalent distributed load", Q::LineLoad)
      .col("largest moment", Q::WaleMoment);
  add_wales(wales, "tie back", p.tie_wales);
  add_wales(wales, "strut", p.strut_wales);
  out.push_back(wales.take());

  // Pressures times the width they act on: a pressure again where the
  // widths are known, else per length of wall.
  const bool widths = pressure_width(d, 0.0) > 0.0;
  const Q pq = widths ? Q::Pressure : Q::ForcePerLength;
  TableBuilder ep("earth-pressure", u, width);
  ep.col("depth", Q::Depth);
  for (const char* c : {"total", "load", "active", "uniform surcharge", "apparent", "surcharge",
                        "net water", "cohesion"}) {
    ep.col(c, pq, !widths);
  }
  for (const PressureRow& r : p.pressure) {
    const double w = widths ? pressure_width(d, r.depth) : 1.0;
    ep.row({r.depth, r.total / w, r.load / w, r.active / w, r.uniform / w, r.apparent / w,
            r.surcharge / w, r.water / w, r.cohesion / w});
  }
  out.push_back(ep.take());

  TableBuilder py("py-curves", u, width);
  py.plain("curve")
      .col("depth", Q::Depth)
      .plain("station")
      .plain("point")
      .col("y", Q::Deflection)
      .col("p", Q::ForcePerLength, true);
  // Curves are numbered by position from 1. A generated curve fills its depth and leaves the
  // station as an empty text; a curve given by station does the reverse. Text cells pass through
  // row() unconverted.
  for (size_t c = 0; c < p.curves.size(); ++c) {
    const PyCurve& cv = p.curves[c];
    for (size_t k = 0; k < cv.y.size(); ++k) {
      nlohmann::json depth = cv.generated ? nlohmann::json(cv.depth) : nlohmann::json("");
      nlohmann::json station = cv.generated ? nlohmann::json("") : nlohmann::json(cv.station);
      py.row({static_cast<int>(c + 1), depth, station, static_cast<int>(k + 1), cv.y[k], cv.p[k]});
    }
  }
  out.push_back(py.take());

  // The three check tables appear only for a problem whose check found results.
  if (d != nullptr && d->present) {
    TableBuilder sc("section-check", u, width);
    sc.plain("wall section")
        .plain("cross section")
        .plain("name")
        .col("top", Q::Level)
        .col("bottom", Q::Level)
        .col("largest moment", Q::Moment, true)
        .col("moment depth", Q::Depth)
        .col("largest shear", Q::Force, true)
        .col("shear depth", Q::Depth)
        .col("extreme fibre", Q::Dimension)
        .col("bending stress", Q::Stress)
        .col("stress depth", Q::Depth)
        .col("allowable stress", Q::Stress)
        .plain("allowable from")
        .col("utilisation", Q::Ratio)
        .col("moment capacity", Q::Moment, true);
    for (const SectionCheck& s : d->sections) {
      const nlohmann::json none = "";
      // An empty text stands in for a value the check lacks. Fibre, stress and stress depth appear
      // only when the section has a stress; allowable, utilisation and capacity appear only when
      // positive.
      sc.row({s.wall_section, s.section, s.name, s.top, s.bottom, s.moment, s.moment_depth, s.shear,
              s.shear_depth, s.has_stress() ? nlohmann::json(s.fibre) : none,
              s.has_stress() ? nlohmann::json(s.stress) : none,
              s.has_stress() ? nlohmann::json(s.stress_depth) : none,
              s.allowable > 0.0 ? nlohmann::json(s.allowable) : none, s.allowable_from,
              s.utilisation() > 0.0 ? nlohmann::json(s.utilisation()) : none,
              s.moment_capacity > 0.0 ? nlohmann::json(s.moment_capacity) : none});
    }
    out.push_back(sc.take());

    TableBuilder su("soil-use", u, width);
    su.col("depth", Q::Depth)
        .col("soil reaction", Q::ForcePerLength, true)
        .col("largest resistance", Q::ForcePerLength, true)
        .col("used", Q::Ratio)
        .plain("in front below the excavation");
    for (const SoilUse& s : d->soil) {
      su.row({s.depth, s.reaction, s.capacity, s.ratio(), s.below ? "yes" : "no"});
    }
    out.push_back(su.take());

    TableBuilder sk("support-check", u, width);
    sk.plain("kind")
        .plain("number")
        .col("depth", Q::Level)
        .col("angle", Q::Angle)
        .col("spacing", Q::Level)
        .col("axial force per support", Q::Force)
        .col("horizontal force per support", Q::Force)
        .col("vertical force per support", Q::Force)
        .col("axial force per length of wall", Q::LineLoad)
        .col("capacity", Q::Force)
        .col("utilisation", Q::Ratio);
    for (const SupportCheck& s : d->supports) {
      const nlohmann::json none = "";
      // Without a positive capacity, both capacity and utilisation are left empty rather than
      // shown as zero.
      sk.row({kind_of(s.strut), s.number, s.depth, s.angle, s.spacing, s.force, s.horizontal(),
              s.vertical(), s.per_length(), s.capacity > 0.0 ? nlohmann::json(s.capacity) : none,
              s.capacity > 0.0 ? nlohmann::json(s.utilisation()) : none});
    }
    out.push_back(sk.take());
  }

  // Tables without rows are dropped, so a problem without results may keep only its earth-pressure
  // or p-y table, or none at all.
  std::vector<Table> kept;
  for (Table& t : out) {
    if (!t.rows.empty()) kept.push_back(std::move(t));
  }
  return kept;
}

// The stage columns hold integer problem numbers in plain columns, so row() leaves them as they
// are.
Table envelope_table(const Envelope& env, ForceUnit force, const std::string& width) {
  TableBuilder t("envelope", output_units(env.iunit, force), width);
  t.col("depth", Q::Depth)
      .col("deflection", Q::Deflection)
      .plain("deflection stage")
      .col("moment", Q::Moment, true)
      .plain("moment stage")
      .col("shear", Q::Force, true)
      .plain("shear stage");
  for (const EnvelopeRow& r : env.rows) {
    t.row({r.depth, r.deflection, r.deflection_stage, r.moment, r.moment_stage, r.shear,
           r.shear_stage});
  }
  return t.take();
}

namespace {

nlohmann::json value_at(const OutputUnits& u, Q q, const Extreme& e) {
  // A value and its depth, each converted by its own quantity.
  return {{"value", to_output(u, q, e.value)}, {"depth", to_output(u, Q::Depth, e.depth)}};
}

// The units of a summary object, by what each value is.
nlohmann::json summary_units(const OutputUnits& u) {
  return {{"depth", unit_label(u, Q::Depth)},
          {"level", unit_label(u, Q::Level)},
          {"deflection", unit_label(u, Q::Deflection)},
          {"rotation", unit_label(u, Q::Rotation)},
          {"moment", unit_label(u, Q::Moment)},
          {"force", unit_label(u, Q::Force)},
          {"stress", unit_label(u, Q::Stress)},
          {"line_load", unit_label(u, Q::LineLoad)},
          {"angle", unit_label(u, Q::Angle)}};
}

// Only a "force" of "lb" selects pounds; a missing units object or any other text gives kips.
ForceUnit force_of(const nlohmann::json& units) {
  if (units.is_object() && units.value("force", "") == "lb") return ForceUnit::Pound;
  return ForceUnit::Kip;
}

// Engine value of an output value v of quantity q.
double back(const OutputUnits& u, Q q, double v) { return v / to_output(u, q, 1.0); }

}  // namespace

// Tops, bottoms, and the depth, angle and spacing of supports are written unconverted, and
// design_from_json reads them the same way. Utilisation and passive_nearly_used are derived
// values, written for readers but not read back. Soil rows are arrays in the order of
// soil_columns.
nlohmann::json design_json(const DesignCheck& d, const OutputUnits& u) {
  const auto cv = [&](Q q, double v) { return to_output(u, q, v); };
  nlohmann::json sections = nlohmann::json::array();
  for (const SectionCheck& s : d.sections) {
    nlohmann::json j = {
        {"wall_section", s.wall_section},
        {"section", s.section},
        {"name", s.name},
        {"nonlinear", s.nonlinear},
        {"top", s.top},
        {"bottom", s.bottom},
        {"moment", {{"value", cv(Q::Moment, s.moment)}, {"depth", cv(Q::Depth, s.moment_depth)}}},
        {"shear", {{"value", cv(Q::Force, s.shear)}, {"depth", cv(Q::Depth, s.shear_depth)}}},
        {"extreme_fibre", cv(Q::Dimension, s.fibre)},
        {"stress", {{"value", cv(Q::Stress, s.stress)}, {"depth", cv(Q::Depth, s.stress_depth)}}},
        {"allowable", cv(Q::Stress, s.allowable)},
        {"allowable_from", s.allowable_from},
        {"utilisation", s.utilisation()},
        {"moment_capacity", cv(Q::Moment, s.moment_capacity)}};
    sections.push_back(std::move(j));
  }
  nlohmann::json soil = nlohmann::json::array();
  for (const SoilUse& s : d.soil) {
    soil.push_back({cv(Q::Depth, s.depth), cv(Q::ForcePerLength, s.reaction),
                    cv(Q::ForcePerLength, s.capacity), s.below});
  }
  nlohmann::json supports = nlohmann::json::array();
  for (const SupportCheck& s : d.supports) {
    supports.push_back({{"kind", kind_of(s.strut)},
                        {"number", s.number},
                        {"depth", s.depth},
                        {"angle", s.angle},
                        {"spacing", s.spacing},
                        {"force", cv(Q::Force, s.force)},
                        {"horizontal", cv(Q::Force, s.horizontal())},
                        {"vertical", cv(Q::Force, s.vertical())},
                        {"per_length", cv(Q::LineLoad, s.per_length())},
                        {"capacity", cv(Q::Force, s.capacity)},
                        {"utilisation", s.utilisation()}});
  }
  return {
      {"present", d.present},
      {"reference_width", cv(Q::Depth, d.wref)},
      {"loaded_width", cv(Q::Depth, d.wa)},
      {"resisting_width", cv(Q::Depth, d.wp)},
      {"width_change_depth", cv(Q::Depth, d.zwidth)},
      {"sections", sections},
      {"soil_columns", {"depth", "reaction", "largest resistance", "below excavation"}},
      {"soil_units",
       {unit_label(u, Q::Depth), unit_label(u, Q::ForcePerLength), unit_label(u, Q::ForcePerLength),
        ""}},
      {"soil", soil},
      {"passive_used", d.passive_used},
      {"passive_nearly_used", d.passive_flagged()},
      {"toe", {{"deflection", cv(Q::Deflection, d.toe_deflection)}, {"rotation", d.toe_rotation}}},
      {"supports", supports}};
}

// j is a summary object holding "iunit", "units" and "design". Without "iunit" it reads as unit
// system 1, and the force unit comes from that summary's units. A missing key under "design" makes
// at() throw.
DesignCheck design_from_json(const nlohmann::json& j) {
  DesignCheck d;
  const int iunit = j.value("iunit", 1);
  const OutputUnits u = output_units(iunit, force_of(j.value("units", nlohmann::json())));
  d.iunit = iunit;
  const nlohmann::json& g = j.at("design");
  d.present = g.at("present").get<bool>();
  d.wref = back(u, Q::Depth, g.at("reference_width").get<double>());
  d.wa = back(u, Q::Depth, g.at("loaded_width").get<double>());
  d.wp = back(u, Q::Depth, g.at("resisting_width").get<double>());
  d.zwidth = back(u, Q::Depth, g.at("width_change_depth").get<double>());
  for (const nlohmann::json& s : g.at("sections")) {
    SectionCheck c;
    c.wall_section = s.at("wall_section").get<int>();
    c.section = s.at("section").get<int>();
    c.name = s.at("name").get<std::string>();
    c.nonlinear = s.at("nonlinear").get<bool>();
    c.top = s.at("top").get<double>();
    c.bottom = s.at("bottom").get<double>();
    c.moment = back(u, Q::Moment, s.at("moment").at("value").get<double>());
    c.moment_depth = back(u, Q::Depth, s.at("moment").at("depth").get<double>());
    c.shear = back(u, Q::Force, s.at("shear").at("value").get<double>());
    c.shear_depth = back(u, Q::Depth, s.at("shear").at("depth").get<double>());
    c.fibre = back(u, Q::Dimension, s.at("extreme_fibre").get<double>());
    c.stress = back(u, Q::Stress, s.at("stress").at("value").get<double>());
    c.stress_depth = back(u, Q::Depth, s.at("stress").at("depth").get<double>());
    c.allowable = back(u, Q::Stress, s.at("allowable").get<double>());
    c.allowable_from = s.at("allowable_from").get<std::string>();
    c.moment_capacity = back(u, Q::Moment, s.at("moment_capacity").get<double>());
    d.sections.push_back(std::move(c));
  }
  for (const nlohmann::json& s : g.at("soil")) {
    // Each soil row is read by position: depth, reaction, largest resistance, and the below flag,
    // as design_json wrote them.
    d.soil.push_back({back(u, Q::Depth, s.at(0).get<double>()),
                      back(u, Q::ForcePerLength, s.at(1).get<double>()),
                      back(u, Q::ForcePerLength, s.at(2).get<double>()), s.at(3).get<bool>()});
  }
  // The ratio and the toe rotation were written without conversion, so they are read as they
  // stand.
  d.passive_used = g.at("passive_used").get<double>();
  d.toe_deflection = back(u, Q::Deflection, g.at("toe").at("deflection").get<double>());
  d.toe_rotation = g.at("toe").at("rotation").get<double>();
  for (const nlohmann::json& s : g.at("supports")) {
    SupportCheck c;
    c.strut = s.at("kind").get<std::string>() == "strut";
    c.number = s.at("number").get<int>();
    c.depth = s.at("depth").get<double>();
    c.angle = s.at("angle").get<double>();
    c.spacing = s.at("spacing").get<double>();
    c.force = back(u, Q::Force, s.at("force").get<double>());
    // A capacity written as 0 reads back as 0, which the tables take as "no capacity".
    c.capacity = back(u, Q::Force, s.at("capacity").get<double>());
    d.supports.push_back(c);
  }
  return d;
}

nlohmann::json summary_json(const ProblemSummary& s, const DesignCheck* design, ForceUnit force) {
  // Support depths and section tops and bottoms go out unconverted; forces, extremes and the
  // ground levels are converted.
  const OutputUnits u = output_units(s.iunit, force);
  nlohmann::json supports = nlohmann::json::array();
  for (const SupportSummary& k : s.supports) {
    supports.push_back({{"kind", kind_of(k.strut)},
                        {"number", k.number},
                        {"depth", k.depth},
                        {"force", to_output(u, Q::Force, k.force)}});
  }
  nlohmann::json sections = nlohmann::json::array();
  for (const WallSectionSummary& w : s.sections) {
    sections.push_back({{"top", w.top}, {"bottom", w.bottom}, {"section", w.section}});
  }
  nlohmann::json out = {{"number", s.number},
                        {"line", s.line},
                        {"title", s.title},
                        {"iunit", s.iunit},
                        {"units", summary_units(u)},
                        {"width", problem_width(design, force)},
                        {"solved", s.solved},
                        {"results", s.results},
                        {"ending", s.ending},
                        {"iterations", s.iterations},
                        {"deflection", value_at(u, Q::Deflection, s.deflection)},
                        {"moment", value_at(u, Q::Moment, s.moment)},
                        {"shear", value_at(u, Q::Force, s.shear)},
                        {"supports", supports},
                        {"length", to_output(u, Q::Depth, s.length)},
                        {"ground", s.ground},
                        {"excavation", to_output(u, Q::Depth, s.excavation)},
                        {"water_back", to_output(u, Q::Depth, s.water_back)},
                        {"water_front", to_output(u, Q::Depth, s.water_front)},
                        {"sections", sections}};
  // The design check goes inside the summary in the same units, which is why design_from_json
  // expects the summary object.
  if (design != nullptr) out["design"] = design_json(*design, u);
  return out;
}

ProblemSummary summary_from_json(const nlohmann::json& p) {
  ProblemSummary s;
  s.number = p.at("number").get<int>();
  s.line = p.at("line").get<std::string>();
  s.title = p.at("title").get<std::string>();
  s.iunit = p.at("iunit").get<int>();
  // For an old record without "units", u is still built, but the engine flag below bypasses it.
  const OutputUnits u = output_units(s.iunit, force_of(p.value("units", nlohmann::json())));
  // A record written before its values carried units holds the engine's.
  const bool engine = !p.contains("units");
  // Named like results::back, so the free function is reached by its qualified name. For old
  // records the value is kept as written.
  const auto back = [&](Q q, double v) { return engine ? v : results::back(u, q, v); };
  const auto extreme_back = [&](Q q, const nlohmann::json& j) {
    return Extreme{back(q, j.at("value").get<double>()),
                   back(Q::Depth, j.at("depth").get<double>())};
  };
  s.solved = p.at("solved").get<bool>();
  s.results = p.at("results").get<bool>();
  s.ending = p.at("ending").get<std::string>();
  s.iterations = p.at("iterations").get<int>();
  s.deflection = extreme_back(Q::Deflection, p.at("deflection"));
  s.moment = extreme_back(Q::Moment, p.at("moment"));
  s.shear = extreme_back(Q::Force, p.at("shear"));
  for (const nlohmann::json& k : p.at("supports")) {
    // The fields are set by position: strut flag, number, depth, force.
    s.supports.push_back({k.at("kind").get<std::string>() == "strut", k.at("number").get<int>(),
                          k.at("depth").get<double>(),
                          back(Q::Force, k.at("force").get<double>())});
  }
  s.length = back(Q::Depth, p.at("length").get<double>());
  s.ground = p.at("ground").get<bool>();
  s.excavation = back(Q::Depth, p.at("excavation").get<double>());
  s.water_back = back(Q::Depth, p.at("water_back").get<double>());
  s.water_front = back(Q::Depth, p.at("water_front").get<double>());
  for (const nlohmann::json& w : p.at("sections")) {
    s.sections.push_back(
        {w.at("top").get<double>(), w.at("bottom").get<double>(), w.at("section").get<int>()});
  }
  return s;
}

namespace {

const DesignCheck* design_of(const ResultsModel& model, size_t i) {
  // A problem beyond the designs list has no check, and callers then treat it as having no width
  // or check tables.
  return i < model.designs.size() ? &model.designs[i] : nullptr;
}

// The width of the first stage's stations, for the envelope.
std::string envelope_width(const ResultsModel& model, const Envelope& env, ForceUnit force) {
  // Stages are 1-based problem numbers, so the first stage's design check is at index stage - 1.
  if (env.stages.empty()) return "";
  return problem_width(design_of(model, static_cast<size_t>(env.stages.front() - 1)), force);
}

nlohmann::json table_json(const Table& t) {
  // The table name is left out because callers use it as the key under "tables".
  nlohmann::json j = {{"columns", t.columns}, {"units", t.units}, {"rows", t.rows}};
  if (!t.width.empty()) j["width"] = t.width;
  return j;
}

}  // namespace

nlohmann::json results_json(const ResultsModel& model, ForceUnit force) {
  nlohmann::json problems = nlohmann::json::array();
  const std::vector<PlotProblem>& blocks = model.blocks.problems;
  // Problems are numbered from 1 by position in the blocks. A block without its summary still gets
  // tables in its own units.
  for (size_t i = 0; i < blocks.size(); ++i) {
    const PlotProblem& p = blocks[i];
    const ProblemSummary* s = i < model.summaries.size() ? &model.summaries[i] : nullptr;
    nlohmann::json tables = nlohmann::json::object();
    for (const Table& t : problem_tables(p, s, design_of(model, i), force)) {
      tables[t.name] = table_json(t);
    }
    nlohmann::json j = {{"number", i + 1},
                        {"iunit", s != nullptr ? s->iunit : p.units()},
                        {"results", p.results},
                        {"tables", tables}};
    if (s != nullptr) j["summary"] = summary_json(*s, design_of(model, i), force);
    problems.push_back(std::move(j));
  }
  nlohmann::json out = {{"problems", problems},
                        {"input", model.input},
                        {"status", model.status},
                        {"ending", status_text(model.status)},
                        {"message", model.message}};
  // stage_envelope leaves no rows unless at least two problems have results, so a single-stage run
  // has no "envelope" key.
  const Envelope env = stage_envelope(model.blocks);
  if (!env.rows.empty()) {
    nlohmann::json e = table_json(envelope_table(env, force, envelope_width(model, env, force)));
    e["stages"] = env.stages;
    out["envelope"] = std::move(e);
  }
  return out;
}

namespace {

// Appends one cell: a number in its shortest text that reads back the same,
// anything else (texts, booleans, null) as the JSON library writes it.
void put_cell(std::string& out, const nlohmann::json& cell) {
  // The shortest text of a double fits well within 40 characters, so to_chars cannot run out of
  // room here.
  char buf[40];
  if (cell.is_number_float()) {
    const double v = cell.get<double>();
    // The library writes NaN and infinities as null, and this keeps that behaviour.
    if (!std::isfinite(v)) {
      out += "null";  // as the JSON library writes a value that is no number
      return;
    }
    // to_chars with no format writes the shortest text that reads back to the same double. For
    // example, 0.1 gives "0.1" and 1e20 gives "1e+20".
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    out += text;
    // A whole number keeps a point, so that it reads back as a real.
    if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
    return;
  }
  if (cell.is_number_integer()) {
    const auto r = std::to_chars(buf, buf + sizeof buf, cell.get<int64_t>());
    out.append(buf, static_cast<size_t>(r.ptr - buf));
    return;
  }
  // Compact output; invalid UTF-8 in a text becomes replacement characters instead of raising an
  // error.
  out += cell.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void put_text(std::string& out, const std::string& text) {
  // The library does the quoting and escaping, with the same invalid-UTF-8 handling as put_cell.
  out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void put_texts(std::string& out, const std::vector<std::string>& texts) {
  out += '[';
  for (size_t k = 0; k < texts.size(); ++k) {
    if (k > 0) out += ',';
    put_text(out, texts[k]);
  }
  out += ']';
}

// One table as an object: columns, units, rows and, when it has one, width.
void put_table(std::string& out, const Table& t) {
  // Writes the same keys as table_json, with the width only when it is not empty.
  out += "{\"columns\":";
  put_texts(out, t.columns);
  out += ",\"units\":";
  put_texts(out, t.units);
  out += ",\"rows\":[";
  for (size_t r = 0; r < t.rows.size(); ++r) {
    if (r > 0) out += ',';
    out += '[';
    for (size_t c = 0; c < t.rows[r].size(); ++c) {
      if (c > 0) out += ',';
      put_cell(out, t.rows[r][c]);
    }
    out += ']';
  }
  out += ']';
  if (!t.width.empty()) {
    out += ",\"width\":";
    put_text(out, t.width);
  }
  out += '}';
}

}  // namespace

// Keys come out in this fixed order, and tables in the order problem_tables gives them. Only the
// summary goes through the library, so its numbers keep the library's own formatting.
std::string results_json_text(const ResultsModel& model, ForceUnit force) {
  std::string out = "{\"problems\":[";
  const std::vector<PlotProblem>& blocks = model.blocks.problems;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const PlotProblem& p = blocks[i];
    const ProblemSummary* s = i < model.summaries.size() ? &model.summaries[i] : nullptr;
    if (i > 0) out += ',';
    out += "{\"number\":" + std::to_string(i + 1);
    out += ",\"iunit\":" + std::to_string(s != nullptr ? s->iunit : p.units());
    out += std::string(",\"results\":") + (p.results ? "true" : "false");
    out += ",\"tables\":{";
    bool first = true;
    for (const Table& t : problem_tables(p, s, design_of(model, i), force)) {
      if (!first) out += ',';
      first = false;
      put_text(out, t.name);
      out += ':';
      put_table(out, t);
    }
    out += '}';
    if (s != nullptr) {
      out += ",\"summary\":";
      out += summary_json(*s, design_of(model, i), force)
                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    out += '}';
  }
  out += "],\"input\":";
  put_text(out, model.input);
  out += ",\"status\":" + std::to_string(model.status);
  out += ",\"ending\":";
  put_text(out, status_text(model.status));
  out += ",\"message\":";
  put_text(out, model.message);
  const Envelope env = stage_envelope(model.blocks);
  if (!env.rows.empty()) {
    out += ",\"envelope\":";
    put_table(out, envelope_table(env, force, envelope_width(model, env, force)));
    // Drops the closing brace that put_table wrote, so the stages list goes into the same object
    // before it is closed again.
    out.pop_back();
    out += ",\"stages\":[";
    for (size_t k = 0; k < env.stages.size(); ++k) {
      if (k > 0) out += ',';
      out += std::to_string(env.stages[k]);
    }
    out += "]}";
  }
  out += "}";
  return out;
}

}  // namespace korven::results
