#include "cli/export.h"

#include <charconv>

namespace korven::cli {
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

std::string cell_text(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v.get<double>());
  return std::string(buf, r.ptr);
}

// A field quoted when it holds a comma, a quote or a line end; quotes doubled.
std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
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

}  // namespace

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

nlohmann::json export_json(const PlotData& data, const RunRecord* record) {
  nlohmann::json problems = nlohmann::json::array();
  const nlohmann::json summaries =
      record != nullptr ? record_json(*record).at("problems") : nlohmann::json::array();
  for (size_t i = 0; i < data.problems.size(); ++i) {
    const PlotProblem& p = data.problems[i];
    const ProblemSummary* s =
        record != nullptr && i < record->problems.size() ? &record->problems[i] : nullptr;
    nlohmann::json tables = nlohmann::json::object();
    for (const Table& t : problem_tables(p, s)) {
      tables[t.name] = {{"columns", t.columns}, {"units", t.units}, {"rows", t.rows}};
    }
    nlohmann::json j = {{"number", i + 1},
                        {"iunit", s != nullptr ? s->iunit : p.units()},
                        {"results", p.results},
                        {"tables", tables}};
    if (s != nullptr) j["summary"] = summaries[i];
    problems.push_back(std::move(j));
  }
  nlohmann::json doc = {{"problems", problems}};
  if (record != nullptr) {
    doc["input"] = record->input;
    doc["status"] = record->status;
    doc["ending"] = status_text(record->status);
    doc["message"] = record->message;
  }
  return doc;
}

std::string csv_text(const Table& t) {
  std::string out;
  for (size_t c = 0; c < t.columns.size(); ++c) {
    std::string head = t.columns[c];
    if (!t.units[c].empty()) head += " (" + t.units[c] + ")";
    out += (c > 0 ? "," : "") + csv_field(head);
  }
  out += "\r\n";
  for (const std::vector<nlohmann::json>& row : t.rows) {
    for (size_t c = 0; c < row.size(); ++c)
      out += (c > 0 ? "," : "") + csv_field(cell_text(row[c]));
    out += "\r\n";
  }
  return out;
}

std::vector<std::filesystem::path> write_csv(const std::filesystem::path& dir,
                                             const std::string& stem, const PlotData& data,
                                             const RunRecord* record) {
  std::filesystem::create_directories(dir);
  std::vector<std::filesystem::path> written;
  for (size_t i = 0; i < data.problems.size(); ++i) {
    const ProblemSummary* s =
        record != nullptr && i < record->problems.size() ? &record->problems[i] : nullptr;
    for (const Table& t : problem_tables(data.problems[i], s)) {
      const std::filesystem::path f =
          dir / (stem + "-p" + std::to_string(i + 1) + "-" + t.name + ".csv");
      write_whole(f, csv_text(t));
      written.push_back(f);
    }
  }
  return written;
}

}  // namespace korven::cli
