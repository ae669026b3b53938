/*
 * Implements the `study` subcommand. add_study_command binds the command-line options into a
 * StudyOptions, and study_command acts on them. It loads the study, then takes one of four paths:
 * print the variants as JSON, merge rows files, run a slice and write its rows file, or run the
 * whole study and write study.csv and study.html. While variants run, workers raise an atomic done
 * counter and call run.tick, which redraws a ProgressLine on standard error. A summary then counts
 * the variants by how they ended.
 */
#include "study/command.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "CLI/CLI.hpp"
#include "study/study.h"

namespace korven::study {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The progress line on standard error, only when it is a terminal.
class ProgressLine {
 public:
  ProgressLine() : on_(isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}
  // Variants done of total (0: not known in advance).
  void show(size_t done, size_t total) {
    if (!on_) return;
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    // The rate is 0 until time has passed, and the time left is shown only when the rate is above
    // 0, so nothing divides by zero. For example, 300 of 1000 variants at 50/s shows 14 s left.
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    char line[160];
    if (total > 0 && rate > 0) {
      std::snprintf(line, sizeof line, "%zu of %zu variants, %.0f/s, %.0f s left", done, total,
                    rate, static_cast<double>(total - done) / rate);
    } else if (total > 0) {
      std::snprintf(line, sizeof line, "%zu of %zu variants", done, total);
    } else {
      // A total of 0 (a search, whose step count is not known) shows only the count and the rate.
      std::snprintf(line, sizeof line, "%zu variants, %.0f/s", done, rate);
    }
    // "\r" returns to the start of the line and ESC[K erases to its end, so a shorter line leaves
    // no tail. No newline is written, so the next call overwrites this one.
    std::fprintf(stderr, "\r\033[Kkorven: %s", line);
    std::fflush(stderr);
    shown_ = true;
  }
  // Erases the line before any other output, so an error or summary does not share it. It does
  // nothing when no line was ever drawn.
  void clear() {
    if (!on_ || !shown_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    shown_ = false;
  }
  double seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

 private:
  bool on_;                  // standard error is a terminal
  bool shown_ = false;       // a line is on the terminal
  Clock::time_point start_;  // when the study started
};

// Reads the whole file as bytes. A file that cannot be opened leaves the stream failed and raises
// a StudyError.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) throw StudyError("cannot read " + path.string());
  return text.str();
}

// Truncates the file first; the flush result reports both an open failure and a write failure.
void write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// A number from 1 with leading zeros, so that the rows files of the slices
// of a study list in their order.
std::string padded(size_t n) {
  // For example, 42 becomes "000042"; a number of six or more digits is kept as it is.
  std::string s = std::to_string(n);
  if (s.size() < 6) s.insert(0, 6 - s.size(), '0');
  return s;
}

const char* kind_name(StudyKind kind) {
  switch (kind) {
    case StudyKind::Sweep:
      return "sweep";
    case StudyKind::MonteCarlo:
      return "Monte Carlo";
    case StudyKind::Search:
      return "search";
  }
  // Reached only for a value outside the three kinds.
  return "";
}

}  // namespace

CLI::App* add_study_command(CLI::App& app, StudyOptions& options) {
  CLI::App* study = app.add_subcommand(
      "study", "run a base input many times with values swept, sampled or searched");
  study->add_option("STUDY", options.file, "study file (TOML)")->required();
  study->add_option("--out", options.out,
                    "output folder (default: beside the study file, named after it)");
  study->add_option("--jobs", options.jobs, "worker threads (default: one per core)")
      ->check(CLI::Range(1, 1024));
  study->add_flag("--keep", options.keep, "keep each variant's files in OUT/variants");
  CLI::Option* list = study->add_flag("--list-variants", options.list,
                                      "print the study's variants as JSON and run nothing");
  CLI::Option* range =
      study->add_option("--variants", options.range,
                        "run only variants FIRST..LAST (numbered from 1) and write their rows");
  // --rows makes sense only with --variants. --merge excludes both --variants and --list-variants,
  // and those two exclude each other, so at most one of the list, slice and merge paths is chosen.
  study
      ->add_option("--rows", options.rows,
                   "rows file of --variants (default: OUT/rows-FIRST-LAST.jsonl)")
      ->needs(range);
  study
      ->add_option("--merge", options.merge,
                   "write study.csv and study.html from these rows files, running nothing")
      ->excludes(range)
      ->excludes(list);
  range->excludes(list);
  return study;
}

// Exit codes: 1 when the study cannot be loaded, its folder resolved, its run finished or its
// files written, or when a search finds no value; 2 when --variants is refused; 0 otherwise.
int study_command(const StudyOptions& options) {
  Study study;
  try {
    study = load_study(options.file);
  } catch (const std::exception& e) {
    std::cerr << "korven: " << e.what() << "\n";
    return 1;
  }
  if (options.list) {
    // One line per variant, so that a large study lists as it reads.
    nlohmann::ordered_json j = variants_json(study);
    const nlohmann::ordered_json variants = std::move(j["variants"]);
    j.erase("variants");
    std::string text = j.dump(1);
    // j.dump(1) ends in "\n}". Cutting those two characters reopens the object, so the variants
    // can be added by hand, one compact line each.
    text.erase(text.size() - 2);  // the closing "\n}"
    text += ",\n \"variants\": [";
    for (size_t i = 0; i < variants.size(); ++i) {
      text += (i == 0 ? "\n  " : ",\n  ") + variants[i].dump();
    }
    // An empty list closes on the same line as its opening bracket.
    text += variants.empty() ? "]\n}\n" : "\n ]\n}\n";
    std::cout << text;
    return 0;
  }
  VariantRange slice;
  try {
    if (!options.range.empty()) {
      if (study.kind == StudyKind::Search) {
        throw StudyError("a search runs its steps one after another: it has no --variants");
      }
      // slice.first is a 0-based offset into study.variants; the rows file name adds 1 back.
      slice = parse_range(options.range, study.variants.size());
    }
  } catch (const std::exception& e) {
    std::cerr << "korven: " << e.what() << "\n";
    return 2;
  }
  fs::path dir;
  try {
    dir = study_folder(study, options.out);
  } catch (const std::exception& e) {
    std::cerr << "korven: " << e.what() << "\n";
    return 1;
  }
  RunOptions run;
  run.jobs = worker_threads(options.jobs);
  if (options.keep) run.keep = dir / "variants";
  // Workers count finished variants here; the tick lambdas read it to draw progress.
  std::atomic<size_t> done{0};
  run.done = &done;
  ProgressLine progress;

  std::vector<VariantResult> rows;
  SearchOutcome search;
  enum class Made { Whole, Slice, Merged } made = Made::Whole;  // how the rows were made
  try {
    if (!options.merge.empty()) {
      std::map<size_t, VariantResult> read;
      for (const std::string& f : options.merge) read_rows(read_text(f), f, &read);
      rows = merged_rows(study, std::move(read));
      made = Made::Merged;
    } else if (!options.range.empty()) {
      const std::vector<std::vector<Value>> variants(
          study.variants.begin() + static_cast<std::ptrdiff_t>(slice.first),
          study.variants.begin() + static_cast<std::ptrdiff_t>(slice.first + slice.count));
      // The lambda holds progress and done by reference; both live until study_command returns,
      // after the run.
      run.tick = [&] { progress.show(done.load(), slice.count); };
      rows = run_variants(study, variants, run, slice.first);
      made = Made::Slice;
    } else {
      // A search takes steps whose number depends on its results, so its total is shown as
      // unknown.
      const size_t total = study.kind == StudyKind::Search ? 0 : study.variants.size();
      run.tick = [&] { progress.show(done.load(), total); };
      rows = run_study(study, run, &search);
    }
  } catch (const std::exception& e) {
    // The progress line is erased before the error is printed, so the two do not mix on the
    // terminal.
    progress.clear();
    std::cerr << "korven: " << e.what() << "\n";
    return 1;
  }
  progress.clear();
  const double seconds = progress.seconds();
  fs::path rows_file;
  try {
    if (!options.range.empty()) {
      // For example, first 0 and count 50 give rows-000001-000050.jsonl in the output folder. A
      // given --rows path is made absolute before use.
      rows_file = options.rows.empty() ? dir / ("rows-" + padded(slice.first + 1) + "-" +
                                                padded(slice.first + slice.count) + ".jsonl")
                                       : fs::absolute(options.rows);
      write_text(rows_file, rows_text(rows, slice.first));
    } else {
      write_study(study, rows, search, dir);
    }
  } catch (const std::exception& e) {
    std::cerr << "korven: " << e.what() << "\n";
    return 1;
  }
  char line[200];
  if (made == Made::Merged) {
    std::snprintf(line, sizeof line, "%s of %zu variants merged from %zu rows files",
                  kind_name(study.kind), rows.size(), options.merge.size());
  } else {
    // The worker count shown is min(jobs, rows), at least 1: three variants on eight jobs report 3
    // workers.
    std::snprintf(line, sizeof line,
                  "%s of %zu variants%s in %.2f s (%.0f per second) on %d workers",
                  kind_name(study.kind), rows.size(), made == Made::Slice ? " (a slice)" : "",
                  seconds, seconds > 0 ? static_cast<double>(rows.size()) / seconds : 0.0,
                  std::min(run.jobs, static_cast<int>(std::max<size_t>(rows.size(), 1))));
  }
  std::cout << "study " << options.file << ": " << line << "\n";
  std::map<std::string, size_t> endings;
  // std::map lists the endings in name order, each with its number of variants.
  for (const VariantResult& r : rows) ++endings[r.ending];
  for (const auto& [ending, n] : endings) std::cout << "  " << n << " " << ending << "\n";
  // A slice writes only its rows file, so it stops here with success, before the table lines and
  // the search result.
  if (!rows_file.empty()) {
    std::cout << "rows:  " << rows_file.string() << "\n";
    return 0;
  }
  bool good = true;
  if (study.kind == StudyKind::Search) {
    const StudyKey& k = study.keys[0];
    if (search.found) {
      char value[64];
      // %.10g keeps up to ten significant digits and drops trailing zeros.
      std::snprintf(value, sizeof value, "%.10g", search.value);
      std::cout << (study.search.smallest ? "smallest " : "largest ") << k.path
                << " that meets the criteria: " << value << " " << unit_text(k.unit, k.si) << "\n";
    } else {
      std::cout << "no value of " << k.path << " meets the criteria: " << search.note << "\n";
      good = false;
    }
  }
  std::cout << "table: " << (dir / "study.csv").string() << "\n"
            << "page:  " << (dir / "study.html").string() << "\n";
  if (options.keep) std::cout << "variants: " << run.keep.string() << "\n";
  return good ? 0 : 1;
}

}  // namespace korven::study
