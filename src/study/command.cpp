#include "study/command.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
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
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    char line[160];
    if (total > 0 && rate > 0) {
      std::snprintf(line, sizeof line, "%zu of %zu variants, %.0f/s, %.0f s left", done, total,
                    rate, static_cast<double>(total - done) / rate);
    } else {
      std::snprintf(line, sizeof line, "%zu variants, %.0f/s", done, rate);
    }
    std::fprintf(stderr, "\r\033[Kkorven: %s", line);
    std::fflush(stderr);
    shown_ = true;
  }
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

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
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
  return study;
}

int study_command(const StudyOptions& options) {
  Study study;
  try {
    study = load_study(options.file);
  } catch (const std::exception& e) {
    std::cerr << "korven: " << e.what() << "\n";
    return 1;
  }
  fs::path dir;
  if (!options.out.empty()) {
    dir = fs::absolute(options.out).lexically_normal();
  } else {
    dir = study.file.parent_path() / study.file.stem();
    if (dir == study.file) dir += ".out";
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    std::cerr << "korven: cannot create the output folder " << dir.string() << "\n";
    return 1;
  }
  RunOptions run;
  run.jobs = options.jobs > 0 ? options.jobs
                              : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (options.keep) run.keep = dir / "variants";
  std::atomic<size_t> done{0};
  run.done = &done;
  ProgressLine progress;
  const size_t total = study.kind == StudyKind::Search ? 0 : study.variants.size();
  run.tick = [&] { progress.show(done.load(), total); };

  std::vector<VariantResult> rows;
  SearchOutcome search;
  if (study.kind == StudyKind::Search) {
    search = run_search(study, run);
    rows = search.history;
  } else {
    rows = run_variants(study, study.variants, run);
  }
  progress.clear();
  const double seconds = progress.seconds();
  try {
    write_file(dir / "study.csv",
               results_csv(study, rows, study.kind == StudyKind::Search ? &search.met : nullptr));
    write_file(dir / "study.html", results_html(study, rows, &search));
  } catch (const std::exception& e) {
    std::cerr << "korven: " << e.what() << "\n";
    return 1;
  }
  char line[200];
  std::snprintf(line, sizeof line, "%s of %zu variants in %.2f s (%.0f per second) on %d workers",
                kind_name(study.kind), rows.size(), seconds,
                seconds > 0 ? static_cast<double>(rows.size()) / seconds : 0.0,
                std::min(run.jobs, static_cast<int>(std::max<size_t>(rows.size(), 1))));
  std::cout << "study " << options.file << ": " << line << "\n";
  std::map<std::string, size_t> endings;
  for (const VariantResult& r : rows) ++endings[r.ending];
  for (const auto& [ending, n] : endings) std::cout << "  " << n << " " << ending << "\n";
  bool good = true;
  if (study.kind == StudyKind::Search) {
    const StudyKey& k = study.keys[0];
    if (search.found) {
      char value[64];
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
