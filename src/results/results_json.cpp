#include "results/results_json.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "korven.h"

namespace korven::results {
namespace {

struct Units {
  const char* len;       // deflection, depth of stations and p-y curves
  const char* depth;     // depth of supports as entered
  const char* moment;    // bending moment
  const char* force;     // shear, net force, support forces
  const char* ei;        // flexural rigidity
  const char* per_len;   // soil reaction, p, pressure times width
  const char* area;      // support cross-section area
  const char* wale_dl;   // wale equivalent distributed load
  const char* wale_mom;  // wale moment
};

const Units& units_of(int iunit) {
  static const Units kEnglish{"in",    "ft",  "in-lb", "lb",   "lb-in2",
                              "lb/in", "in2", "lb/ft", "lb-ft"};
  static const Units kSi{"m", "m", "kN-m", "kN", "kN-m2", "kN/m", "m2", "kN/m", "kN-m"};
  return iunit == 2 ? kSi : kEnglish;
}

void add_supports(Table& t, const char* kind, const std::vector<SupportRow>& rows) {
  for (const SupportRow& s : rows) {
    t.rows.push_back({kind, s.number, s.station, s.depth, s.spacing, s.area, s.angle, s.hforce,
                      s.fsta, s.force, s.prestress});
  }
}

void add_wales(Table& t, const char* kind, const std::vector<WaleRow>& rows) {
  for (const WaleRow& w : rows) {
    t.rows.push_back({kind, w.number, w.kwale == 1 ? "simply supported" : "continuous", w.react,
                      w.eqdl, w.moment});
  }
}

nlohmann::json extreme_json(const Extreme& e) { return {{"value", e.value}, {"depth", e.depth}}; }

}  // namespace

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

std::vector<Table> problem_tables(const PlotProblem& p, const ProblemSummary* summary) {
  const Units& u = units_of(summary != nullptr ? summary->iunit : p.units());
  std::vector<Table> out;

  Table st{
      "stations",
      {"depth", "deflection", "moment", "shear", "net force per station", "EI", "soil reaction"},
      {u.len, u.len, u.moment, u.force, u.force, u.ei, u.per_len},
      {}};
  for (const StationRow& r : p.stations) {
    st.rows.push_back({r.depth, r.defl, r.moment, r.shear, r.net, r.ei, r.soil});
  }
  out.push_back(std::move(st));

  Table sup{"supports",
            {"kind", "number", "station", "depth", "spacing", "area", "angle",
             "horizontal force per station", "force per station", "force per support", "prestress"},
            {"", "", "", u.depth, u.depth, u.area, "deg", u.force, u.force, u.force, u.force},
            {}};
  add_supports(sup, "tie back", p.ties);
  add_supports(sup, "strut", p.struts);
  out.push_back(std::move(sup));

  Table wales{"wales",
              {"kind", "number", "type", "horizontal reaction", "equivalent distributed load",
               "largest moment"},
              {"", "", "", u.force, u.wale_dl, u.wale_mom},
              {}};
  add_wales(wales, "tie back", p.tie_wales);
  add_wales(wales, "strut", p.strut_wales);
  out.push_back(std::move(wales));

  Table ep{"earth-pressure",
           {"depth", "total", "load", "active", "uniform surcharge", "apparent", "surcharge",
            "net water", "cohesion"},
           {u.len, u.per_len, u.per_len, u.per_len, u.per_len, u.per_len, u.per_len, u.per_len,
            u.per_len},
           {}};
  for (const PressureRow& r : p.pressure) {
    ep.rows.push_back({r.depth, r.total, r.load, r.active, r.uniform, r.apparent, r.surcharge,
                       r.water, r.cohesion});
  }
  out.push_back(std::move(ep));

  Table py{"py-curves",
           {"curve", "depth", "station", "point", "y", "p"},
           {"", u.len, "", "", u.len, u.per_len},
           {}};
  for (size_t c = 0; c < p.curves.size(); ++c) {
    const PyCurve& cv = p.curves[c];
    for (size_t k = 0; k < cv.y.size(); ++k) {
      nlohmann::json depth = cv.generated ? nlohmann::json(cv.depth) : nlohmann::json("");
      nlohmann::json station = cv.generated ? nlohmann::json("") : nlohmann::json(cv.station);
      py.rows.push_back(
          {static_cast<int>(c + 1), depth, station, static_cast<int>(k + 1), cv.y[k], cv.p[k]});
    }
  }
  out.push_back(std::move(py));

  std::vector<Table> kept;
  for (Table& t : out) {
    if (!t.rows.empty()) kept.push_back(std::move(t));
  }
  return kept;
}

nlohmann::json summary_json(const ProblemSummary& s) {
  nlohmann::json supports = nlohmann::json::array();
  for (const SupportSummary& k : s.supports) {
    supports.push_back({{"kind", k.strut ? "strut" : "tie back"},
                        {"number", k.number},
                        {"depth", k.depth},
                        {"force", k.force}});
  }
  nlohmann::json sections = nlohmann::json::array();
  for (const WallSectionSummary& w : s.sections) {
    sections.push_back({{"top", w.top}, {"bottom", w.bottom}, {"section", w.section}});
  }
  return {{"number", s.number},
          {"line", s.line},
          {"title", s.title},
          {"iunit", s.iunit},
          {"solved", s.solved},
          {"results", s.results},
          {"ending", s.ending},
          {"iterations", s.iterations},
          {"deflection", extreme_json(s.deflection)},
          {"moment", extreme_json(s.moment)},
          {"shear", extreme_json(s.shear)},
          {"supports", supports},
          {"length", s.length},
          {"ground", s.ground},
          {"excavation", s.excavation},
          {"water_back", s.water_back},
          {"water_front", s.water_front},
          {"sections", sections}};
}

nlohmann::json results_json(const ResultsModel& model) {
  nlohmann::json problems = nlohmann::json::array();
  const std::vector<PlotProblem>& blocks = model.blocks.problems;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const PlotProblem& p = blocks[i];
    const ProblemSummary* s = i < model.summaries.size() ? &model.summaries[i] : nullptr;
    nlohmann::json tables = nlohmann::json::object();
    for (const Table& t : problem_tables(p, s)) {
      tables[t.name] = {{"columns", t.columns}, {"units", t.units}, {"rows", t.rows}};
    }
    nlohmann::json j = {{"number", i + 1},
                        {"iunit", s != nullptr ? s->iunit : p.units()},
                        {"results", p.results},
                        {"tables", tables}};
    if (s != nullptr) j["summary"] = summary_json(*s);
    problems.push_back(std::move(j));
  }
  return {{"problems", problems},
          {"input", model.input},
          {"status", model.status},
          {"ending", status_text(model.status)},
          {"message", model.message}};
}

namespace {

// Appends one cell: a number in its shortest text that reads back the same,
// anything else (texts, booleans, null) as the JSON library writes it.
void put_cell(std::string& out, const nlohmann::json& cell) {
  char buf[40];
  if (cell.is_number_float()) {
    const double v = cell.get<double>();
    if (!std::isfinite(v)) {
      out += "null";  // as the JSON library writes a value that is no number
      return;
    }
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
  out += cell.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void put_text(std::string& out, const std::string& text) {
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

}  // namespace

std::string results_json_text(const ResultsModel& model) {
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
    for (const Table& t : problem_tables(p, s)) {
      if (!first) out += ',';
      first = false;
      put_text(out, t.name);
      out += ":{\"columns\":";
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
      out += "]}";
    }
    out += '}';
    if (s != nullptr) {
      out += ",\"summary\":";
      out += summary_json(*s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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
  out += "}";
  return out;
}

}  // namespace korven::results
