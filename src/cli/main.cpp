// korven: runs input data files through the engine from the command line,
// and draws, tabulates and exports their results.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CLI/CLI.hpp"
#include "cli/export.h"
#include "cli/html.h"
#include "cli/plotdata.h"
#include "cli/record.h"
#include "engine/entry.h"
#include "engine/store.h"
#include "engine/summary.h"
#include "korven.h"
#include "model/reference.h"

namespace korven::cli {
namespace {

constexpr size_t kMaxPath = 255;  // the engine reads the first 255 characters of a path

const char* kDescription =
    "korven analyses flexible retaining walls.\n"
    "\n"
    "usage: korven run INPUT... [--out DIR] [--html] [--json FILE] [--csv DIR] [--jobs N]\n"
    "       korven report RUNDIR\n"
    "       korven reference [RECORD] [--markdown]\n"
    "       korven --help | --version\n"
    "\n"
    "run analyses the retaining-wall problems of each input data file and writes the\n"
    "report (.out), plot data (.plt), monitoring (.mon), p-y curve (.pyc) and\n"
    "earth-pressure table (.ept) files, named after the input, into DIR (default: a\n"
    "folder beside the input named after it, without its extension; with several\n"
    "inputs, DIR/NAME for each). report writes the results page of a run already made\n"
    "into its folder. Exit status: 0 when every run completed, 1 when one ended on an\n"
    "error stop, a stop code, an input error or a wall that nothing holds, or its\n"
    "results could not be written, 2 on a usage error.\n"
    "\n"
    "reference describes the records and fields of the input data file and their\n"
    "places in the named input: one RECORD (a name such as WALL, or a place such as\n"
    "soil.layer), an index of all of them, or with --markdown the whole reference.\n";

struct Options {
  std::vector<std::string> inputs;  // input data files
  std::string out;                  // output folder ("" : beside each input)
  bool html = false;                // write the results page
  std::string json;                 // JSON export file ("" : none)
  std::string csv;                  // CSV export folder ("" : none)
  int jobs = 1;                     // processes at once
  bool batch = false;               // more than one input: each summary names its input
};

// Progress on standard error, only when it is a terminal.
class Progress {
 public:
  Progress() : on_(isatty(STDERR_FILENO) == 1) {}
  void show(const std::string& text) {
    if (!on_) return;
    std::fprintf(stderr, "\r\033[Kkorven: %s", text.c_str());
    std::fflush(stderr);
    shown_ = true;
  }
  void clear() {
    if (!on_ || !shown_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    shown_ = false;
  }

 private:
  bool on_;
  bool shown_ = false;
};

// One input of the command line and where its files go.
struct Job {
  fs::path input;  // absolute path of the input data file
  fs::path dir;    // output folder
  RunPaths paths;  // files of the run
};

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

// The closing message of a run in words: a stop code says which stop it was.
std::string ending_words(int status, const std::string& message) {
  if (status == KORVEN_STOP_CODE) return stop_words(message);
  return message;
}

void print_summary(const RunRecord& r, const RunPaths& p) {
  for (const ProblemSummary& s : r.problems) {
    std::cout << "problem " << s.number << ": " << s.line << "\n";
    if (!s.solved) continue;
    std::cout << "  " << s.ending << "\n";
    if (!s.results) {
      std::cout << "  no results written for this problem\n";
      continue;
    }
    const bool si = s.iunit == 2;
    const double to_depth = si ? 1.0 : 1.0 / 12.0;  // station depths are in the length unit
    const char* depth_unit = si ? "m" : "ft";
    char line[160];
    std::snprintf(line, sizeof line, "  largest deflection %12.4g %-5s at %8.2f %s\n",
                  s.deflection.value, si ? "m" : "in", s.deflection.depth * to_depth, depth_unit);
    std::cout << line;
    std::snprintf(line, sizeof line, "  largest moment     %12.4g %-5s at %8.2f %s\n",
                  s.moment.value, si ? "kN-m" : "in-lb", s.moment.depth * to_depth, depth_unit);
    std::cout << line;
    for (const SupportSummary& k : s.supports) {
      std::snprintf(line, sizeof line,
                    k.strut ? "  strut %-3d    force %12.4g %s per strut\n"
                            : "  tie back %-3d force %12.4g %s per tie back\n",
                    k.number, k.force, si ? "kN" : "lb");
      std::cout << line;
    }
  }
  std::cout << "run " << status_text(r.status);
  const std::string words = ending_words(r.status, r.message);
  if (!words.empty()) std::cout << ": " << words;
  std::cout << "\n";
  std::cout << "report:     " << p.report.string() << "\n"
            << "plot data:  " << p.plot.string() << "\n"
            << "monitoring: " << p.monitor.string() << "\n";
}

std::string trim_left(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// Runs one input in this process on a store of its own, as if the library
// had just been loaded; writes its summary, record and requested files.
// Returns true when the run completed and every file was written.
bool run_one(const Job& job, const Options& opt, Progress& progress, const std::string& tag) {
  if (opt.batch) std::cout << "input " << job.input.string() << "\n";
  std::error_code ec;
  if (!fs::is_regular_file(job.input, ec)) {
    std::cerr << "korven: cannot read the input data file " << job.input.string() << "\n";
    return false;
  }
  fs::create_directories(job.dir, ec);
  if (!fs::is_directory(job.dir, ec)) {
    std::cerr << "korven: cannot create the output folder " << job.dir.string() << "\n";
    return false;
  }
  const RunPaths& p = job.paths;
  for (const fs::path& f : {p.input, p.report, p.plot, p.monitor, p.pycurves, p.eptable}) {
    const std::string s = f.string();
    if (s.size() > kMaxPath || s.find('\n') != std::string::npos) {
      std::cerr << "korven: path longer than " << kMaxPath << " characters or not one line: " << s
                << "\n";
      return false;
    }
  }
  const std::vector<fs::path> outputs = {p.report,  p.plot,     p.monitor, p.pycurves,
                                         p.eptable, p.record(), p.page(),  job.dir / "NAMES.dat"};
  for (const fs::path& f : outputs) {
    if (fs::equivalent(f, p.input, ec)) {
      std::cerr << "korven: the input data file " << p.input.string()
                << " is also an output file of its run; rename it or choose another --out folder\n";
      return false;
    }
  }
  // An earlier run's files are removed rather than truncated by the engine:
  // truncating a file whose pages the system is still writing out waits for
  // that writing, which costs a rerun more than the analysis itself, and a
  // file this run does not write is not left over from the last one. Only
  // plain files go; a link is written through as before.
  for (const fs::path& f : {p.report, p.plot, p.monitor, p.pycurves, p.eptable, p.record()}) {
    if (fs::symlink_status(f, ec).type() == fs::file_type::regular) fs::remove(f, ec);
  }
  {
    std::ofstream names(job.dir / "NAMES.dat");
    names << KORVEN_VERSION_TEXT << "\nkorven command line\n" << p.input.string() << "\n0\n";
    for (const fs::path& f : {p.input, p.report, p.plot, p.monitor, p.pycurves, p.eptable}) {
      names << f.string() << "\n";
    }
    if (!names) {
      std::cerr << "korven: cannot write " << (job.dir / "NAMES.dat").string() << "\n";
      return false;
    }
  }

  RunRecord record;
  record.input = p.input.string();
  auto store = std::make_unique<Store>();
  store->run.observer = [&](ProblemEvent event, const Store& st) {
    ProblemSummary s = summarize_problem(st, event);
    if (event == ProblemEvent::Started) {
      progress.show(tag + p.stem + ": problem " + std::to_string(s.number));
      record.problems.push_back(std::move(s));
    } else if (!record.problems.empty()) {
      record.problems.back() = std::move(s);
    }
  };
  const fs::path cwd = fs::current_path(ec);
  fs::current_path(job.dir, ec);
  if (ec) {
    std::cerr << "korven: cannot enter the output folder " << job.dir.string() << "\n";
    return false;
  }
  const int32_t rc = ikorven(*store, KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND);
  fs::current_path(cwd, ec);
  if (ec) std::cerr << "korven: cannot return to " << cwd.string() << "\n";
  if (rc != 0) {
    std::cerr << "korven: the engine refused the handshake\n";
    return false;
  }
  char message[512];
  record.status = ikorven_status(*store, message, sizeof message);
  record.message = trim_left(message);
  store.reset();
  progress.clear();

  print_summary(record, p);
  bool ok = record.status == KORVEN_COMPLETED;
  if (!ok) {
    const std::string words = ending_words(record.status, record.message);
    std::cerr << "korven: " << status_text(record.status) << (words.empty() ? "" : ": ") << words
              << "\n";
  }
  try {
    write_whole(p.record(), record_json(record).dump(1) + "\n");
    if (opt.html) {
      write_page(p);
      std::cout << "page:       " << p.page().string() << "\n";
    }
    if (!opt.csv.empty()) {
      const PlotData data = read_plot_data(p.plot.string());
      write_csv(fs::absolute(opt.csv), p.stem, data, &record);
    }
  } catch (const std::exception& e) {
    std::cerr << "korven: " << e.what() << "\n";
    ok = false;
  }
  std::cout.flush();
  return ok;
}

// Runs the jobs in up to n child processes at once; each child's standard
// output is kept in a file of its own and printed in input order.
std::vector<bool> run_parallel(const std::vector<Job>& jobs, const Options& opt, int n,
                               Progress& progress) {
  std::vector<bool> ok(jobs.size(), false);
  std::vector<int> out(jobs.size(), -1);
  std::map<pid_t, size_t> running;
  size_t next = 0, printed = 0, done = 0;
  auto flush_ready = [&](const std::vector<bool>& finished) {
    while (printed < jobs.size() && finished[printed]) {
      progress.clear();
      lseek(out[printed], 0, SEEK_SET);
      char buf[4096];
      ssize_t k;
      while ((k = read(out[printed], buf, sizeof buf)) > 0) std::cout.write(buf, k);
      close(out[printed]);
      ++printed;
    }
    std::cout.flush();
  };
  std::vector<bool> finished(jobs.size(), false);
  while (done < jobs.size()) {
    while (next < jobs.size() && static_cast<int>(running.size()) < n) {
      char name[] = "/tmp/korven-job-XXXXXX";
      out[next] = mkstemp(name);
      if (out[next] >= 0) unlink(name);
      std::cout.flush();
      std::fflush(nullptr);
      const pid_t pid = out[next] >= 0 ? fork() : -1;
      if (pid == 0) {
        dup2(out[next], STDOUT_FILENO);
        Progress quiet;  // the parent shows the progress of the batch
        const bool good = run_one(jobs[next], opt, quiet, "");
        std::cout.flush();
        std::fflush(nullptr);
        _exit(good ? 0 : 1);
      }
      if (pid < 0) {
        std::cerr << "korven: cannot start a process for " << jobs[next].input.string() << "\n";
        finished[next] = true;
        ++done;
      } else {
        running[pid] = next;
      }
      ++next;
    }
    if (running.empty()) continue;
    int status = 0;
    const pid_t pid = wait(&status);
    if (pid < 0) break;
    const auto it = running.find(pid);
    if (it == running.end()) continue;
    ok[it->second] = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    finished[it->second] = true;
    running.erase(it);
    ++done;
    progress.show(std::to_string(done) + " of " + std::to_string(jobs.size()) + " inputs done");
    flush_ready(finished);
  }
  flush_ready(finished);
  progress.clear();
  return ok;
}

int run_command(Options opt) {
  opt.batch = opt.inputs.size() > 1;
  std::vector<Job> jobs;
  std::map<std::string, std::string> folders;  // output folder -> input, to catch clashes
  for (const std::string& in : opt.inputs) {
    Job job;
    job.input = fs::absolute(in).lexically_normal();
    const std::string stem =
        job.input.stem().empty() ? job.input.filename().string() : job.input.stem().string();
    if (!opt.out.empty()) {
      job.dir = fs::absolute(opt.out).lexically_normal();
      if (opt.inputs.size() > 1) job.dir /= stem;
    } else {
      job.dir = job.input.parent_path() / stem;
      std::error_code ec;
      if (job.dir == job.input || (fs::exists(job.dir, ec) && !fs::is_directory(job.dir, ec))) {
        job.dir += ".out";
      }
    }
    if (!folders.emplace(job.dir.string(), in).second) {
      std::cerr << "korven: inputs " << folders[job.dir.string()] << " and " << in
                << " would write into the same folder " << job.dir.string() << "\n";
      return 2;
    }
    job.paths = run_paths(job.input, job.dir);
    jobs.push_back(std::move(job));
  }

  Progress progress;
  std::vector<bool> ok;
  if (opt.jobs > 1 && jobs.size() > 1) {
    ok = run_parallel(jobs, opt, opt.jobs, progress);
  } else {
    for (size_t i = 0; i < jobs.size(); ++i) {
      const std::string tag =
          jobs.size() > 1 ? "[" + std::to_string(i + 1) + "/" + std::to_string(jobs.size()) + "] "
                          : "";
      ok.push_back(run_one(jobs[i], opt, progress, tag));
    }
  }

  bool all = true;
  for (bool b : ok) all = all && b;
  if (!opt.json.empty()) {
    nlohmann::json runs = nlohmann::json::array();
    try {
      for (const Job& job : jobs) {
        std::error_code ec;
        if (!fs::exists(job.paths.record(), ec)) continue;
        std::ifstream rin(job.paths.record());
        const RunRecord record = record_from_json(nlohmann::json::parse(rin));
        nlohmann::json doc = export_json(read_plot_data(job.paths.plot.string()), &record);
        runs.push_back(std::move(doc));
      }
      write_whole(fs::absolute(opt.json), nlohmann::json{{"runs", runs}}.dump(1) + "\n");
    } catch (const std::exception& e) {
      std::cerr << "korven: cannot write " << opt.json << ": " << e.what() << "\n";
      all = false;
    }
  }
  if (jobs.size() > 1) {
    size_t good = 0;
    for (bool b : ok) good += b ? 1 : 0;
    std::cout << good << " of " << jobs.size() << " inputs completed\n";
  }
  return all ? 0 : 1;
}

int report_command(const std::string& dir) {
  try {
    const RunPaths p = read_run_paths(fs::absolute(dir));
    write_page(p);
    std::cout << "page:       " << p.page().string() << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "korven: " << e.what() << "\n";
    return 1;
  }
}

// Writes the input reference: one record, the index or the whole Markdown text.
int reference_command(const std::string& record, bool markdown) {
  try {
    std::cout << (markdown ? korven::model::reference_markdown()
                           : korven::model::reference_text(record));
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "korven: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace
}  // namespace korven::cli

int main(int argc, char** argv) {
  using namespace korven::cli;
  CLI::App app{kDescription, "korven"};
  app.set_version_flag("--version", std::string("korven ") + KORVEN_VERSION_TEXT);
  app.require_subcommand(1);
  Options opt;
  CLI::App* run = app.add_subcommand("run", "analyse input data files");
  run->add_option("INPUT", opt.inputs, "input data files")->required();
  run->add_option("--out", opt.out, "output folder");
  run->add_flag("--html", opt.html, "write the results page beside the report");
  run->add_option("--json", opt.json, "write the results of every problem to this JSON file");
  run->add_option("--csv", opt.csv, "write one CSV file per table and problem into this folder");
  run->add_option("--jobs", opt.jobs, "inputs to run at once, each in a process of its own")
      ->check(CLI::Range(1, 1024));
  std::string rundir;
  CLI::App* report = app.add_subcommand("report", "write the results page of a run already made");
  report->add_option("RUNDIR", rundir, "output folder of the run")->required();
  std::string reference_record;
  bool markdown = false;
  CLI::App* reference =
      app.add_subcommand("reference", "describe the records and fields of the input data file");
  CLI::Option* record_option = reference->add_option(
      "RECORD", reference_record, "record name (WALL) or place in the named input (soil.layer)");
  reference->add_flag("--markdown", markdown, "write the whole reference as Markdown")
      ->excludes(record_option);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "korven: " << e.what() << "\nRun 'korven --help' for the usage.\n";
    return 2;
  }
  if (run->parsed()) return run_command(opt);
  if (reference->parsed()) return reference_command(reference_record, markdown);
  return report_command(rundir);
}
