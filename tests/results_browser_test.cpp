// The results pages as a browser shows and prints them: every golden case is
// rendered in headless Chromium, its DOM measured after layout, and printed
// to PDF. Skipped when Chromium is not installed.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "cli_run.h"
#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "run_case.h"

namespace korven::testing {
namespace {

namespace fs = std::filesystem;

// A4 width in CSS pixels (210 mm at 96 per inch).
constexpr int kA4Width = 794;

std::string chromium_path() {
  for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (access(p, X_OK) == 0) return p;
  }
  return "";
}

// Runs headless Chromium on a page with a fresh profile; returns what it
// printed to standard output.
std::string chromium(const std::string& dir, const std::string& args, const std::string& page) {
  const std::string profile = dir + "/profile-" + std::to_string(rand());
  const std::string cmd = "timeout 120 " + chromium_path() +
                          " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                          " --disable-background-networking --disable-component-update"
                          " --disable-sync --hide-scrollbars --user-data-dir=" +
                          profile + " " + args + " 'file://" + page + "' 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  fs::remove_all(profile);
  return out;
}

// Appended to a copy of the page: after layout, records script errors, the
// width of the document and, per chart, its axes, its polylines' point
// counts and its box, in an element that --dump-dom shows.
const char* kProbe = R"(<script>
var probeErrors = [];
window.addEventListener('error', function (e) { probeErrors.push(String(e.message)); });
window.addEventListener('load', function () {
  var charts = Array.prototype.map.call(document.querySelectorAll('svg.chart'), function (s) {
    var r = s.getBoundingClientRect();
    return {id: s.getAttribute('data-chart'),
            axes: s.querySelectorAll('g.axes line.axis').length,
            points: Array.prototype.map.call(s.querySelectorAll('polyline.series'),
                                             function (p) { return p.points.numberOfItems; }),
            width: r.width, height: r.height, right: r.right};
  });
  var out = {errors: probeErrors, scroll: document.documentElement.scrollWidth,
             view: window.innerWidth, charts: charts,
             problems: document.querySelectorAll('section.problem').length,
             scripts: document.scripts.length - 1,
             external: document.querySelectorAll('link, img, iframe, object, [src]').length};
  var pre = document.createElement('pre');
  pre.id = 'probe';
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
});
</script>)";

nlohmann::json probe(const std::string& dir, const std::string& page) {
  std::string html = read_file(page);
  const size_t end = html.rfind("</body>");
  if (end == std::string::npos) return {};
  html.insert(end, kProbe);
  const std::string copy = dir + "/probe.html";
  write_file(copy, html);
  const std::string dom = chromium(
      dir,
      "--window-size=" + std::to_string(kA4Width) + ",1123 --virtual-time-budget=5000 --dump-dom",
      copy);
  static const std::regex kPre("<pre id=\"probe\">([^<]*)</pre>");
  std::smatch m;
  if (!std::regex_search(dom, m, kPre)) return {};
  std::string text = m[1];
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"&quot;", "\""},
                                 {"&lt;", "<"},
                                 {"&gt;", ">"},
                                 {"&amp;", "&"}}) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
      text.replace(at, from.size(), to);
    }
  }
  return nlohmann::json::parse(text, nullptr, false);
}

int pdf_pages(const std::string& pdf) {
  const std::string bytes = read_file(pdf);
  static const std::regex kPage("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), kPage),
                                        std::sregex_iterator()));
}

struct Case {
  std::string name;   // golden case, or the README example
  std::string input;  // its input data file
};

// The README example twice, as a short-term and a long-term problem.
std::string two_problems(const std::string& dir) {
  const std::string example =
      read_file(std::string(KORVEN_SOURCE_DIR) + "/examples/anchored-wall.dat");
  const size_t last = example.rfind("\n0\n");
  const std::string path = dir + "/two.dat";
  write_file(path, example.substr(0, last) + "\n1\n" + example);
  return path;
}

std::vector<Case> cases(const std::string& dir) {
  std::vector<Case> out{{"example", std::string(KORVEN_SOURCE_DIR) + "/examples/anchored-wall.dat"},
                        {"two-problems", two_problems(dir)},
                        {"si", dir + "/si.dat"}};
  write_file(dir + "/si.dat", si_cantilever());
  for (const auto& e : fs::directory_iterator(std::string(KORVEN_SOURCE_DIR) + "/tests/golden")) {
    if (fs::exists(e.path() / "input.dat")) {
      out.push_back({e.path().filename(), (e.path() / "input.dat").string()});
    }
  }
  return out;
}

TEST(ResultsBrowser, EveryChartHasAxesAndALineAndThePageFitsA4) {
  if (chromium_path().empty()) GTEST_SKIP() << "chromium is not installed";
  const std::string dir = cli_scratch();
  for (const Case& c : cases(dir)) {
    SCOPED_TRACE(c.name);
    const std::string out = dir + "/" + c.name;
    const CliResult r = korven_cli("run " + c.input + " --out " + out + " --html");
    ASSERT_NE(r.code, 2) << r.out;
    const std::string stem = fs::path(c.input).stem();
    const std::string page = out + "/" + stem + ".html";
    const nlohmann::json summary =
        nlohmann::json::parse(read_file(out + "/" + stem + ".summary.json"));

    const nlohmann::json p = probe(dir, page);
    ASSERT_TRUE(p.is_object()) << "the probe did not report";
    EXPECT_TRUE(p.at("errors").empty()) << p.at("errors");
    EXPECT_EQ(p.at("scripts").get<int>(), 0) << "the page runs no script of its own";
    EXPECT_EQ(p.at("external").get<int>(), 0) << "the page loads nothing";
    EXPECT_LE(p.at("scroll").get<double>(), p.at("view").get<double>());
    EXPECT_EQ(p.at("problems").get<size_t>(), summary.at("problems").size());

    size_t solved = 0;
    for (const auto& s : summary.at("problems")) solved += s.at("results").get<bool>() ? 1 : 0;
    size_t deflection_charts = 0;
    for (const auto& chart : p.at("charts")) {
      const std::string id = chart.at("id");
      EXPECT_GE(chart.at("axes").get<int>(), 2) << id;
      ASSERT_FALSE(chart.at("points").empty()) << id;
      for (const auto& n : chart.at("points")) EXPECT_GE(n.get<int>(), 2) << id;
      EXPECT_GT(chart.at("width").get<double>(), 40) << id;
      EXPECT_GT(chart.at("height").get<double>(), 40) << id;
      EXPECT_LE(chart.at("right").get<double>(), p.at("view").get<double>()) << id;
      deflection_charts += id == "deflection" ? 1 : 0;
    }
    EXPECT_EQ(deflection_charts, solved);
    size_t envelope_charts = 0;
    for (const auto& chart : p.at("charts")) {
      envelope_charts += chart.at("id").get<std::string>().rfind("envelope-", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(envelope_charts, solved > 1 ? 3u : 0u);

    // Printed: one A4 page per problem, and one for the envelopes of a run
    // of several stages.
    const std::string pdf = dir + "/" + c.name + ".pdf";
    chromium(dir, "--no-pdf-header-footer --print-to-pdf=" + pdf, page);
    EXPECT_EQ(pdf_pages(pdf),
              static_cast<int>(summary.at("problems").size() + (solved > 1 ? 1 : 0)));

    if (c.name == "example") {
      // The picture of the README; KORVEN_UPDATE_SCREENSHOT=1 puts it in docs/.
      const std::string png = dir + "/anchored-wall.png";
      chromium(dir, "--window-size=1100,1250 --screenshot=" + png, page);
      const std::string bytes = read_file(png);
      ASSERT_GT(bytes.size(), 20000u);
      EXPECT_EQ(bytes.substr(1, 3), "PNG");
      if (const char* u = std::getenv("KORVEN_UPDATE_SCREENSHOT"); u != nullptr && *u == '1') {
        fs::copy_file(png, std::string(KORVEN_SOURCE_DIR) + "/docs/anchored-wall.png",
                      fs::copy_options::overwrite_existing);
      }
    }
  }
  fs::remove_all(dir);
}

// Appended to a page: where the wall sketch puts each side and each
// support, which way the deflection chart draws the wall's movement, the
// p-y legend, the envelope charts and the advice of a run that did not
// complete, as laid out.
const char* kLayoutProbe = R"(<script>
window.addEventListener('load', function () {
  function box(e) { var r = e.getBoundingClientRect(); return {x: r.left + r.width / 2, y: r.top}; }
  var wall = document.querySelector('svg.wall');
  var out = {supports: [], envelopes: [], legend: [], advice: '', governing: 0, rows: 0};
  if (wall) {
    var line = wall.querySelector('polyline.wall-line');
    out.wallX = line ? line.getBoundingClientRect().left : null;
    var ret = wall.querySelector('.side-retained'), exc = wall.querySelector('.side-excavation');
    out.retainedX = ret ? box(ret).x : null;
    out.excavationX = exc ? box(exc).x : null;
    Array.prototype.forEach.call(wall.querySelectorAll('path.support'), function (p) {
      var n = p.getTotalLength(), a = p.getPointAtLength(0), b = p.getPointAtLength(n);
      out.supports.push({angle: parseFloat(p.getAttribute('data-angle')), dx: b.x - a.x,
                         dy: b.y - a.y});
    });
  }
  var d = document.querySelector('svg[data-chart="deflection"]');
  if (d) {
    var axis = d.querySelector('line.axis-y');
    var pts = d.querySelector('polyline.series').points;
    out.axisX = parseFloat(axis.getAttribute('x1'));
    out.deflection = [];
    for (var i = 0; i < pts.numberOfItems; ++i) out.deflection.push(pts.getItem(i).x);
  }
  Array.prototype.forEach.call(document.querySelectorAll('svg[data-chart^="envelope-"]'),
    function (s) {
      out.envelopes.push({id: s.getAttribute('data-chart'),
                          lines: s.querySelectorAll('polyline.series').length,
                          envelope: s.querySelectorAll('polyline.envelope').length,
                          governing: s.querySelectorAll('circle.governing').length});
    });
  out.rows = document.querySelectorAll('table.envelope tr').length;
  Array.prototype.forEach.call(document.querySelectorAll('.py .legend .key'), function (k) {
    out.legend.push(k.textContent);
  });
  var a = document.querySelector('p.advice');
  out.advice = a ? a.textContent : '';
  out.design = Array.prototype.map.call(document.querySelectorAll('tr.design th'),
                                        function (t) { return t.textContent; });
  var pre = document.createElement('pre');
  pre.id = 'probe';
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
});
</script>)";

nlohmann::json layout(const std::string& dir, const std::string& page) {
  std::string html = read_file(page);
  html.insert(html.rfind("</body>"), kLayoutProbe);
  const std::string copy = dir + "/layout.html";
  write_file(copy, html);
  const std::string dom =
      chromium(dir, "--window-size=1100,1200 --virtual-time-budget=5000 --dump-dom", copy);
  static const std::regex kPre("<pre id=\"probe\">([^<]*)</pre>");
  std::smatch m;
  if (!std::regex_search(dom, m, kPre)) return {};
  std::string text = m[1];
  for (size_t at = text.find("&amp;"); at != std::string::npos; at = text.find("&amp;", at + 1)) {
    text.replace(at, 5, "&");
  }
  return nlohmann::json::parse(text, nullptr, false);
}

// The sketch and the charts put the excavation on the same side: the
// retained soil left of the wall, and a deflection toward the excavation
// (positive) right of the chart's axis; the tie back leaves the wall into
// the retained soil at its angle; the p-y legend gives depths on the wall;
// a staged run shows its envelopes; a run that did not complete says what
// to check.
TEST(ResultsBrowser, SketchChartsStagesAndAdviceAsAPersonSeesThem) {
  if (chromium_path().empty()) GTEST_SKIP() << "chromium is not installed";
  const std::string dir = cli_scratch();
  const std::string example = std::string(KORVEN_SOURCE_DIR) + "/examples/anchored-wall.dat";
  ASSERT_EQ(korven_cli("run " + example + " --out " + dir + "/ex --html").code, 0);
  const nlohmann::json ex = layout(dir, dir + "/ex/anchored-wall.html");
  ASSERT_TRUE(ex.is_object()) << "the probe did not report";
  EXPECT_LT(ex.at("retainedX").get<double>(), ex.at("wallX").get<double>());
  EXPECT_GT(ex.at("excavationX").get<double>(), ex.at("wallX").get<double>());
  ASSERT_EQ(ex.at("supports").size(), 1u);
  const auto& tie = ex.at("supports")[0];
  EXPECT_LT(tie.at("dx").get<double>(), 0.0) << "into the retained soil";
  EXPECT_NEAR(std::atan2(tie.at("dy").get<double>(), -tie.at("dx").get<double>()) * 180.0 / M_PI,
              tie.at("angle").get<double>(), 0.5);
  // The example moves toward the excavation by 0.24 in at 14 ft: right of the axis.
  double rightmost = -1e9;
  for (const auto& x : ex.at("deflection")) rightmost = std::max(rightmost, x.get<double>());
  EXPECT_GT(rightmost, ex.at("axisX").get<double>() + 10.0);
  ASSERT_EQ(ex.at("legend").size(), 3u);
  EXPECT_EQ(ex.at("legend")[0], "18 ft below the top (station 18)");
  EXPECT_TRUE(ex.at("envelopes").empty());
  EXPECT_EQ(ex.at("advice"), "");
  EXPECT_EQ(ex.at("design"), nlohmann::json({"Section 1 (PZ27 SHEET PILE)",
                                             "Passive resistance used", "Toe", "Tie back 1"}));

  // Three stages of growing, then smaller, top loads.
  std::string staged;
  for (const auto& [load, kcont] :
       {std::pair<const char*, int>{"1000.0", 1}, {"3000.0", 1}, {"2000.0", 0}}) {
    std::string stage = loaded_cantilever("10.0", 50, kcont);
    stage.replace(stage.find("2000.0"), 6, load);
    staged += stage;
  }
  write_file(dir + "/staged.dat", staged);
  ASSERT_EQ(korven_cli("run " + dir + "/staged.dat --out " + dir + "/st --html").code, 0);
  const nlohmann::json st = layout(dir, dir + "/st/staged.html");
  ASSERT_TRUE(st.is_object());
  ASSERT_EQ(st.at("envelopes").size(), 3u);
  for (const auto& e : st.at("envelopes")) {
    EXPECT_EQ(e.at("lines").get<int>(), 4) << e.at("id");  // three stages and their envelope
    EXPECT_EQ(e.at("envelope").get<int>(), 1) << e.at("id");
    EXPECT_EQ(e.at("governing").get<int>(), 1) << e.at("id");
  }
  EXPECT_EQ(st.at("rows").get<int>(), 4);  // a head and deflection, moment, shear

  ASSERT_EQ(korven_cli("run " +
                       [&] {
                         write_file(dir + "/limit.dat", loaded_cantilever("1.0E-6"));
                         return dir + "/limit.dat";
                       }() +
                       " --out " + dir + "/limit --html")
                .code,
            1);
  const nlohmann::json limit = layout(dir, dir + "/limit/limit.html");
  ASSERT_TRUE(limit.is_object());
  const std::string advice = limit.at("advice");
  for (const char* words : {"allowable deflection", "units", "embedment", "reach the tip"}) {
    EXPECT_NE(advice.find(words), std::string::npos) << words << ": " << advice;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace korven::testing
