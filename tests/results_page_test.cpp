// The plot-data reader, the CSV tables and the results page in the states a
// run can leave behind: completed, ended on an error stop or a stop code,
// and files that are missing or cut short.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli/export.h"
#include "cli/html.h"
#include "cli/plotdata.h"
#include "cli_run.h"
#include "gtest/gtest.h"
#include "korven.h"
#include "run_case.h"

namespace korven::cli {
namespace {

using korven::testing::cli_scratch;
using korven::testing::golden_input;
using korven::testing::korven_cli;
using korven::testing::read_file;
using korven::testing::write_file;

std::string golden_plot(const std::string& name) {
  return std::string(KORVEN_SOURCE_DIR) + "/tests/golden/" + name + "/plot.out";
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    out.push_back(text.substr(at, nl - at));
    at = nl == std::string::npos ? text.size() : nl + 1;
  }
  return out;
}

std::string first_lines(const std::vector<std::string>& lines, size_t n) {
  std::string out;
  for (size_t i = 0; i < n && i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

TEST(PlotData, ReadsEveryBlockOfTheAnchoredWall) {
  const PlotData d = read_plot_data(golden_plot("anchored"));
  ASSERT_EQ(d.problems.size(), 1u);
  const PlotProblem& p = d.problems[0];
  ASSERT_TRUE(p.has_pressure);
  ASSERT_EQ(p.pressure.size(), 5u);
  EXPECT_DOUBLE_EQ(p.pressure[1].depth, 43.2);
  EXPECT_DOUBLE_EQ(p.pressure[1].total, 38.6);
  ASSERT_EQ(p.curves.size(), 3u);
  EXPECT_FALSE(p.curves[0].generated);
  EXPECT_EQ(p.curves[2].station, 30);
  ASSERT_EQ(p.curves[2].y.size(), 9u);
  EXPECT_DOUBLE_EQ(p.curves[2].p[0], 960.0);
  ASSERT_TRUE(p.closed && p.results);
  ASSERT_EQ(p.stations.size(), 31u);
  EXPECT_DOUBLE_EQ(p.stations[14].depth, 168.0);
  EXPECT_DOUBLE_EQ(p.stations[14].defl, 0.2403);
  ASSERT_EQ(p.ties.size(), 1u);
  EXPECT_EQ(p.ties[0].station, 5);
  EXPECT_DOUBLE_EQ(p.ties[0].force, -4.4567e4);
  EXPECT_DOUBLE_EQ(p.ties[0].prestress, 3.0e4);
  ASSERT_EQ(p.tie_wales.size(), 1u);
  EXPECT_EQ(p.tie_wales[0].kwale, 2);
  EXPECT_TRUE(p.struts.empty());

  // Generated curves carry their depth; 33 points from the backfill side to
  // the excavation side.
  const PlotData sand = read_plot_data(golden_plot("sand"));
  ASSERT_EQ(sand.problems.size(), 1u);
  ASSERT_EQ(sand.problems[0].curves.size(), 5u);
  EXPECT_TRUE(sand.problems[0].curves[0].generated);
  EXPECT_DOUBLE_EQ(sand.problems[0].curves[0].depth, 144.10);
  EXPECT_EQ(sand.problems[0].curves[0].y.size(), 33u);

  // A run that stopped before any problem was solved: one closing block
  // without results.
  const PlotData stop = read_plot_data(golden_plot("specdef-error-stop"));
  ASSERT_EQ(stop.problems.size(), 1u);
  EXPECT_TRUE(stop.problems[0].closed);
  EXPECT_FALSE(stop.problems[0].results);
}

// The anchored wall's file cut inside each of its blocks: the reader names
// the line where the file ends or goes wrong.
TEST(PlotData, AFileCutInsideABlockIsAnError) {
  const std::vector<std::string> lines = lines_of(read_file(golden_plot("anchored")));
  const std::string dir = cli_scratch();
  const struct {
    size_t keep;       // lines kept
    const char* what;  // expected in the message
  } cases[] = {
      {3, "line 4"},    // inside the earth-pressure rows
      {12, "line 13"},  // inside the points of the first p-y curve
      {40, "line 41"},  // inside the station lines
      {70, "line 71"},  // after the tie-back count
      {72, "line 73"},  // after the wale count
  };
  for (const auto& c : cases) {
    write_file(dir + "/cut.plt", first_lines(lines, c.keep));
    try {
      read_plot_data(dir + "/cut.plt");
      ADD_FAILURE() << "no error for a file cut after " << c.keep << " lines";
    } catch (const PlotDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << e.what();
    }
  }
  // A station line with a word that is not a number.
  std::vector<std::string> bad = lines;
  bad[45] = "    1.2000E+01   -2.2319E-02    x   6.4333E+01    1.2867E+02    5.3418E+09    0.0";
  write_file(dir + "/bad.plt", first_lines(bad, bad.size()));
  EXPECT_THROW(read_plot_data(dir + "/bad.plt"), PlotDataError);
  // Cut between blocks: readable, but the problem has no results block.
  write_file(dir + "/open.plt", first_lines(lines, 37));  // up to the last p-y point
  const PlotData open = read_plot_data(dir + "/open.plt");
  ASSERT_EQ(open.problems.size(), 1u);
  EXPECT_FALSE(open.problems[0].closed);
  EXPECT_THROW(read_plot_data(dir + "/none.plt"), PlotDataError);
}

TEST(Csv, FieldsFollowRfc4180) {
  Table t{"t", {"name", "depth"}, {"", "in"}, {}, "", {}};
  t.rows.push_back({"plain", 1.5});
  t.rows.push_back({"a, \"quoted\"\nline", -2});
  EXPECT_EQ(csv_text(t),
            "name,depth (in)\r\n"
            "plain,1.5\r\n"
            "\"a, \"\"quoted\"\"\nline\",-2\r\n");
}

// The run record reads back as written; a status code this program does not
// know still reads as a run that did not complete.
TEST(RunRecord, RoundTripAndUnknownStatus) {
  RunRecord r;
  r.input = "/x/wall \"one\".dat";
  r.status = 2;
  r.message = "ERROR STOP -- STATIONS NOT IN ORDER";
  ProblemSummary s;
  s.number = 1;
  s.title = "WALL <1> & \"2\"";
  s.solved = s.results = true;
  s.deflection = {0.25, 168.0};
  s.supports.push_back({true, 2, 5.0, -4.4567e4});
  s.sections.push_back({0.0, 30.0, 1});
  r.problems.push_back(s);
  const RunRecord back = record_from_json(nlohmann::json::parse(record_json(r).dump()));
  EXPECT_EQ(back.input, r.input);
  EXPECT_EQ(back.message, r.message);
  ASSERT_EQ(back.problems.size(), 1u);
  EXPECT_EQ(back.problems[0].title, s.title);
  EXPECT_EQ(back.problems[0].deflection.depth, 168.0);
  ASSERT_EQ(back.problems[0].supports.size(), 1u);
  EXPECT_TRUE(back.problems[0].supports[0].strut);
  EXPECT_EQ(back.problems[0].supports[0].force, -4.4567e4);
  EXPECT_EQ(back.problems[0].sections[0].bottom, 30.0);
  EXPECT_EQ(status_text(2), "ended on an error stop");
  EXPECT_EQ(status_text(7), "ended without completing (status 7)");
  // The page escapes the title.
  const std::string page = render_page("w", PlotData{}, &back);
  EXPECT_NE(page.find("WALL &lt;1&gt; &amp; &quot;2&quot;"), std::string::npos);
  EXPECT_EQ(page.find("<1>"), std::string::npos);
}

// Cuts the plot-data file of a finished run and asks for its page again.
// Empty when two pages have the same text once their numbers are set aside
// and each pair of numbers agrees within 0.011 (a chart coordinate's last
// digit) or a relative 1e-3 (four printed digits); else the first difference.
std::string pages_differ(const std::string& a, const std::string& b) {
  static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?)");
  auto split = [&](const std::string& text, std::vector<double>& values) {
    std::string skeleton;
    size_t at = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
         it != std::sregex_iterator(); ++it) {
      skeleton += text.substr(at, static_cast<size_t>(it->position()) - at) + "#";
      values.push_back(std::stod(it->str()));
      at = static_cast<size_t>(it->position() + it->length());
    }
    return skeleton + text.substr(at);
  };
  std::vector<double> va, vb;
  if (split(a, va) != split(b, vb)) return "the texts differ apart from their numbers";
  for (size_t k = 0; k < va.size(); ++k) {
    const double tol = std::max(0.011, 1e-3 * std::max(std::fabs(va[k]), std::fabs(vb[k])));
    if (std::fabs(va[k] - vb[k]) > tol) {
      return "number " + std::to_string(k) + ": " + std::to_string(va[k]) + " against " +
             std::to_string(vb[k]);
    }
  }
  return "";
}

TEST(ResultsPage, MissingOrTruncatedPlotDataLeavesNoPage) {
  const std::string dir = cli_scratch();
  write_file(dir + "/wall.dat", read_file(golden_input("anchored")));
  ASSERT_EQ(korven_cli("run " + dir + "/wall.dat --html").code, 0);
  const std::string run = dir + "/wall";
  const std::string page = read_file(run + "/wall.html");
  ASSERT_NE(page.find("<svg"), std::string::npos);
  const std::string plot = read_file(run + "/wall.plt");
  const std::vector<std::string> lines = lines_of(plot);

  auto folder_files = [&] {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(run)) n += e.is_regular_file();
    return n;
  };
  const size_t files = folder_files();
  const struct {
    std::string text;   // the plot-data file, "" to remove it
    const char* error;  // expected in the message
  } cases[] = {
      {"", "missing"},
      {first_lines(lines, 40), "line 41"},
      {first_lines(lines, 37), "ends before the results block"},
      {"", "missing"},
  };
  // Once with an old page in place (it stays as it was), once without.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) std::filesystem::remove(run + "/wall.html");
    for (const auto& c : cases) {
      if (c.text.empty()) {
        std::filesystem::remove(run + "/wall.plt");
      } else {
        write_file(run + "/wall.plt", c.text);
      }
      const auto r = korven_cli("report " + run);
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out;
      EXPECT_EQ(read_file(run + "/wall.html"), pass == 0 ? page : "");
      EXPECT_EQ(folder_files(), files - (c.text.empty() ? 1 : 0) - pass) << "no temporary left";
    }
  }
  write_file(run + "/wall.plt", plot);
  EXPECT_EQ(korven_cli("report " + run).code, 0);
  // The run drew its page from its results at full precision, the report
  // from the plot-data file's digits: the same page, its numbers within the
  // last digit it prints.
  EXPECT_EQ(pages_differ(read_file(run + "/wall.html"), page), "");
  EXPECT_EQ(korven_cli("report " + dir).code, 1);  // not a run folder

  // A run folder without the command line's record: the page shows what the
  // plot-data file alone holds.
  std::filesystem::remove(run + "/wall.summary.json");
  EXPECT_EQ(korven_cli("report " + run).code, 0);
  const std::string bare = read_file(run + "/wall.html");
  EXPECT_NE(bare.find("Results written"), std::string::npos);
  EXPECT_NE(bare.find("data-chart=\"deflection\""), std::string::npos);
  EXPECT_NE(bare.find("-44.57 kip per tie back at 5 ft"), std::string::npos);
  EXPECT_EQ(bare.find("<th>Title</th>"), std::string::npos);
}

// The head of the page says whether every problem completed and, in its
// own text before the first problem (not in a tooltip), which did not and
// how each ended instead, linked to its section.
TEST(ResultsPage, HeadSaysWhetherEveryProblemCompleted) {
  const auto problem = [](int number, bool solved, const std::string& ending) {
    ProblemSummary s;
    s.number = number;
    s.solved = solved;
    s.results = ending == "ANALYSIS COMPLETED";
    s.ending = ending;
    return s;
  };
  const std::string done = "ANALYSIS COMPLETED";
  const std::string exceeded = "MAX ALLOWABLE DEFLECTION EXCEEDED AT 3 STATIONS";
  const struct {
    const char* name;
    int status;
    std::string message;
    std::vector<ProblemSummary> problems;
    std::string head;    // expected in the head
    const char* absent;  // not expected anywhere in the head
  } cases[] = {
      {"all completed",
       KORVEN_COMPLETED,
       "",
       {problem(1, true, done), problem(2, true, done)},
       "<p class=\"verdict ok\">Every problem completed (2 of 2).</p>",
       "did not complete"},
      {"one completed",
       KORVEN_COMPLETED,
       "",
       {problem(1, true, done)},
       "<p class=\"verdict ok\">The problem completed.</p>",
       "did not complete"},
      {"ended as asked",
       KORVEN_COMPLETED,
       "",
       {problem(1, false, "")},
       "<p class=\"verdict ok\">",
       "did not complete"},
      {"deflection limit",
       KORVEN_COMPLETED,
       "",
       {problem(1, true, done), problem(2, true, exceeded), problem(3, true, done)},
       "<div class=\"verdict fail\">\n<p>Not every problem completed:</p>\n<ul>\n<li><a "
       "href=\"#problem-2\">Problem 2</a> did not complete: " +
           exceeded + "</li>\n</ul>",
       "Problem 1<"},
      {"stop code",
       KORVEN_STOP_CODE,
       "4",
       {problem(1, false, "")},
       "<li><a href=\"#problem-1\">Problem 1</a> did not complete: the run ended on a stop code: "
       "stop 4: ",
       "verdict ok"},
      {"input error",
       KORVEN_INPUT_ERROR,
       "cannot open the input data file 'x'",
       {},
       "<li>The run ended on an input error: cannot open the input data file 'x'</li>",
       "verdict ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunRecord r;
    r.input = "/some/where/wall.dat";
    r.status = c.status;
    r.message = c.message;
    r.problems = c.problems;
    const std::string page = render_page("wall", PlotData{}, &r);
    const std::string head = page.substr(0, page.find("<section"));
    EXPECT_NE(head.find(c.head), std::string::npos) << head;
    EXPECT_EQ(head.find(c.absent), std::string::npos) << head;
  }
  EXPECT_NE(render_page("wall", PlotData{}, nullptr).find("how each problem ended is not known"),
            std::string::npos);

  // The same from a run: the second of two problems ends on the deflection limit.
  const std::string dir = cli_scratch();
  write_file(dir + "/two.dat", korven::testing::loaded_cantilever("10.0", 50, 1) +
                                   korven::testing::loaded_cantilever("1.0E-6"));
  const auto r = korven_cli("run " + dir + "/two.dat --html");
  EXPECT_EQ(r.code, 1) << r.out;
  const std::string page = read_file(dir + "/two/two.html");
  const std::string head = page.substr(0, page.find("<section"));
  EXPECT_NE(head.find("<a href=\"#problem-2\">Problem 2</a> did not complete: MAX ALLOWABLE "
                      "DEFLECTION EXCEEDED AT 11 STATIONS"),
            std::string::npos)
      << head;
  EXPECT_NE(page.find("<section class=\"problem\" id=\"problem-2\">"), std::string::npos);
}

// Runs that end early still get a page that says how they ended, with the
// charts of what they have and nothing more.
TEST(ResultsPage, RunsThatEndEarlySaySo) {
  const std::string dir = cli_scratch();
  write_file(dir + "/stop.dat", read_file(golden_input("specdef-error-stop")));
  auto r = korven_cli("run " + dir + "/stop.dat --html");
  EXPECT_EQ(r.code, 1) << r.out;
  std::string page = read_file(dir + "/stop/stop.html");
  EXPECT_NE(page.find("ended on an error stop: ERROR STOP -- STATIONS NOT IN ORDER"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<svg"), std::string::npos);
  EXPECT_NE(page.find("No results along the wall to chart."), std::string::npos);

  // Overlapping soil layers stop the p-y generator with code 4: the
  // specified earth pressure is charted, no result along the wall is.
  const std::string input = korven::testing::stop_code_input();
  ASSERT_FALSE(input.empty());
  write_file(dir + "/code.dat", input);
  r = korven_cli("run " + dir + "/code.dat --html --json " + dir + "/code.json");
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("run ended on a stop code: stop 4"), std::string::npos) << r.out;
  page = read_file(dir + "/code/code.html");
  EXPECT_NE(page.find("The run ended on a stop code: 4, before this problem was solved"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("data-chart=\"earth-pressure\""), std::string::npos);
  EXPECT_EQ(page.find("data-chart=\"deflection\""), std::string::npos);
  EXPECT_EQ(page.find("data-chart=\"py\""), std::string::npos);
  EXPECT_NE(read_file(dir + "/code.json").find("\"status\": 3"), std::string::npos);
}

}  // namespace
}  // namespace korven::cli
