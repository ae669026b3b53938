// The results of a study as a table (CSV) and as a page of charts (HTML with
// inline SVG, nothing fetched from the network).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "results/text.h"
#include "study/study.h"

namespace korven::study {

namespace {

// The shortest text that reads back to the same number.
std::string number_text(double x) {
  // Non-finite values get fixed words first; `std::to_chars` with no format or precision then
  // writes the shortest text that reads back to exactly x, so 0.1 gives "0.1" rather than
  // "0.1000000000000000055". 32 characters hold any double this way.
  if (!std::isfinite(x)) return std::isnan(x) ? "nan" : (x > 0 ? "inf" : "-inf");
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, res.ptr);
}

// The integer test must come before the general number test, since an integer is also a number: 3
// prints as "3", not through the double path. Booleans, null and arrays fall through to their JSON
// text.
std::string value_text(const Value& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number()) return number_text(v.get<double>());
  return v.dump();
}

// Quoting happens only when a comma, quote, CR or LF is present, and then inner quotes are
// doubled: a"b,c becomes "a""b,c".
std::string csv_cell(const std::string& s) {
  if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// For example "toe_deflection" with "in" gives "toe_deflection (in)". An empty unit, as for a
// count or a text key, leaves the name bare.
std::string with_unit(const std::string& name, const std::string& unit) {
  return unit.empty() ? name : name + " (" + unit + ")";
}

// The support force columns the rows hold: tie backs, then struts, by number.
std::vector<std::string> support_columns(const std::vector<VariantResult>& rows) {
  // Pairs sort with false before true, so tie backs come before struts, each by number. The set
  // also collapses repeats, so a support found in only some rows still gets exactly one column.
  std::set<std::pair<bool, int>> seen;
  for (const VariantResult& r : rows) {
    for (const SupportSummary& s : r.supports) seen.insert({s.strut, s.number});
  }
  std::vector<std::string> names;
  for (const auto& [strut, number] : seen) {
    names.push_back((strut ? "strut_" : "tie_back_") + std::to_string(number) + "_force");
  }
  return names;
}

std::string key_unit(const StudyKey& k) { return k.text ? "" : unit_text(k.unit, k.si); }

// Round tick values that cover [lo, hi].
std::vector<double> ticks(double lo, double hi) {
  // Picks a step of 1, 2, 5 or 10 times a power of ten, the first at least a fifth of the span.
  // Example: lo 0, hi 37 gives raw 7.4, mag 1, steps tried 1, 2, 5, 10, so step 10 and ticks 0,
  // 10, 20, 30. It needs hi > lo, which `svg_chart` ensures by widening flat ranges first.
  const double span = hi - lo;
  const double raw = span / 5.0;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  double step = mag;
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    step = m * mag;
    if (step >= raw) break;
  }
  std::vector<double> t;
  // The 1e-9 slack keeps a tick that falls exactly on lo or hi despite rounding. A tick within
  // rounding of zero is written as 0 rather than something like -1e-17.
  for (double x = std::ceil(lo / step - 1e-9) * step; x <= hi + step * 1e-9; x += step) {
    t.push_back(std::fabs(x) < step * 1e-9 ? 0.0 : x);
  }
  return t;
}

std::string short_number(double x) {
  char buf[32];
  // Four significant digits keep axis labels short, e.g. 0.123456 prints as "0.1235".
  std::snprintf(buf, sizeof buf, "%.4g", x);
  return buf;
}

// One series of a chart.
struct Series {
  std::vector<double> x, y;  // points, in data units
  std::string color;         // stroke and fill colour
  bool line = false;         // joined by a line, in x order
  bool dots = true;          // each point drawn
  bool bars = false;         // drawn as bars from y = 0 (x: bar centres)
  double bar_width = 0.0;    // bars: the width of each, in x units
};

// A chart of one or more series with axes; x labels replace the numbers of
// the x axis for a key that takes words (labels[i] at x = i).
std::string svg_chart(const std::string& title, const std::string& xlabel,
                      const std::string& ylabel, const std::vector<Series>& series,
                      const std::vector<std::string>& labels = {}) {
  // These are the picture size and its left, right, top and bottom margins in pixels. The plot
  // area spans L to W-R across and T to H-B down.
  const double W = 440, H = 280, L = 70, R = 15, T = 30, B = 45;
  // The range starts inverted so the first finite point sets it, and non-finite points never
  // count. Bars widen x by half a bar on each side and pull y down to zero.
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  for (const Series& s : series) {
    for (size_t i = 0; i < s.x.size(); ++i) {
      if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) continue;
      x0 = std::min(x0, s.x[i] - s.bar_width / 2);
      x1 = std::max(x1, s.x[i] + s.bar_width / 2);
      y0 = std::min(y0, s.bars ? 0.0 : s.y[i]);
      y1 = std::max(y1, s.y[i]);
    }
  }
  std::ostringstream o;
  o << "<figure><svg width=\"" << W << "\" height=\"" << H << "\" viewBox=\"0 0 " << W << " " << H
    << "\">";
  o << "<text x=\"" << W / 2 << "\" y=\"18\" text-anchor=\"middle\" class=\"t\">"
    << results::html_text(title) << "</text>";
  // This test is true only when no finite point was seen, because x0 is then still +infinity.
  if (!(x0 <= x1)) {
    o << "<text x=\"" << W / 2 << "\" y=\"" << H / 2
      << "\" text-anchor=\"middle\">no results</text></svg></figure>";
    return o.str();
  }
  // For word keys the x range covers every label slot from -0.5 to count-0.5, so each label has
  // its place even when no point lies there.
  if (!labels.empty()) {
    x0 = std::min(x0, -0.5);
    x1 = std::max(x1, static_cast<double>(labels.size()) - 0.5);
  }
  // A flat range would divide by zero in px and py. Each side is widened by at least 0.5 or 5% of
  // its size: all x at 100 becomes 95 to 105.
  if (x1 - x0 < 1e-12 * std::max(1.0, std::fabs(x0))) {
    x0 -= std::max(0.5, std::fabs(x0) * 0.05);
    x1 += std::max(0.5, std::fabs(x1) * 0.05);
  }
  if (y1 - y0 < 1e-12 * std::max(1.0, std::fabs(y0))) {
    y0 -= std::max(0.5, std::fabs(y0) * 0.05);
    y1 += std::max(0.5, std::fabs(y1) * 0.05);
  }
  // There is 5% headroom at the top. The bottom is padded only when it is not exactly zero, so
  // histogram bars stand on the frame.
  const double pad = (y1 - y0) * 0.05;
  y1 += pad;
  if (y0 != 0.0) y0 -= pad;
  const auto px = [&](double x) { return L + (x - x0) / (x1 - x0) * (W - L - R); };
  // SVG y grows downward, so larger values map to smaller pixel rows.
  const auto py = [&](double y) { return H - B - (y - y0) / (y1 - y0) * (H - T - B); };
  o << "<rect x=\"" << L << "\" y=\"" << T << "\" width=\"" << W - L - R << "\" height=\""
    << H - T - B << "\" class=\"f\"/>";
  // Draws horizontal grid lines with their labels; the +4 lowers each label to sit roughly centred
  // on its line.
  for (double y : ticks(y0, y1)) {
    o << "<line x1=\"" << L << "\" x2=\"" << W - R << "\" y1=\"" << py(y) << "\" y2=\"" << py(y)
      << "\" class=\"g\"/><text x=\"" << L - 4 << "\" y=\"" << py(y) + 4
      << "\" text-anchor=\"end\">" << short_number(y) << "</text>";
  }
  if (labels.empty()) {
    for (double x : ticks(x0, x1)) {
      o << "<text x=\"" << px(x) << "\" y=\"" << H - B + 15 << "\" text-anchor=\"middle\">"
        << short_number(x) << "</text>";
    }
  } else {
    for (size_t i = 0; i < labels.size(); ++i) {
      o << "<text x=\"" << px(static_cast<double>(i)) << "\" y=\"" << H - B + 15
        << "\" text-anchor=\"middle\">" << results::html_text(labels[i].substr(0, 16)) << "</text>";
    }
  }
  o << "<text x=\"" << (L + W - R) / 2 << "\" y=\"" << H - 8 << "\" text-anchor=\"middle\">"
    << results::html_text(xlabel) << "</text>";
  o << "<text transform=\"translate(14," << (T + H - B) / 2
    << ") rotate(-90)\" text-anchor=\"middle\">" << results::html_text(ylabel) << "</text>";
  for (const Series& s : series) {
    // Points are drawn in input order, or in x order for a line. The stable sort keeps equal x
    // values in row order.
    std::vector<size_t> order(s.x.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (s.line) {
      std::stable_sort(order.begin(), order.end(),
                       [&](size_t a, size_t b) { return s.x[a] < s.x[b]; });
      o << "<polyline fill=\"none\" stroke=\"" << s.color << "\" points=\"";
      for (size_t i : order) {
        // Non-finite points are left out of the polyline, so the line joins the finite points on
        // either side of them.
        if (std::isfinite(s.x[i]) && std::isfinite(s.y[i])) {
          o << px(s.x[i]) << "," << py(s.y[i]) << " ";
        }
      }
      o << "\"/>";
    }
    for (size_t i : order) {
      if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) continue;
      if (s.bars) {
        // Each bar runs from py(y) down to py(0). It is one pixel narrower than its slot so
        // neighbours show a gap, but never narrower than one pixel.
        const double left = px(s.x[i] - s.bar_width / 2), right = px(s.x[i] + s.bar_width / 2);
        o << "<rect x=\"" << left << "\" y=\"" << py(s.y[i]) << "\" width=\""
          << std::max(right - left - 1, 1.0) << "\" height=\"" << py(0) - py(s.y[i]) << "\" fill=\""
          << s.color << "\"/>";
      } else if (s.dots) {
        o << "<circle cx=\"" << px(s.x[i]) << "\" cy=\"" << py(s.y[i]) << "\" r=\"3\" fill=\""
          << s.color << "\"/>";
      }
    }
  }
  o << "</svg></figure>\n";
  return o.str();
}

// The results charted: the scalar results of the table and each support force.
std::vector<std::string> charted_results(const std::vector<VariantResult>& rows) {
  // The depths and the iteration count are not charted; each support force found in the rows is.
  std::vector<std::string> names = {"max_deflection", "top_deflection", "toe_deflection",
                                    "max_moment", "max_shear"};
  for (const std::string& s : support_columns(rows)) names.push_back(s);
  return names;
}

}  // namespace

std::string results_csv(const Study& study, const std::vector<VariantResult>& rows,
                        const std::vector<bool>* met) {
  const bool si = study.si;
  const std::vector<std::string> supports = support_columns(rows);
  std::ostringstream o;
  // A search table numbers steps and says whether each met the criteria; other studies number
  // variants. Numbers start at 1.
  o << (met != nullptr ? "step,criteria_met" : "variant");
  for (const StudyKey& k : study.keys) o << "," << csv_cell(with_unit(k.path, key_unit(k)));
  o << ",ending";
  // Result headers go through no quoting because `with_unit` only joins a name and a unit.
  for (const std::string& n : result_names()) o << "," << with_unit(n, result_unit(n, si));
  for (const std::string& n : supports) o << "," << with_unit(n, result_unit(n, si));
  o << "\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const VariantResult& r = rows[i];
    o << i + 1;
    if (met != nullptr) o << "," << ((*met)[i] ? "yes" : "no");
    for (size_t k = 0; k < study.keys.size(); ++k) {
      // A row holding fewer values than there are keys gets empty cells for the rest.
      o << "," << (k < r.values.size() ? csv_cell(value_text(r.values[k])) : "");
    }
    o << "," << csv_cell(r.ending);
    for (const std::string& n : result_names()) {
      double v = 0.0;
      // A result the variant lacks, such as station results of a run that stopped or a strut it
      // does not have, leaves an empty cell. Iterations are written as an integer.
      o << ","
        << (result_value(r, n, &v)
                ? (n == "iterations" ? std::to_string(r.iterations) : number_text(v))
                : "");
    }
    for (const std::string& n : supports) {
      double v = 0.0;
      o << "," << (result_value(r, n, &v) ? number_text(v) : "");
    }
    o << "\n";
  }
  return o.str();
}

std::string results_html(const Study& study, const std::vector<VariantResult>& rows,
                         const SearchOutcome* search) {
  const bool si = study.si;
  std::ostringstream o;
  const std::string title = "korven study " + study.file.filename().string();
  o << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>"
    << results::html_text(title) << "</title><style>"
    << "body{font-family:sans-serif;margin:1.5em;color:#222}"
    << "figure{display:inline-block;margin:.4em}svg text{font-size:11px}"
    << "svg text.t{font-size:13px;font-weight:bold}.f{fill:#fafafa;stroke:#999}"
    << ".g{stroke:#e2e2e2}table{border-collapse:collapse}"
    << "td,th{border:1px solid #ccc;padding:2px 8px;text-align:right}"
    << "</style></head><body>\n<h1>" << results::html_text(title) << "</h1>\n";
  size_t completed = 0;
  for (const VariantResult& r : rows) completed += r.completed ? 1 : 0;
  o << "<p>Base: " << results::html_text(study.base.string()) << "<br>" << rows.size()
    << " variants, " << completed << " completed. The table is study.csv.</p>\n";
  // The ordered map counts each distinct ending and lists them in byte order of their text.
  std::map<std::string, size_t> endings;
  for (const VariantResult& r : rows) ++endings[r.ending];
  o << "<table><tr><th>ending</th><th>variants</th></tr>";
  for (const auto& [ending, n] : endings) {
    o << "<tr><td style=\"text-align:left\">" << results::html_text(ending) << "</td><td>" << n
      << "</td></tr>";
  }
  o << "</table>\n";
  const std::vector<std::string> results = charted_results(rows);
  // Gathers one result over all rows, skipping rows without it. When keyx is given, the row's key
  // position is pushed alongside, so xs and ys stay paired index for index.
  const auto column = [&](const std::string& name, std::vector<double>* xs,
                          const std::vector<double>* keyx, std::vector<double>* ys) {
    for (size_t i = 0; i < rows.size(); ++i) {
      double v = 0.0;
      if (!result_value(rows[i], name, &v)) continue;
      if (keyx != nullptr) xs->push_back((*keyx)[i]);
      ys->push_back(v);
    }
  };
  // `met` is read at every row index, so it must hold one entry per row.
  if (study.kind == StudyKind::Search && search != nullptr) {
    const StudyKey& k = study.keys[0];
    o << "<h2>Search</h2><p>";
    if (search->found) {
      o << (study.search.smallest ? "Smallest " : "Largest ") << results::html_text(k.path)
        << " that meets the criteria: <b>" << results::html_text(number_text(search->value)) << " "
        << results::html_text(key_unit(k)) << "</b>";
    } else {
      o << "No value found: " << results::html_text(search->note);
    }
    o << "</p>\n";
    // The fields set in order are the points, the colour, line off and dots on. Green marks steps
    // that met the criteria, red those that did not.
    Series good{{}, {}, "#2a7", false, true}, bad{{}, {}, "#c33", false, true};
    for (size_t i = 0; i < rows.size(); ++i) {
      Series& s = search->met[i] ? good : bad;
      s.x.push_back(static_cast<double>(i + 1));
      s.y.push_back(rows[i].values.empty() ? NAN : rows[i].values[0].get<double>());
    }
    o << svg_chart("search history (green: criteria met)", "step", with_unit(k.path, key_unit(k)),
                   {good, bad});
    o << "<table><tr><th>step</th><th>" << results::html_text(with_unit(k.path, key_unit(k)))
      << "</th><th>criteria met</th><th>ending</th></tr>";
    for (size_t i = 0; i < rows.size(); ++i) {
      o << "<tr><td>" << i + 1 << "</td><td>"
        << results::html_text(rows[i].values.empty() ? "" : value_text(rows[i].values[0]))
        << "</td><td>" << (search->met[i] ? "yes" : "no") << "</td><td style=\"text-align:left\">"
        << results::html_text(rows[i].ending) << "</td></tr>";
    }
    o << "</table>\n";
  }
  if (study.kind == StudyKind::MonteCarlo) {
    o << "<h2>Distributions of the results</h2>\n";
    for (const std::string& name : results) {
      std::vector<double> v;
      column(name, nullptr, nullptr, &v);
      const std::string label = with_unit(name, result_unit(name, si));
      if (v.empty()) continue;
      std::sort(v.begin(), v.end());
      const double lo = v.front(), hi = v.back();
      // The bin count is a tenth of the sample size plus one, held within 5 to 30: 3 values give 5
      // bins, 120 give 13, 1000 give 30.
      const size_t bins = std::max<size_t>(5, std::min<size_t>(30, v.size() / 10 + 1));
      // When every value is equal, a width of 1 is used and every value goes into bin 0.
      const double w = hi > lo ? (hi - lo) / static_cast<double>(bins) : 1.0;
      Series h;
      h.color = "#47a";
      h.bars = true;
      h.dots = false;
      h.bar_width = w;
      std::vector<double> count(bins, 0.0);
      for (double x : v) {
        // The largest value would land one past the end, so it is clamped. With lo 0, hi 10 and 5
        // bins of width 2, x = 10 gives 5, kept as 4.
        const size_t b = hi > lo ? std::min(bins - 1, static_cast<size_t>((x - lo) / w)) : 0;
        count[b] += 1.0;
      }
      for (size_t b = 0; b < bins; ++b) {
        h.x.push_back(lo + (static_cast<double>(b) + 0.5) * w);
        h.y.push_back(count[b]);
      }
      o << svg_chart("histogram of " + name, label, "variants", {h});
      Series e;
      e.color = "#a43";
      e.line = true;
      e.dots = false;
      const double n = static_cast<double>(v.size());
      for (size_t i = 0; i < v.size(); ++i) {
        e.x.push_back(v[i]);
        // Values are sorted ascending, so 1 - (i+1)/n is the share of the n values with a higher
        // index. For n = 4 this gives 0.75, 0.5, 0.25, 0.
        e.y.push_back(1.0 - static_cast<double>(i + 1) / n);
      }
      o << svg_chart("exceedance of " + name, label, "fraction of variants above", {e});
    }
  }
  if (study.kind != StudyKind::Search) {
    o << "<h2>Results against each varied key</h2>\n";
    for (size_t k = 0; k < study.keys.size(); ++k) {
      const StudyKey& key = study.keys[k];
      // Rows default to NaN, so `svg_chart` skips rows whose value is missing or not a number.
      std::vector<double> keyx(rows.size(), NAN);
      std::vector<std::string> labels;
      for (size_t i = 0; i < rows.size(); ++i) {
        if (k >= rows[i].values.size()) continue;
        const Value& v = rows[i].values[k];
        // Words are numbered in the order first seen, and the word numbered j is labelled at x =
        // j.
        if (key.text) {
          const std::string t = value_text(v);
          auto it = std::find(labels.begin(), labels.end(), t);
          if (it == labels.end()) it = labels.insert(labels.end(), t);
          keyx[i] = static_cast<double>(it - labels.begin());
        } else if (v.is_number()) {
          keyx[i] = v.get<double>();
        }
      }
      for (const std::string& name : results) {
        Series s;
        s.color = "#47a";
        // Only a one-key sweep joins its points into a curve. Several keys or random samples give
        // scattered dots.
        s.line = study.keys.size() == 1 && study.kind == StudyKind::Sweep;
        column(name, &s.x, &keyx, &s.y);
        o << svg_chart(name + " against " + key.path, with_unit(key.path, key_unit(key)),
                       with_unit(name, result_unit(name, si)), {s}, labels);
      }
    }
  }
  o << "</body></html>\n";
  return o.str();
}

namespace {

void write_file(const std::filesystem::path& path, const std::string& text) {
  // Binary mode writes "\n" as is, and `trunc` replaces an earlier file. A failed open also makes
  // `flush` fail, so both end in the same error.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void write_study(const Study& study, const std::vector<VariantResult>& rows,
                 const SearchOutcome& search, const std::filesystem::path& dir) {
  // Only a search table gets the criteria column. The page always receives the search but reads it
  // only for a search study.
  const bool steps = study.kind == StudyKind::Search;
  write_file(dir / "study.csv", results_csv(study, rows, steps ? &search.met : nullptr));
  write_file(dir / "study.html", results_html(study, rows, &search));
}

std::filesystem::path study_folder(const Study& study, const std::string& out) {
  std::filesystem::path dir;
  // A given folder is made absolute against the current directory. Otherwise the study file's stem
  // names a folder beside it: "wall.toml" gives "wall".
  if (!out.empty()) {
    dir = std::filesystem::absolute(out).lexically_normal();
  } else {
    dir = study.file.parent_path() / study.file.stem();
    // A study file without an extension has itself as its stem path, so ".out" is added: "wall"
    // becomes "wall.out".
    if (dir == study.file) dir += ".out";
  }
  std::error_code ec;
  // The error code of the creation is not checked itself. The directory test decides, so an
  // existing folder is accepted.
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    throw std::runtime_error("cannot create the output folder " + dir.string());
  }
  return dir;
}

int worker_threads(int jobs) {
  // `std::thread::hardware_concurrency()` gives 0 when the count is unknown, so at least one
  // worker is kept.
  return jobs > 0 ? jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace korven::study
