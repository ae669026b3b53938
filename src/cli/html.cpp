/*
 * Builds a run's results page as one HTML string and writes it. render_page emits the head,
 * placing the page's own style rules before and after the chart rules. It then writes a run line
 * and a verdict taken from the record, then one section per problem through section_html.
 * section_html takes a problem's ending and summary rows from its ProblemSummary when there is
 * one, and otherwise from the plot data alone. The two write_page overloads differ in their
 * source. One uses the run just made. The other reads the plot-data and record files back and
 * checks them for truncation before anything is written.
 */
#include "cli/html.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "korven.h"
#include "results/charts.h"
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

// Returns the station value with the greatest magnitude, sign kept, and its depth. Because the
// comparison is strict, ties keep the first, so 3, -5, 5 gives -5.
Extreme largest(const std::vector<StationRow>& rows, double StationRow::*field) {
  Extreme e;
  for (const StationRow& r : rows) {
    if (std::fabs(r.*field) > std::fabs(e.value)) e = {r.*field, r.depth};
  }
  // When the result stays zero, as with all-zero stations, the first station's depth is reported
  // so the row names a real depth.
  if (e.value == 0 && !rows.empty()) e.depth = rows.front().depth;
  return e;
}

// Whether every problem completed, at the head of the page; which did not,
// each linked to its section, and how it ended instead.
std::string verdict_html(const RunRecord& record, const std::vector<Shortfall>& missed) {
  std::ostringstream o;
  const size_t n = record.problems.size();
  // With no shortfalls the verdict is one green line; for three problems it reads "Every problem
  // completed (3 of 3).".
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
    // A positive problem number links to the section id that section_html writes. Any other
    // shortfall is shown as a sentence of its own, without a link.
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

std::string section_html(size_t index, const PlotProblem* p, const ProblemSummary* s,
                         const RunRecord* record, bool last) {
  // The unit system comes from the summary first, then the plot problem, else 1. Only 2 is shown
  // as SI; every other value is shown as English.
  const int iunit = s != nullptr ? s->iunit : (p != nullptr ? p->units() : 1);
  const UnitNames u = unit_names(iunit);
  std::ostringstream o;
  const std::string heading = "Problem " + std::to_string(index + 1) +
                              (s != nullptr && !s->line.empty() ? ": " + s->line : "");
  o << "<section class=\"problem\" id=\"problem-" << index + 1 << "\">\n<h2>" << html_text(heading)
    << "</h2>\n";

  const bool results = p != nullptr && p->results;
  // How this problem ended.
  std::string ending, ending_class = "fail";
  // Solved problems show the engine's ending, green only when results were written. For an
  // unsolved problem, the last section takes the blame of a run that did not complete; the others
  // say the input ended the run. Without summary or record, only the plot data decides.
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
  o << "<tr><th>Units</th><td>" << (iunit == 2 ? "SI (kN, m)" : "English (lb, in; depths in ft)")
    << "</td></tr>\n";
  if (results) {
    Extreme d, m, v;
    // A solved summary gives the extremes; otherwise they are searched from the station rows.
    if (s != nullptr && s->solved) {
      d = s->deflection, m = s->moment, v = s->shear;
      o << "<tr><th>Iterations</th><td>" << s->iterations << "</td></tr>\n";
    } else {
      d = largest(p->stations, &StationRow::defl);
      m = largest(p->stations, &StationRow::moment);
      v = largest(p->stations, &StationRow::shear);
    }
    // Depths are divided by depth_div before display, so they read in the unit named by u.depth.
    auto row = [&](const char* what, const Extreme& e, const char* unit) {
      o << "<tr><th>" << what << "</th><td>" << num(e.value) << " " << html_text(unit) << " at "
        << num(e.depth / u.depth_div) << " " << u.depth << "</td></tr>\n";
    };
    row("Largest deflection", d, u.len);
    row("Largest moment", m, u.moment);
    row("Largest shear", v, u.force);
    for (const SupportRow& t : p->ties) {
      o << "<tr><th>Tie back " << t.number << "</th><td>" << num(t.force) << " " << u.force
        << " per tie back at " << num(t.depth) << " " << u.depth << "</td></tr>\n";
    }
    for (const SupportRow& t : p->struts) {
      o << "<tr><th>Strut " << t.number << "</th><td>" << num(t.force) << " " << u.force
        << " per strut at " << num(t.depth) << " " << u.depth << "</td></tr>\n";
    }
  } else if (s != nullptr && s->solved) {
    o << "<tr><th>Iterations</th><td>" << s->iterations << "</td></tr>\n";
  }
  o << "</table>\n";
  // The p-y panel sits beside the summary table inside the flex .top block.
  if (p != nullptr) o << results::py_panel(*p, iunit);
  o << "</div>\n";

  // A section gets no charts when there is no plot problem, or when it has neither results nor
  // pressure rows. It is closed early here.
  if (p == nullptr || (!results && p->pressure.empty())) {
    o << "<p class=\"nocharts\">No results along the wall to chart.</p>\n</section>\n";
    return o.str();
  }

  // The depth panel is drawn even without results when pressure rows exist; the note below then
  // says which curves are absent.
  o << results::depth_panel(*p, s, iunit);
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
// These rules follow chart_style in the style element, so among rules of equal specificity they
// take precedence. When printed, each problem section starts a new page except the last.
const char* kStyleTail = R"(.nocharts{color:#555;font-style:italic}
@page{size:A4 portrait;margin:10mm}
@media print{body{margin:0;max-width:none;padding:0;font-size:11px}
section.problem{break-after:page;page-break-after:always;break-inside:avoid}
section.problem:last-of-type{break-after:auto;page-break-after:auto}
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
  // The run line turns red when the status is not completed. Its span shows the input's file name,
  // with the full path as its title.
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
  // Every problem the run started; a results block that the end of a run
  // repeats for a problem that never started carries nothing to show.
  size_t count = record != nullptr ? record->problems.size() : 0;
  // Without a record, sections run up to the last plot problem with results, pressure or p-y rows.
  // Flags [results, none, pressure, none] give three sections.
  if (record == nullptr) {
    for (size_t i = 0; i < data.problems.size(); ++i) {
      const PlotProblem& p = data.problems[i];
      if (p.results || p.has_pressure || p.has_py) count = i + 1;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    // The record may list more problems than the plot data holds; those sections get a null
    // problem.
    const PlotProblem* p = i < data.problems.size() ? &data.problems[i] : nullptr;
    const ProblemSummary* s = record != nullptr ? &record->problems[i] : nullptr;
    // Only the last section may attribute an unfinished run's ending to itself.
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
  // The error_code overload does not throw, so a missing file reaches the PlotDataError below.
  if (!fs::is_regular_file(paths.plot, ec)) {
    throw PlotDataError("the plot-data file " + paths.plot.string() + " is missing");
  }
  RunRecord record;
  bool have_record = false;
  // A missing record file is not an error, and the page is then drawn from plot data alone. A
  // record that fails to parse as JSON stops the page.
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
  // The truncation check throws before write_whole, so a cut-short file leaves no page.
  if (closing_expected && (data.problems.empty() || !data.problems.back().closed)) {
    throw PlotDataError("the plot-data file " + paths.plot.string() +
                        " ends before the results block of its last problem; the file is "
                        "truncated");
  }
  write_whole(paths.page(), render_page(paths.stem, data, have_record ? &record : nullptr));
}

}  // namespace korven::cli
