#include "cli/html.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "korven.h"
#include "results/charts.h"
#include "results/results_json.h"
#include "results/text.h"

namespace korven::cli {
namespace {

using results::html_text;
using results::unit_names;
using results::UnitNames;

std::string num(double v) { return results::short_number(v); }

struct Found {
  bool any = false;
  Extreme e;
};

Extreme largest(const std::vector<StationRow>& rows, double StationRow::*field) {
  Extreme e;
  for (const StationRow& r : rows) {
    if (std::fabs(r.*field) > std::fabs(e.value)) e = {r.*field, r.depth};
  }
  if (e.value == 0 && !rows.empty()) e.depth = rows.front().depth;
  return e;
}

// Whether every problem completed, at the head of the page; which did not,
// each linked to its section, and how it ended instead.
std::string verdict_html(const RunRecord& record, const std::vector<Shortfall>& missed) {
  std::ostringstream o;
  const size_t n = record.problems.size();
  if (missed.empty()) {
    o << "<p class=\"verdict ok\">"
      << (n == 1
              ? std::string("The problem completed.")
              : "Every problem completed (" + std::to_string(n) + " of " + std::to_string(n) + ").")
      << "</p>\n";
    return o.str();
  }
  o << "<div class=\"verdict fail\">\n<p>Not every problem completed:</p>\n<ul>\n";
  for (const Shortfall& m : missed) {
    o << "<li>";
    if (m.problem > 0) {
      o << "<a href=\"#problem-" << m.problem << "\">Problem " << m.problem
        << "</a> did not complete: " << html_text(m.words);
    } else {
      std::string words = m.words;  // "the run ended ...", as the head of a sentence
      if (!words.empty()) words[0] = static_cast<char>(std::toupper(words[0]));
      o << html_text(words);
    }
    o << "</li>\n";
  }
  o << "</ul>\n</div>\n";
  return o.str();
}

// What an ending that is not ANALYSIS COMPLETED usually means, and what to
// check; "" for one that needs no advice.
std::string ending_advice(const std::string& ending) {
  const auto has = [&](const char* words) { return ending.find(words) != std::string::npos; };
  if (has("DEFLECTION EXCEEDED")) {
    return "The wall moved farther than the allowable deflection: it usually means the wall is "
           "too short for its soil, the soil gives too little resistance, or a value is in the "
           "wrong unit. Check the units of depths and lengths (inches or feet, metres or "
           "millimetres), the embedment below the excavation, that the soil layers and p-y "
           "curves reach the tip of the wall, and the allowable deflection.";
  }
  if (has("ITERATIONS REACHED")) {
    return "The deflections did not settle within the iteration limit: the wall is usually "
           "close to failing, or the tolerance is tight for its size. Check the embedment, that "
           "the soil reaches the tip, the units of the input, then the iteration limit and the "
           "tolerance.";
  }
  if (has("not held") || has("without a solution")) {
    return "Nothing holds the wall against its loads: usually no soil resistance reaches it "
           "(p-y curves above the tip, or none), or supports and springs are missing. Check "
           "that the soil reaches the tip, the p-y curves and the supports.";
  }
  if (has("stop")) {
    return "The soil profile could not be used: check that a layer boundary lies at the "
           "excavation line and that the layers reach below the tip of the wall.";
  }
  if (has("input error")) {
    return "A value of the input could not be used: the message names it. Check its unit.";
  }
  return "";
}

// The rows of a problem's design check in the summary table.
void design_rows(std::ostringstream& o, const results::DesignCheck& d,
                 const results::OutputUnits& u) {
  using results::Quantity;
  const auto val = [&](Quantity q, double v) {
    return num(results::to_output(u, q, v)) + " " + html_text(results::unit_label(u, q));
  };
  const auto pct = [](double share) { return num(std::round(share * 1000.0) / 10.0) + " %"; };
  for (const results::SectionCheck& c : d.sections) {
    o << "<tr class=\"design section-check\"><th>Section " << c.wall_section << " ("
      << html_text(c.name) << ")</th><td>";
    if (c.has_stress()) {
      o << "bending stress " << val(Quantity::Stress, c.stress) << " at "
        << val(Quantity::Depth, c.stress_depth);
      if (c.allowable > 0.0) {
        o << ", <b>" << pct(c.utilisation()) << "</b> of " << val(Quantity::Stress, c.allowable)
          << " (" << html_text(c.allowable_from) << ")";
      } else {
        o << ", no allowable stress given";
      }
    } else {
      o << "largest moment " << val(Quantity::Moment, c.moment) << "; its shape gives no "
        << "dimension for a bending stress";
    }
    o << "</td></tr>\n";
  }
  if (!d.soil.empty()) {
    o << "<tr class=\"design passive" << (d.passive_flagged() ? " flagged" : "")
      << "\"><th>Passive resistance used</th><td>" << pct(d.passive_used);
    if (d.passive_flagged()) o << ": the wall relies on nearly all of it; check the embedment";
    o << "</td></tr>\n";
  }
  o << "<tr class=\"design toe\"><th>Toe</th><td>deflection "
    << val(Quantity::Deflection, d.toe_deflection) << ", rotation " << num(d.toe_rotation)
    << " rad</td></tr>\n";
  for (const results::SupportCheck& k : d.supports) {
    const char* kind = k.strut ? "strut" : "tie back";
    o << "<tr class=\"design support-check\"><th>" << (k.strut ? "Strut " : "Tie back ") << k.number
      << "</th><td>" << val(Quantity::Force, std::fabs(k.force)) << " per " << kind << " at "
      << val(Quantity::Level, k.depth) << ", " << num(k.angle) << "&deg; (horizontal "
      << val(Quantity::Force, std::fabs(k.horizontal())) << ", vertical "
      << val(Quantity::Force, std::fabs(k.vertical())) << "); "
      << val(Quantity::LineLoad, std::fabs(k.per_length())) << " of wall";
    if (k.capacity > 0.0) {
      o << ", " << pct(k.utilisation()) << " of its capacity " << val(Quantity::Force, k.capacity);
    }
    o << "</td></tr>\n";
  }
}

std::string section_html(size_t index, const PlotProblem* p, const ProblemSummary* s,
                         const RunRecord* record, bool last) {
  const int iunit = s != nullptr ? s->iunit : (p != nullptr ? p->units() : 1);
  const results::ForceUnit force = record != nullptr ? record->force : results::ForceUnit::Kip;
  const UnitNames u = unit_names(iunit, force);
  const results::DesignCheck* design =
      record != nullptr && index < record->designs.size() ? &record->designs[index] : nullptr;
  std::ostringstream o;
  const std::string heading = "Problem " + std::to_string(index + 1) +
                              (s != nullptr && !s->line.empty() ? ": " + s->line : "");
  o << "<section class=\"problem\" id=\"problem-" << index + 1 << "\">\n<h2>" << html_text(heading)
    << "</h2>\n";

  const bool results = p != nullptr && p->results;
  // How this problem ended.
  std::string ending, ending_class = "fail";
  if (s != nullptr && s->solved) {
    ending = s->ending;
    if (s->results) ending_class = "ok";
  } else if (s != nullptr || record != nullptr) {
    if (record != nullptr && last && record->status != KORVEN_COMPLETED) {
      ending = "The run " + status_text(record->status) +
               (record->message.empty() ? "" : ": " + record->message) +
               ", before this problem was solved";
    } else {
      ending = "Not solved: the input ended the run here";
    }
  } else {
    ending = results ? "Results written" : "No results written for this problem";
    if (results) ending_class = "ok";
  }

  o << "<div class=\"top\">\n<table class=\"summary\">\n";
  if (s != nullptr) o << "<tr><th>Title</th><td>" << html_text(s->title) << "</td></tr>\n";
  o << "<tr><th>Ending</th><td class=\"ending " << ending_class << "\">" << html_text(ending)
    << "</td></tr>\n";
  o << "<tr><th>Units</th><td>"
    << (iunit == 2                         ? "SI (kN, m; deflections in mm)"
        : force == results::ForceUnit::Kip ? "English (kip, ft; deflections in in)"
                                           : "English (lb, ft; deflections in in)");
  if (const std::string w = results::problem_width(design, force); !w.empty()) {
    o << "; results " << html_text(w);
  }
  o << "</td></tr>\n";
  if (results) {
    Extreme d, m, v;
    if (s != nullptr && s->solved) {
      d = s->deflection, m = s->moment, v = s->shear;
      o << "<tr><th>Iterations</th><td>" << s->iterations << "</td></tr>\n";
    } else {
      d = largest(p->stations, &StationRow::defl);
      m = largest(p->stations, &StationRow::moment);
      v = largest(p->stations, &StationRow::shear);
    }
    auto row = [&](const char* what, const Extreme& e, results::Quantity q) {
      o << "<tr><th>" << what << "</th><td>" << num(results::to_output(u.out, q, e.value)) << " "
        << html_text(results::unit_label(u.out, q)) << " at " << num(e.depth / u.depth_div) << " "
        << u.depth << "</td></tr>\n";
    };
    row("Largest deflection", d, results::Quantity::Deflection);
    row("Largest moment", m, results::Quantity::Moment);
    row("Largest shear", v, results::Quantity::Force);
    if (design != nullptr && design->present) {
      design_rows(o, *design, u.out);
    } else {
      for (const SupportRow& t : p->ties) {
        o << "<tr><th>Tie back " << t.number << "</th><td>"
          << num(results::to_output(u.out, results::Quantity::Force, t.force)) << " " << u.force
          << " per tie back at " << num(t.depth) << " " << u.depth << "</td></tr>\n";
      }
      for (const SupportRow& t : p->struts) {
        o << "<tr><th>Strut " << t.number << "</th><td>"
          << num(results::to_output(u.out, results::Quantity::Force, t.force)) << " " << u.force
          << " per strut at " << num(t.depth) << " " << u.depth << "</td></tr>\n";
      }
    }
  } else if (s != nullptr && s->solved) {
    o << "<tr><th>Iterations</th><td>" << s->iterations << "</td></tr>\n";
  }
  o << "</table>\n";
  if (p != nullptr) o << results::py_panel(*p, iunit, force);
  o << "</div>\n";
  if (ending_class != "ok") {
    const std::string advice = ending_advice(ending);
    if (!advice.empty()) o << "<p class=\"advice\">" << html_text(advice) << "</p>\n";
  }

  if (p == nullptr || (!results && p->pressure.empty())) {
    o << "<p class=\"nocharts\">No results along the wall to chart.</p>\n</section>\n";
    return o.str();
  }

  o << results::depth_panel(*p, s, iunit, nullptr, force);
  if (!results)
    o << "<p class=\"nocharts\">No deflection, moment, shear or soil reaction: the problem has no "
         "results.</p>\n";
  o << "</section>\n";
  return o.str();
}

// The page's own rules, before and after those of the charts.
const char* kStyleHead = R"(
body{font:14px/1.4 "DejaVu Sans",Arial,sans-serif;color:#222;margin:16px auto;max-width:1060px;padding:0 12px}
h1{font-size:20px;margin:0 0 4px}h2{font-size:16px;margin:18px 0 6px;border-bottom:1px solid #999}
.run{margin:0 0 8px}.run.fail{color:#b00020;font-weight:bold}
.verdict{margin:0 0 10px;padding:4px 10px;border-left:4px solid #999}
.verdict.ok{color:#1b6e20;border-color:#1b6e20;font-weight:bold}
.verdict.fail{color:#b00020;border-color:#b00020;background:#fdecee;font-weight:bold}
.verdict p{margin:2px 0}.verdict ul{margin:2px 0;padding-left:20px}.verdict a{color:inherit}
.top{display:flex;gap:16px;align-items:flex-start}
table.summary{border-collapse:collapse;flex:1 1 50%}
table.summary th{text-align:left;font-weight:normal;color:#555;padding:1px 10px 1px 0;white-space:nowrap}
table.summary td{padding:1px 0}
.ending.ok{color:#1b6e20;font-weight:bold}.ending.fail{color:#b00020;font-weight:bold}
)";
const char* kStyleTail = R"(.nocharts{color:#555;font-style:italic}
.advice{margin:6px 0;padding:4px 10px;border-left:4px solid #b00020;background:#fdecee}
tr.flagged td{color:#b00020;font-weight:bold}
@page{size:A4 portrait;margin:10mm}
@media print{body{margin:0;max-width:none;padding:0;font-size:11px}
section.problem{break-after:page;page-break-after:always;break-inside:avoid}
section.problem:last-of-type{break-after:auto;page-break-after:auto}
section.stages{break-after:page;page-break-after:always;break-inside:avoid}
h2{margin-top:0}}
)";

}  // namespace

std::string render_page(const std::string& name, const PlotData& data, const RunRecord* record) {
  std::ostringstream o;
  o << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
    << html_text(name) << " \xE2\x80\x94 korven results</title>\n<style>" << kStyleHead
    << results::chart_style() << kStyleTail << "</style>\n</head>\n<body>\n<h1>" << html_text(name)
    << "</h1>\n";
  if (record != nullptr) {
    const bool ok = record->status == KORVEN_COMPLETED;
    o << "<p class=\"run" << (ok ? "" : " fail") << "\">Input <span title=\""
      << html_text(record->input) << "\">" << html_text(fs::path(record->input).filename().string())
      << "</span>: the run " << html_text(status_text(record->status))
      << (record->message.empty() ? "" : ": " + html_text(record->message)) << ".</p>\n";
    o << verdict_html(*record, shortfalls(*record));
  } else {
    o << "<p class=\"verdict\">No run record beside the files: how each problem ended is not "
         "known.</p>\n";
  }
  const results::Envelope env = results::stage_envelope(data);
  if (!env.rows.empty()) {
    o << "<section class=\"stages\" id=\"stages\">\n<h2>Construction stages: envelopes of "
      << env.stages.size() << " stages</h2>\n"
      << results::envelope_panel(data, env,
                                 record != nullptr ? record->force : results::ForceUnit::Kip)
      << "</section>\n";
  }
  // Every problem the run started; a results block that the end of a run
  // repeats for a problem that never started carries nothing to show.
  size_t count = record != nullptr ? record->problems.size() : 0;
  if (record == nullptr) {
    for (size_t i = 0; i < data.problems.size(); ++i) {
      const PlotProblem& p = data.problems[i];
      if (p.results || p.has_pressure || p.has_py) count = i + 1;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    const PlotProblem* p = i < data.problems.size() ? &data.problems[i] : nullptr;
    const ProblemSummary* s = record != nullptr ? &record->problems[i] : nullptr;
    o << section_html(i, p, s, record, i + 1 == count);
  }
  if (count == 0) o << "<p class=\"nocharts\">The run solved no problem.</p>\n";
  o << "</body>\n</html>\n";
  return o.str();
}

void write_page(const RunPaths& paths, const PlotData& data, const RunRecord& record) {
  write_whole(paths.page(), render_page(paths.stem, data, &record));
}

void write_page(const RunPaths& paths) {
  std::error_code ec;
  if (!fs::is_regular_file(paths.plot, ec)) {
    throw PlotDataError("the plot-data file " + paths.plot.string() + " is missing");
  }
  RunRecord record;
  bool have_record = false;
  if (std::ifstream in(paths.record()); in) {
    try {
      record = record_from_json(nlohmann::json::parse(in));
      have_record = true;
    } catch (const nlohmann::json::exception& e) {
      throw std::runtime_error("cannot read the run record " + paths.record().string() + ": " +
                               e.what());
    }
  }
  const PlotData data = read_plot_data(paths.plot.string());
  // Every ending but a stop code closes the file with a results block.
  const bool closing_expected = !have_record || record.status != KORVEN_STOP_CODE;
  if (closing_expected && (data.problems.empty() || !data.problems.back().closed)) {
    throw PlotDataError("the plot-data file " + paths.plot.string() +
                        " ends before the results block of its last problem; the file is "
                        "truncated");
  }
  write_whole(paths.page(), render_page(paths.stem, data, have_record ? &record : nullptr));
}

}  // namespace korven::cli
