#include "cli/record.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "korven.h"
#include "results/results_json.h"

namespace korven::cli {

RunPaths run_paths(const fs::path& input, const fs::path& dir) {
  RunPaths p;
  p.dir = dir;
  p.stem = input.stem().string();
  if (p.stem.empty()) p.stem = input.filename().string();
  const fs::path base = dir / p.stem;
  p.input = input;
  p.report = base.string() + ".out";
  p.plot = base.string() + ".plt";
  p.monitor = base.string() + ".mon";
  p.pycurves = base.string() + ".pyc";
  p.eptable = base.string() + ".ept";
  return p;
}

RunPaths read_run_paths(const fs::path& dir) {
  std::ifstream names(dir / "NAMES.dat");
  if (!names) throw std::runtime_error("no NAMES.dat in " + dir.string() + ": not a run folder");
  std::vector<std::string> lines;
  for (std::string line; std::getline(names, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() < 10) {
    throw std::runtime_error(dir.string() + "/NAMES.dat names fewer than six files");
  }
  RunPaths p;
  p.dir = dir;
  p.input = lines[4];
  p.report = lines[5];
  p.plot = lines[6];
  p.monitor = lines[7];
  p.pycurves = lines[8];
  p.eptable = lines[9];
  p.stem = p.report.stem().string();
  for (fs::path* f : {&p.input, &p.report, &p.plot, &p.monitor, &p.pycurves, &p.eptable}) {
    if (f->is_relative()) *f = dir / *f;
  }
  return p;
}

namespace {

// What each stop code of the generators means, for the engineer.
std::string stop_words(const std::string& code) {
  if (code == "1") {
    return "stop 1: the soil profile cannot be used (no soil layer boundary at the excavation "
           "line, or a depth beyond the strength distribution of the p-y curves)";
  }
  if (code == "2") return "stop 2: the soil profile needs more than 20 sublayers";
  if (code == "4") {
    return "stop 4: a depth beyond a side profile or the unit-weight distribution of the p-y "
           "curves";
  }
  if (code.empty()) {
    return "stop without a code: a depth beyond the friction-angle distribution of the p-y "
           "curves, or rock without compressive strength";
  }
  return "stop " + code;
}

}  // namespace

std::string run_ending_text(const RunRecord& r) {
  const std::string words = r.status == KORVEN_STOP_CODE ? stop_words(r.message) : r.message;
  return status_text(r.status) + (words.empty() ? "" : ": " + words);
}

std::vector<Shortfall> shortfalls(const RunRecord& r) {
  std::vector<Shortfall> out;
  for (const ProblemSummary& s : r.problems) {
    if (s.solved && s.ending != kAnalysisCompleted) out.push_back({s.number, s.ending});
  }
  if (r.status != KORVEN_COMPLETED) {
    const bool within = !r.problems.empty() && !r.problems.back().solved;
    out.push_back({within ? r.problems.back().number : 0, "the run " + run_ending_text(r)});
  }
  return out;
}

std::string shortfall_text(const Shortfall& s) {
  if (s.problem == 0) return s.words;
  return "problem " + std::to_string(s.problem) + " did not complete: " + s.words;
}

namespace {

Extreme extreme_from(const nlohmann::json& j) {
  return {j.at("value").get<double>(), j.at("depth").get<double>()};
}

}  // namespace

nlohmann::json record_json(const RunRecord& r) {
  nlohmann::json problems = nlohmann::json::array();
  for (const ProblemSummary& s : r.problems) problems.push_back(results::summary_json(s));
  nlohmann::json out = {
      {"input", r.input},     {"status", r.status},   {"ending", status_text(r.status)},
      {"message", r.message}, {"problems", problems}, {"warnings", r.warnings}};
  if (!r.named.empty()) out["named_input"] = r.named;
  return out;
}

RunRecord record_from_json(const nlohmann::json& j) {
  RunRecord r;
  r.input = j.at("input").get<std::string>();
  r.status = j.at("status").get<int>();
  r.message = j.at("message").get<std::string>();
  if (j.contains("named_input")) r.named = j.at("named_input").get<std::string>();
  if (j.contains("warnings")) r.warnings = j.at("warnings").get<std::vector<std::string>>();
  for (const nlohmann::json& p : j.at("problems")) {
    ProblemSummary s;
    s.number = p.at("number").get<int>();
    s.line = p.at("line").get<std::string>();
    s.title = p.at("title").get<std::string>();
    s.iunit = p.at("iunit").get<int>();
    s.solved = p.at("solved").get<bool>();
    s.results = p.at("results").get<bool>();
    s.ending = p.at("ending").get<std::string>();
    s.iterations = p.at("iterations").get<int>();
    s.deflection = extreme_from(p.at("deflection"));
    s.moment = extreme_from(p.at("moment"));
    s.shear = extreme_from(p.at("shear"));
    for (const nlohmann::json& k : p.at("supports")) {
      s.supports.push_back({k.at("kind").get<std::string>() == "strut", k.at("number").get<int>(),
                            k.at("depth").get<double>(), k.at("force").get<double>()});
    }
    s.length = p.at("length").get<double>();
    s.ground = p.at("ground").get<bool>();
    s.excavation = p.at("excavation").get<double>();
    s.water_back = p.at("water_back").get<double>();
    s.water_front = p.at("water_front").get<double>();
    for (const nlohmann::json& w : p.at("sections")) {
      s.sections.push_back(
          {w.at("top").get<double>(), w.at("bottom").get<double>(), w.at("section").get<int>()});
    }
    r.problems.push_back(std::move(s));
  }
  return r;
}

void write_whole(const fs::path& path, const std::string& text) {
  const fs::path tmp = path.string() + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(tmp, ec);
      throw std::runtime_error("cannot write " + path.string());
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace korven::cli
