// Studies: variants made from a base by sweeps, samples and a search, run on
// worker threads, and the table of their results.
#include "study/study.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "engine/entry.h"
#include "korven.h"
#include "model/templates.h"
#include "results/collect.h"
#include "run_case.h"

namespace korven::study {
namespace {

using korven::testing::cli_scratch;
using korven::testing::loaded_cantilever;
using korven::testing::read_file;
using korven::testing::write_file;

// A study file in a scratch folder beside a base file of the given name and
// text; returns the study file's path.
std::string write_study(const std::string& dir, const std::string& base_name,
                        const std::string& base_text, const std::string& study) {
  // The base is written beside the study under the name its base line gives, so the study finds it
  // in the same folder.
  write_file(dir + "/" + base_name, base_text);
  write_file(dir + "/study.toml", "base = \"" + base_name + "\"\n" + study);
  return dir + "/study.toml";
}

// The rows of a CSV text, each split at its commas (no cell here is quoted).
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream cells_in(line);
    std::string cell;
    while (std::getline(cells_in, cell, ',')) cells.push_back(cell);
    // getline with ',' yields no cell after a trailing comma, so "a,b," would give two cells
    // without this push; the empty last cell keeps the row's width.
    if (!line.empty() && line.back() == ',') cells.push_back("");
    rows.push_back(cells);
  }
  return rows;
}

// The key results of an input run straight through the entry, without the
// named model: what a variant that changes nothing must give.
VariantResult direct_run(const std::string& dir, const std::string& text) {
  write_file(dir + "/direct.dat", text);
  results::ResultsCollector collector;
  // The observer passes every problem event and the store to the collector, which builds the
  // results model read below.
  const ProblemObserver observer = [&](ProblemEvent e, const Store& s) { collector.observe(e, s); };
  char message[512];
  const int status = korven_run((dir + "/direct.dat").c_str(), (dir + "/direct").c_str(), 0,
                                message, sizeof message, &observer);
  VariantResult r;
  const results::ResultsModel& m = collector.model();
  EXPECT_EQ(status, KORVEN_COMPLETED);
  EXPECT_FALSE(m.summaries.empty());
  // Without a summary the result keeps results false after the failed expectation, so the caller's
  // comparisons fail rather than reading an empty model.
  if (m.summaries.empty()) return r;
  r.results = true;
  // Endings and maxima come from the last summary, and the top and toe deflections from the last
  // problem's first and last stations.
  r.completed = m.summaries.back().ending == kAnalysisCompleted;
  r.max_deflection = m.summaries.back().deflection.value;
  r.max_moment = m.summaries.back().moment.value;
  r.top_deflection = m.blocks.problems.back().stations.front().defl;
  r.toe_deflection = m.blocks.problems.back().stations.back().defl;
  return r;
}

// "2 kip" is a unit text that the assertions read back as 2000 lb; the range from 500 to 1000 by
// 500 gives 500 and 1000, so the grid has 2 × 2 = 4 variants.
const char* kGrid =
    "[[sweep]]\nkey = \"load[0].transverse_load\"\nvalues = [\"2 kip\", 3000]\n"
    "[[sweep]]\nkey = \"cross_section[0].moment_of_inertia\"\n"
    "range = { from = 500, to = 1000, step = 500 }\n";

TEST(StudySweep, GridTakesEveryPairWithTheLastKeyFastest) {
  const std::string dir = cli_scratch();
  const Study study = load_study(write_study(dir, "wall.dat", loaded_cantilever("6.0"), kGrid));
  ASSERT_EQ(study.variants.size(), 4u);
  RunOptions options;
  options.jobs = 3;
  const std::vector<VariantResult> rows = run_variants(study, study.variants, options);
  // Rows come back in variant order although three workers run them.
  const double expect[4][2] = {{2000, 500}, {2000, 1000}, {3000, 500}, {3000, 1000}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].values[0].get<double>(), expect[i][0]);
    EXPECT_EQ(rows[i].values[1].get<double>(), expect[i][1]);
    EXPECT_TRUE(rows[i].completed) << rows[i].ending;
  }
  // The variant that keeps the base's values is the base, run without the named model.
  const VariantResult base = direct_run(dir, loaded_cantilever("6.0"));
  // Exact equality, not nearness: the variant that changes nothing must give the same numbers as
  // the direct run.
  EXPECT_EQ(rows[0].max_deflection, base.max_deflection);
  EXPECT_EQ(rows[0].top_deflection, base.top_deflection);
  EXPECT_EQ(rows[0].toe_deflection, base.toe_deflection);
  EXPECT_EQ(rows[0].max_moment, base.max_moment);
  // More load moves the top more; a stiffer section less.
  EXPECT_GT(std::fabs(rows[2].top_deflection), std::fabs(rows[0].top_deflection));
  EXPECT_LT(std::fabs(rows[1].top_deflection), std::fabs(rows[0].top_deflection));

  // Five rows: the header and one per variant; the header gives each key with its unit, then the
  // ending and the result columns, toe deflection in column 8.
  const auto table = csv_rows(results_csv(study, rows));
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[0][0], "variant");
  EXPECT_EQ(table[0][1], "load[0].transverse_load (lb)");
  EXPECT_EQ(table[0][2], "cross_section[0].moment_of_inertia (in4)");
  EXPECT_EQ(table[0][3], "ending");
  EXPECT_EQ(table[0][8], "toe_deflection (in)");
  // Row 3 is the third variant, load 3000 and inertia 500.
  EXPECT_EQ(table[3][1], "3000");
  EXPECT_EQ(table[3][2], "500");
  EXPECT_EQ(table[3][3], "ANALYSIS COMPLETED");
}

TEST(StudySweep, ZipTakesTheValuesTogether) {
  const std::string dir = cli_scratch();
  const std::string zip = std::string("combine = \"zip\"\n") +
                          "[[sweep]]\nkey = \"load[0].transverse_load\"\nvalues = [1000, 2000, "
                          "3000]\n[[sweep]]\nkey = \"wall.iteration_limit\"\n"
                          "values = [40, 41.4, 42]\n";
  // Zip takes the i-th value of every sweep together, so three values in each sweep give three
  // variants, not nine.
  const Study study = load_study(write_study(dir, "wall.dat", loaded_cantilever("6.0"), zip));
  ASSERT_EQ(study.variants.size(), 3u);
  RunOptions options;
  options.jobs = 2;
  const auto rows = run_variants(study, study.variants, options);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].values[0].get<double>(), 1000.0 * static_cast<double>(i + 1));
    // An integer field takes a rounded value.
    EXPECT_EQ(rows[i].values[1].dump(), std::to_string(40 + i));
    if (i > 0) {
      EXPECT_GT(std::fabs(rows[i].top_deflection), std::fabs(rows[i - 1].top_deflection));
    }
  }
  const std::string uneven = std::string("combine = \"zip\"\n") +
                             "[[sweep]]\nkey = \"wall.iteration_limit\"\nvalues = [40, 41]\n"
                             "[[sweep]]\nkey = \"wall.tolerance\"\nvalues = [0.001]\n";
  // Sweeps of 2 and of 1 values cannot be zipped, and the study is refused when it loads.
  EXPECT_THROW(load_study(write_study(dir, "wall.dat", loaded_cantilever("6.0"), uneven)),
               StudyError);
}

TEST(StudySweep, AVariantThatFailsIsARowWithItsEnding) {
  const std::string dir = cli_scratch();
  // The engine ends the second on its deflection limit and refuses the
  // third's input; the named model refuses the fourth's option word.
  const std::string study_text =
      "combine = \"zip\"\n[[sweep]]\nkey = \"wall.deflection_limit\"\n"
      "values = [6.0, 1e-6, 6.0, 6.0]\n"
      "[[sweep]]\nkey = \"wall.increment_length\"\nvalues = [12, 12, 0, 12]\n"
      "[[sweep]]\nkey = \"earth_pressure\"\nvalues = [\"none\", \"none\", \"none\", \"bogus\"]\n";
  // Four zipped variants: the first completes, the second meets a deflection limit of 1e-6, the
  // third has increment length 0 and the fourth an unknown earth_pressure word.
  const Study study =
      load_study(write_study(dir, "wall.dat", loaded_cantilever("6.0"), study_text));
  RunOptions options;
  options.jobs = 3;
  // A failure ends only its own variant: all four rows come back, each with its ending.
  const auto rows = run_variants(study, study.variants, options);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(rows[0].completed);
  EXPECT_TRUE(rows[0].results);
  EXPECT_NE(rows[1].ending.find("DEFLECTION"), std::string::npos) << rows[1].ending;
  EXPECT_NE(rows[2].ending.find("increment length"), std::string::npos) << rows[2].ending;
  EXPECT_EQ(rows[3].ending.rfind("input error: earth_pressure", 0), 0u) << rows[3].ending;
  for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(rows[i].completed) << i;
  // Variants refused before running, whether by the engine or by the named model, carry no
  // results.
  EXPECT_FALSE(rows[2].results);
  EXPECT_FALSE(rows[3].results);
  // A row without results has empty cells for them.
  const std::string csv = results_csv(study, rows);
  // Searching back from the last character but one skips the final newline and finds the newline
  // before the last row.
  const std::string last = csv.substr(csv.rfind('\n', csv.size() - 2) + 1);
  // Variant numbers start at 1, so the fourth row begins with 4, then the swept values 6, 12 and
  // bogus, then the quoted ending.
  EXPECT_EQ(last.rfind("4,6,12,bogus,\"input error: earth_pressure", 0), 0u) << last;
  // The result cells are empty: nine commas and the newline make the last 10 characters.
  EXPECT_EQ(last.substr(last.size() - 10), std::string(9, ',') + "\n");
}

TEST(StudyKeys, UnknownKeysAndBadDistributionsAreNamed) {
  struct Case {
    const char* study;  // the study file after its base line
    const char* named;  // what the message must name
  };
  // Each error names where in the study it lies: the key path, the sweep and value index, or the
  // vary entry and its field.
  const Case cases[] = {
      {"[[sweep]]\nkey = \"wall.lenght\"\nvalues = [1]\n", "unknown key 'wall.lenght'"},
      {"[[sweep]]\nkey = \"soil.layer[0].friction_angle\"\nvalues = [1]\n", "soil.layer"},
      {"[[sweep]]\nkey = \"load[3].transverse_load\"\nvalues = [1]\n", "load[3]"},
      {"[[sweep]]\nkey = \"wall.increments\"\nvalues = [\"3 psi\"]\n", "sweep[0].values[0]"},
      {"[[sweep]]\nkey = \"wall.increments\"\nvalue = [3]\n", "unknown key 'sweep[0].value'"},
      {"[monte_carlo]\nsamples = 5\nseed = 1\n[[monte_carlo.vary]]\n"
       "key = \"wall.tolerance\"\ndistribution = \"gaussian\"\nmean = 1\nsd = 1\n",
       "unknown distribution 'gaussian'"},
      {"[monte_carlo]\nsamples = 5\nseed = 1\n[[monte_carlo.vary]]\n"
       "key = \"wall.tolerance\"\ndistribution = \"triangular\"\nlow = 1\nhigh = 2\nmode = 3\n",
       "monte_carlo.vary[0].mode"},
      {"[monte_carlo]\nsamples = 5\nseed = 1\n[[monte_carlo.vary]]\n"
       "key = \"wall.tolerance\"\ndistribution = \"normal\"\nmean = 1\n",
       "monte_carlo.vary[0]: 'sd' is missing"},
      {"[search]\nkey = \"wall.length\"\nlow = 5\nhigh = 10\ntolerance = 1\n"
       "[[search.criterion]]\nresult = \"toe_rotation\"\nbelow = 1\n",
       "unknown result 'toe_rotation'"},
  };
  const std::string dir = cli_scratch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.study);
    try {
      load_study(write_study(dir, "wall.dat", loaded_cantilever("6.0"), c.study));
      ADD_FAILURE() << "no error";
    } catch (const StudyError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

// Sample means and deviations of each distribution against their formulas.
TEST(StudyMonteCarlo, SamplesFollowTheirDistributions) {
  struct Case {
    Distribution d;
    double mean;  // expected mean
    double sd;    // expected standard deviation
  };
  // One helper fills both parameter sets from the same numbers: mean and sd for Normal and
  // Lognormal, low, high and mode for the others.
  const auto make = [](Distribution::Kind k, double a, double b, double c = 0) {
    Distribution d;
    d.kind = k;
    d.mean = d.low = a;
    d.sd = d.high = b;
    d.mode = c;
    return d;
  };
  using K = Distribution::Kind;
  Distribution truncated = make(K::Normal, 0, 1);
  truncated.truncated = true;
  truncated.lo = 0;
  truncated.hi = 10;
  // Uniform 2 to 8 has mean 5 and sd 6/√12 ≈ 1.73; triangular 0, 10, 2 has mean 12/3 = 4 and
  // variance 84/18 ≈ 4.67; Normal 0, 1 cut to 0..10 is the half normal; the lognormal's mean and
  // sd are those of its samples, 10 and 3.
  const Case cases[] = {
      {make(K::Normal, 30, 2), 30, 2},
      {make(K::Lognormal, 10, 3), 10, 3},
      {make(K::Uniform, 2, 8), 5, 6 / std::sqrt(12.0)},
      // Triangular (a, b, c): mean (a+b+c)/3, variance (a²+b²+c²-ab-ac-bc)/18.
      {make(K::Triangular, 0, 10, 2), 4, std::sqrt((0 + 100 + 4 - 0 - 0 - 20) / 18.0)},
      // The half normal: mean sqrt(2/pi), variance 1 - 2/pi.
      {truncated, std::sqrt(2 / M_PI), std::sqrt(1 - 2 / M_PI)},
  };
  for (const Case& c : cases) {
    StudyKey key;
    const auto rows = sample_variants({key}, {c.d}, 11, 40000);
    double sum = 0, sum2 = 0, lo = INFINITY, hi = -INFINITY;
    for (const auto& r : rows) {
      const double x = r[0].get<double>();
      sum += x;
      sum2 += x * x;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    const double n = static_cast<double>(rows.size());
    // Population standard deviation from the running sums: the square root of the mean of x² less
    // the square of the mean.
    const double mean = sum / n, sd = std::sqrt(sum2 / n - mean * mean);
    // Both moments must come within 3 % of the expected sd.
    EXPECT_NEAR(mean, c.mean, 0.03 * c.sd) << static_cast<int>(c.d.kind);
    EXPECT_NEAR(sd, c.sd, 0.03 * c.sd) << static_cast<int>(c.d.kind);
    // Truncated samples must stay inside lo..hi, and uniform and triangular ones inside low..high.
    if (c.d.truncated) {
      EXPECT_GE(lo, c.d.lo);
      EXPECT_LE(hi, c.d.hi);
    }
    if (c.d.kind == K::Uniform || c.d.kind == K::Triangular) {
      EXPECT_GE(lo, c.d.low);
      EXPECT_LE(hi, c.d.high);
    }
  }
}

TEST(StudyMonteCarlo, TheSameSeedGivesTheSameTableOnAnyNumberOfWorkers) {
  const std::string dir = cli_scratch();
  const auto study_text = [](int seed) {
    return "[monte_carlo]\nsamples = 24\nseed = " + std::to_string(seed) +
           "\n[[monte_carlo.vary]]\nkey = \"load[0].transverse_load\"\n"
           "distribution = \"lognormal\"\nmean = \"2 kip\"\nsd = 300\n"
           "[[monte_carlo.vary]]\nkey = \"wall.iteration_limit\"\ndistribution = "
           "\"uniform\"\nlow = 30\nhigh = 60\n";
  };
  const Study study =
      load_study(write_study(dir, "wall.dat", loaded_cantilever("6.0"), study_text(7)));
  // The same variants run on one worker and on four must give the same CSV byte for byte.
  RunOptions one, four;
  one.jobs = 1;
  four.jobs = 4;
  const std::string a = results_csv(study, run_variants(study, study.variants, one));
  const std::string b = results_csv(study, run_variants(study, study.variants, four));
  EXPECT_EQ(a, b);
  // Loading the study again with seed 7 gives the same table, so sampling repeats for a given
  // seed, while seed 8 gives a different one.
  const Study again =
      load_study(write_study(dir, "wall.dat", loaded_cantilever("6.0"), study_text(7)));
  EXPECT_EQ(results_csv(again, run_variants(again, again.variants, four)), a);
  const Study other =
      load_study(write_study(dir, "wall.dat", loaded_cantilever("6.0"), study_text(8)));
  EXPECT_NE(results_csv(other, run_variants(other, other.variants, four)), a);
  // The integer field's samples are whole numbers.
  for (const auto& v : study.variants) EXPECT_TRUE(v[1].is_number_integer());
}

TEST(StudySearch, FindsTheShortestWallWhoseToeStaysBelowTheLimit) {
  const std::string dir = cli_scratch();
  // The search seeks the shortest length between 24 and 44 ft, to within 0.5 ft, at which the
  // variant completes and the toe moves less than 0.05.
  const std::string study_text =
      "[search]\nkey = \"wall.length\"\nlow = \"24 ft\"\nhigh = \"44 ft\"\n"
      "tolerance = \"0.5 ft\"\n[[search.criterion]]\nresult = \"completed\"\n"
      "[[search.criterion]]\nresult = \"toe_deflection\"\nbelow = 0.05\n";
  const Study study = load_study(
      write_study(dir, "wall.toml", model::template_toml("anchored", false), study_text));
  RunOptions options;
  options.jobs = 4;
  const SearchOutcome found = run_search(study, options);
  ASSERT_TRUE(found.found) << found.note;
  // One met flag for each length tried.
  EXPECT_EQ(found.history.size(), found.met.size());
  // By hand: the wall found meets the limit, one increment (6 in) shorter does not.
  const auto toe = [&](double length_ft) {
    // Each by-hand run writes into the by-hand folder under the name wall.
    return run_variant(study, {Value(length_ft)}, dir + "/by-hand", "wall");
  };
  const VariantResult at = toe(found.value);
  // 0.5 ft is the search tolerance and one increment of 6 in.
  const VariantResult shorter = toe(found.value - 0.5);
  EXPECT_TRUE(at.completed);
  EXPECT_LT(std::fabs(at.toe_deflection), 0.05);
  EXPECT_FALSE(meets(shorter, study.search.criteria)) << shorter.toe_deflection;
  EXPECT_EQ(at.values[0].get<double>(), found.value);
  // The length moves the wall's tip and the bottom of its section with it.
  std::vector<Value> set;
  // 30.2 ft is snapped to a whole number of 6 in increments: 30 ft, 60 increments, a height of 360
  // in, and the section's bottom moves to 30 ft; set receives the value actually applied.
  const auto tree = apply_values(study.tree, study.keys, {Value(30.2)}, &set);
  EXPECT_EQ(set[0].get<double>(), 30.0);
  EXPECT_EQ(tree["wall"]["increments"].get<int>(), 60);
  EXPECT_EQ(tree["wall"]["height"].get<double>(), 360.0);
  EXPECT_EQ(tree["wall_section"][0]["bottom"].get<double>(), 30.0);

  // Cutting the text at "below" keeps everything before the limit and sets the limit to 1e-9,
  // which no length in range meets; the note then names the high end.
  const std::string none = study_text.substr(0, study_text.find("below")) + "below = 1e-9\n";
  const Study strict =
      load_study(write_study(dir, "wall.toml", model::template_toml("anchored", false), none));
  const SearchOutcome nothing = run_search(strict, options);
  EXPECT_FALSE(nothing.found);
  EXPECT_NE(nothing.note.find("high"), std::string::npos);
}

TEST(StudyCommand, WritesTheTableAndPageAndKeepsVariantsOnlyWhenAsked) {
  const std::string dir = cli_scratch();
  const std::string file =
      write_study(dir, "wall.dat", loaded_cantilever("6.0"),
                  "[[sweep]]\nkey = \"load[0].transverse_load\"\nvalues = [1000, 2000]\n");
  auto r = korven::testing::korven_cli("study " + file + " --out " + dir + "/out --jobs 2");
  EXPECT_EQ(r.code, 0) << r.out;
  // Off a terminal no carriage return appears, so no progress line is drawn.
  EXPECT_EQ(r.out.find('\r'), std::string::npos);  // no progress line off a terminal
  EXPECT_NE(r.out.find("2 ANALYSIS COMPLETED"), std::string::npos) << r.out;
  // The header and two variant rows.
  EXPECT_EQ(csv_rows(read_file(dir + "/out/study.csv")).size(), 3u);
  const std::string page = read_file(dir + "/out/study.html");
  EXPECT_NE(page.find("<svg"), std::string::npos);
  // The page contains no "http", so it refers to nothing outside the file.
  EXPECT_EQ(page.find("http"), std::string::npos);  // nothing fetched
  // Variant files are left only with --keep, each in a folder named by its six-digit number
  // counted from 1.
  EXPECT_FALSE(std::filesystem::exists(dir + "/out/variants"));

  r = korven::testing::korven_cli("study " + file + " --out " + dir + "/kept --keep");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dir + "/kept/variants/variant-000002/variant-000002.out"));
  // Variants whose files are not kept take their results from the store
  // alone: the same table.
  EXPECT_EQ(read_file(dir + "/kept/study.csv"), read_file(dir + "/out/study.csv"));

  write_file(dir + "/bad.toml", "base = \"wall.dat\"\n[[sweep]]\nkey = \"wall.x\"\nvalues=[1]\n");
  r = korven::testing::korven_cli("study " + dir + "/bad.toml");
  // An unknown key makes the command exit with 1 and name the key in its output.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("unknown key 'wall.x'"), std::string::npos) << r.out;
}

// The rows of slices, written and read back in any order, make the table
// of the whole byte for byte: failed variants, supports and all.
TEST(StudySlices, RowsReadBackMakeTheSameTable) {
  const std::string dir = cli_scratch();
  const std::string study_text =
      "[[sweep]]\nkey = \"wall.deflection_limit\"\nvalues = [6.0, 1e-6, 6.0]\n"
      "[[sweep]]\nkey = \"load[0].transverse_load\"\nvalues = [1000.5, 2000]\n";
  // Three deflection limits by two loads make six variants; the 1e-6 limit gives failed rows, and
  // 1000.5 gives a value that is not whole.
  const Study study =
      load_study(write_study(dir, "wall.dat", loaded_cantilever("6.0"), study_text));
  RunOptions options;
  options.jobs = 2;
  const auto rows = run_variants(study, study.variants, options);
  ASSERT_EQ(rows.size(), 6u);
  // An ending that is not valid UTF-8 comes back byte for byte.
  VariantResult odd = rows[0];
  odd.ending = std::string("input error: \xff\xfe title \xc3");
  std::map<size_t, VariantResult> back;
  // The row written at offset 0 is read back under variant number 1.
  read_rows(rows_text({odd}, 0), "odd", &back);
  EXPECT_EQ(back.at(1).ending, odd.ending);
  const std::vector<VariantResult> head(rows.begin(), rows.begin() + 4);
  const std::vector<VariantResult> tail(rows.begin() + 4, rows.end());
  std::map<size_t, VariantResult> read;
  // The tail is read before the head and the table still matches, so the order of reading does not
  // matter.
  read_rows(rows_text(tail, 4), "tail", &read);
  read_rows(rows_text(head, 0), "head", &read);
  EXPECT_EQ(results_csv(study, merged_rows(study, std::map<size_t, VariantResult>(read))),
            results_csv(study, rows));

  struct Case {
    const char* name;     // what is wrong
    std::string text;     // the rows given
    const char* message;  // what the error says
  };
  // All six rows as one text, for the duplicate and beyond cases.
  const std::string all = rows_text(rows, 0);
  // beyond appends the first line of rows numbered from offset 6, which is variant 7 of a
  // 6-variant study; twice repeats the first line of all rows. Errors in a line are located as
  // name:line, here rows:1.
  const Case cases[] = {
      {"missing", rows_text(head, 0), "no row of variant 5 of 6"},
      {"beyond", all + rows_text(head, 6).substr(0, rows_text(head, 6).find('\n') + 1),
       "a row of variant 7, but the study has 6"},
      {"twice", all + all.substr(0, all.find('\n') + 1), "variant 1 appears twice"},
      {"not a row", "{\"variant\": 1}\n", "rows:1: not a row of a study"},
      {"not JSON", "variant,1\n", "rows:1: not a row of a study"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The error may come from reading the rows or from merging them, so both steps sit inside the
    // try.
    try {
      std::map<size_t, VariantResult> some;
      read_rows(c.text, "rows", &some);
      merged_rows(study, std::move(some));
      ADD_FAILURE() << "no error";
    } catch (const StudyError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(StudySlices, RangesAreNumberedFromOneWithinTheStudy) {
  struct Case {
    const char* text;  // as given to --variants
    size_t first;      // index of its first variant; count 0: refused
    size_t count;      // variants in it
  };
  // Ranges are 1-based and inclusive, while first is a 0-based index: "4..4" gives first 3 and
  // count 1, and "7" alone is one variant at index 6. Zero, reversed, past 10, non-numbers, three
  // dots, empty and negative are refused.
  const Case cases[] = {{"1..10", 0, 10}, {"4..4", 3, 1}, {"7", 6, 1},     {"10..10", 9, 1},
                        {"0..3", 0, 0},   {"5..4", 0, 0}, {"1..11", 0, 0}, {"a..b", 0, 0},
                        {"1...3", 0, 0},  {"", 0, 0},     {"-1..2", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.count == 0) {
      EXPECT_THROW(parse_range(c.text, 10), StudyError);
      continue;
    }
    const VariantRange r = parse_range(c.text, 10);
    EXPECT_EQ(r.first, c.first);
    EXPECT_EQ(r.count, c.count);
  }
}

// On a terminal the study shows its progress: variants done of all, the
// rate and the time left, on one line that it clears at the end.
TEST(StudyCommand, ProgressLineOnATerminal) {
  const std::string dir = cli_scratch();
  // 1000 to 1200 by 5 gives (1200 - 1000)/5 + 1 = 41 variants.
  const std::string file = write_study(dir, "wall.dat", loaded_cantilever("6.0"),
                                       "[[sweep]]\nkey = \"load[0].transverse_load\"\n"
                                       "range = { from = 1000, to = 1200, step = 5 }\n");
  // script runs the command on a pseudo-terminal, so the tool sees a terminal and draws its
  // progress line; the typescript file is /dev/null while the session's output reaches the pipe.
  const std::string cmd = "script -qec '" + std::string(KORVEN_CLI_PATH) + " study " + file +
                          " --out " + dir + "/out --jobs 1' /dev/null";
  std::string shown;
  // If popen fails nothing is read, and the line-count check below fails.
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) shown.append(buf, n);
    pclose(p);
  }
  // Every progress line counts against all 41; once a variant is done it
  // tells the rate and the time left.
  size_t lines = 0;
  bool rate = false;
  for (size_t at = shown.find("\r\033[Kkorven: "); at != std::string::npos;
       at = shown.find("\r\033[Kkorven: ", at + 1)) {
    // "\r\033[Kkorven: " is a carriage return, the erase-line escape and "korven: ", 12 characters
    // in all, so the line's text starts at at + 12 and runs to the next carriage return.
    const std::string line = shown.substr(at + 12, shown.find('\r', at + 1) - at - 12);
    ++lines;
    EXPECT_NE(line.find(" of 41 variants"), std::string::npos) << line;
    rate = rate ||
           (line.find("/s, ") != std::string::npos && line.find(" s left") != std::string::npos);
  }
  EXPECT_GT(lines, 0u) << shown;
  EXPECT_TRUE(rate) << shown;
  // Cleared before the summary, which starts a line of its own.
  EXPECT_NE(shown.find("\r\033[Kstudy " + file), std::string::npos) << shown;
}

}  // namespace
}  // namespace korven::study
