// korven: runs input data files through the engine from the command line,
// and draws, tabulates and exports their results.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CLI/CLI.hpp"
#include "cli/export.h"
#include "cli/html.h"
#include "cli/model_commands.h"
#include "cli/plotdata.h"
#include "cli/record.h"
#include "engine/driver.h"
#include "engine/entry.h"
#include "engine/run_end.h"
#include "engine/store.h"
#include "engine/summary.h"
#include "korven.h"
#include "model/check.h"
#include "model/limits.h"
#include "model/load.h"
#include "model/reference.h"
#include "results/collect.h"
#include "results/results_json.h"
#include "results/text.h"
#include "study/command.h"

namespace korven::cli {
namespace {

using results::shown;
using results::valid_utf8;

constexpr size_t kMaxPath = 255;  // the engine reads the first 255 characters of a path

const char* kDescription =
    "korven analyses flexible retaining walls.\n"
    "\n"
    "usage: korven run INPUT... [--out DIR] [--html] [--json FILE] [--csv DIR] [--jobs N]\n"
    "                  [--units kip|lb] [--verbose]\n"
    "       korven report RUNDIR\n"
    "       korven study STUDY [--out DIR] [--jobs N] [--keep]\n"
    "                    [--list-variants | --variants FIRST..LAST [--rows FILE] |\n"
    "                     --merge ROWS...]\n"
    "       korven new cantilever|anchored|braced|soldier-pile [--si] [-o FILE]\n"
    "       korven check INPUT...\n"
    "       korven convert INPUT --to toml|json|dat [-o FILE]\n"
    "       korven reference [RECORD] [--markdown]\n"
    "       korven schema\n"
    "       korven serve [INPUT] [--port N]\n"
    "       korven --help | --version\n"
    "\n"
    "An input is a file of classic records or a named input (.toml or .json); start\n"
    "one with korven new, see what korven understands with korven check.\n"
    "\n"
    "run analyses the retaining-wall problems of each input data file and writes the\n"
    "report (.out), plot data (.plt), monitoring (.mon), p-y curve (.pyc) and\n"
    "earth-pressure table (.ept) files, named after the input, into DIR (default: a\n"
    "folder beside the input named after it, without its extension; with several\n"
    "inputs, DIR/NAME for each). report writes the results page of a run already made\n"
    "into its folder. The last line run prints says whether every input completed.\n"
    "Exit status: 0 when every input completed, 1 when a problem did not end on\n"
    "ANALYSIS COMPLETED (an input error, an error stop, a stop code, the deflection\n"
    "or iteration limit, a wall that nothing holds) or results could not be written,\n"
    "2 on a usage error. --verbose passes the engine's own console lines on to\n"
    "standard error.\n"
    "\n"
    "reference describes the records and fields of the input data file and their\n"
    "places in the named input: one RECORD (a name such as WALL, or a place such as\n"
    "soil.layer), an index of all of them, or with --markdown the whole reference.\n"
    "\n"
    "study runs the base input of a study file many times, with the values it names\n"
    "swept, sampled (Monte Carlo) or searched (bisection), on worker threads, and\n"
    "writes study.csv and study.html into DIR (default: a folder beside the study\n"
    "file named after it). --variants runs a slice of the variants and writes its\n"
    "rows; --merge makes the table and page of the whole from the slices' rows.\n"
    "\n"
    "serve starts the workbench on 127.0.0.1 and prints the address to open, with a\n"
    "random token in it: a page that edits INPUT (or a new input in the current\n"
    "folder), runs it after every change and draws its results. It reads and writes\n"
    "only INPUT and new files in its folder. Ctrl-C stops it.\n";

struct Options {
  std::vector<std::string> inputs;  // input data files
  std::string out;                  // output folder ("" : beside each input)
  bool html = false;                // write the results page
  std::string json;                 // JSON export file ("" : none)
  std::string csv;                  // CSV export folder ("" : none)
  int jobs = 1;                     // inputs run at once, on worker threads
  bool verbose = false;             // pass the engine's console lines on to standard error
  std::string units = "kip";        // English force unit of the results: kip or lb
  bool batch = false;               // more than one input: each summary names its input
};

// Writes all of size bytes to fd; gives up on an error other than an interruption.
void write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t k = write(fd, data, size);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return;
    data += k;
    size -= static_cast<size_t>(k);
  }
}

// Where a run's lines go: standard output and, for messages and progress,
// standard error (progress only when it is a terminal); or, for a run on a
// worker thread of a batch, two texts kept for the batch to print in input
// order, with no progress.
class Progress {
 public:
  Progress() : on_(isatty(STDERR_FILENO) == 1), out_(&std::cout) {}
  // Keeps what the run prints: its standard output in `out`, its standard
  // error in `err`.
  Progress(std::ostringstream& out, std::string& err) : on_(false), out_(&out), err_(&err) {}
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // The run's standard output.
  std::ostream& out() { return *out_; }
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
  // Writes one or more whole lines to standard error in one write, after
  // what standard output holds so far.
  void message(const std::string& lines) {
    if (err_ != nullptr) {
      *err_ += lines;
      return;
    }
    clear();
    std::cout.flush();
    write_all(STDERR_FILENO, lines.data(), lines.size());
  }

 private:
  bool on_;                     // progress is shown: standard error is a terminal
  bool shown_ = false;          // a progress line is on the terminal
  std::ostream* out_;           // standard output, or the kept text of a worker's run
  std::string* err_ = nullptr;  // the kept standard error of a worker's run; null: the real one
};

// One input of the command line and where its files go.
struct Job {
  fs::path input;  // absolute path of the input file (classic records, TOML or JSON)
  fs::path dir;    // output folder
  RunPaths paths;  // files of the run; for a named input, paths.input is its classic translation
  bool named = false;  // the input is TOML or JSON
};

// A value with its unit in the summary's layout.
std::string valued(double v, const char* unit) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4g %s", v, unit);
  return buf;
}

// A share as a whole percentage.
std::string percent(double share) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f %%", share * 100.0);
  return buf;
}

// What the design check of a problem tells an engineer, in the run's units.
void print_design(std::ostream& out, const results::DesignCheck& d, const results::OutputUnits& u) {
  using results::Quantity;
  using results::to_output;
  using results::unit_label;
  const auto val = [&](Quantity q, double v) {
    return valued(to_output(u, q, v), unit_label(u, q));
  };
  const auto at = [&](double depth) { return " at " + val(Quantity::Depth, depth); };
  for (const results::SectionCheck& s : d.sections) {
    std::string line = "  section " + std::to_string(s.wall_section) + " (" + shown(s.name) + "): ";
    if (s.has_stress()) {
      line += "bending stress " + val(Quantity::Stress, s.stress) + at(s.stress_depth);
      if (s.allowable > 0.0) {
        line += ", " + percent(s.utilisation()) + " of " + val(Quantity::Stress, s.allowable) +
                " (" + s.allowable_from + ")";
      } else {
        line += ", no allowable stress given";
      }
    } else {
      line += "largest moment " + val(Quantity::Moment, s.moment) + at(s.moment_depth) +
              ", no dimension for its bending stress";
    }
    if (s.moment_capacity > 0.0) {
      line += "; " + percent(std::fabs(s.moment) / s.moment_capacity) + " of its largest moment " +
              val(Quantity::Moment, s.moment_capacity);
    }
    out << line << "\n";
  }
  if (!d.soil.empty()) {
    double top = 0.0, bottom = 0.0;
    bool any = false;
    for (const results::SoilUse& s : d.soil) {
      if (!s.below || s.ratio() < results::kSoilAtLimit) continue;
      if (!any) top = s.depth;
      bottom = s.depth;
      any = true;
    }
    std::string line = "  passive resistance used " + percent(d.passive_used);
    if (any) {
      line += ", at its limit (above 95 %) from " + val(Quantity::Depth, top) + " to " +
              val(Quantity::Depth, bottom);
    }
    out << line << "\n";
  }
  out << "  toe deflection " << val(Quantity::Deflection, d.toe_deflection) << ", rotation "
      << valued(d.toe_rotation, "rad") << "\n";
  if (d.passive_flagged()) {
    out << "  warning: the wall relies on " << percent(d.passive_used)
        << " of the passive resistance in front of it; check the embedment\n";
  }
  for (const results::SupportCheck& k : d.supports) {
    const char* kind = k.strut ? "strut" : "tie back";
    std::string line = "  " + std::string(kind) + " " + std::to_string(k.number) + " at " +
                       val(Quantity::Level, k.depth) + ", " + valued(k.angle, "deg") + ": " +
                       val(Quantity::Force, std::fabs(k.force)) + " per " + kind + " (horizontal " +
                       val(Quantity::Force, std::fabs(k.horizontal())) + ", vertical " +
                       val(Quantity::Force, std::fabs(k.vertical())) + "), " +
                       val(Quantity::LineLoad, std::fabs(k.per_length())) + " of wall";
    if (k.capacity > 0.0) {
      line +=
          ", " + percent(k.utilisation()) + " of its capacity " + val(Quantity::Force, k.capacity);
    }
    out << line << "\n";
  }
}

// The summary of a run on standard output; unwritten says why its results
// could not all be written ("" when they were).
void print_summary(std::ostream& out, const RunRecord& r, const RunPaths& p,
                   const std::vector<Shortfall>& missed, const std::string& unwritten) {
  using results::Quantity;
  for (size_t i = 0; i < r.problems.size(); ++i) {
    const ProblemSummary& s = r.problems[i];
    out << "problem " << s.number << ": " << shown(s.line) << "\n";
    if (!s.solved) continue;
    out << "  " << shown(s.ending) << "\n";
    if (!s.results) {
      out << "  no results written for this problem\n";
      continue;
    }
    const results::OutputUnits u = results::output_units(s.iunit, r.force);
    const results::DesignCheck* d = i < r.designs.size() ? &r.designs[i] : nullptr;
    const std::string width = results::problem_width(d, r.force);
    if (!width.empty()) out << "  moments and shears " << width << "\n";
    const auto line = [&](const char* what, Quantity q, const Extreme& e) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "  %-18s %12.4g %-6s at %8.2f %s\n", what,
                    results::to_output(u, q, e.value), results::unit_label(u, q),
                    results::to_output(u, Quantity::Depth, e.depth),
                    results::unit_label(u, Quantity::Depth));
      out << buf;
    };
    line("largest deflection", Quantity::Deflection, s.deflection);
    line("largest moment", Quantity::Moment, s.moment);
    line("largest shear", Quantity::Force, s.shear);
    if (d != nullptr && d->present) print_design(out, *d, u);
  }
  if (missed.empty() && unwritten.empty()) out << "run " << run_ending_text(r) << "\n";
  for (const Shortfall& m : missed) out << shown(shortfall_text(m)) << "\n";
  if (!unwritten.empty()) out << "results not written: " << shown(unwritten) << "\n";
  out << "report:     " << shown(p.report.string()) << "\n"
      << "plot data:  " << shown(p.plot.string()) << "\n"
      << "monitoring: " << shown(p.monitor.string()) << "\n";
}

std::string trim_left(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// The engine's console lines of one input, each marked with the input, for
// --verbose; blank lines only space them out on a terminal and are left out.
std::string marked_lines(const std::string& input, const std::string& text) {
  std::string out;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = shown(text.substr(from, end - from));
    if (line.find_first_not_of(' ') != std::string::npos) {
      out += "korven: " + input + ":" + (line.front() == ' ' ? "" : " ") + line + "\n";
    }
    from = end + 1;
  }
  return out;
}

// Holds an output folder for one run: a second run into the same folder,
// from this program or another, is refused while the first writes there, so
// that the folder never holds parts of two runs. The system lets go of the
// folder when the run ends, however it ends.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& dir)
      : fd_(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  // False when another run holds the folder. A folder that cannot be held
  // at all (a file system without locks) is written as before.
  bool take() {
    if (fd_ < 0) return true;
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EINTR) return errno != EWOULDBLOCK;
    }
    return true;
  }

 private:
  int fd_;  // the folder, open for its lock; -1 when it could not be opened
};

// Why a folder that another run holds is refused, and what to do; out:
// another folder can be given with --out.
std::string folder_in_use(const fs::path& dir, bool out) {
  return "the output folder " + dir.string() +
         " is in use by another run; wait for that run to end" +
         (out ? ", or give this one another folder with --out" : "");
}

// How a problem or run ended, with which count passed its limit when the
// run ran out of the engine's storage.
std::string with_limit(const std::string& words, const std::string& over) {
  if (over.empty() || words.find(trim_left(kTooMuchData)) == std::string::npos) return words;
  return words + " (" + over + ")";
}

// Runs one input in this process on a store of its own, as if the library
// had just been loaded; writes its summary, record and requested files, and
// sets doc (when given) to the JSON document of its results once the engine
// has run. Returns true when every problem completed and every file was
// written. Each message on standard error names the input.
bool run_one(const Job& job, const Options& opt, Progress& progress, const std::string& tag,
             nlohmann::json* doc) {
  const std::string name = shown(job.input.string());
  const auto fail = [&](const std::string& text) {
    progress.message("korven: " + name + ": " + shown(text) + "\n");
    return false;
  };
  if (opt.batch) progress.out() << "input " << name << "\n";
  std::error_code ec;
  if (!fs::is_regular_file(job.input, ec)) return fail("cannot read the input data file");
  // The engine reads each path as one line of NAMES.dat: a path it cannot
  // take is refused before anything is made for it.
  const RunPaths& p = job.paths;
  for (const fs::path& f : {p.input, p.report, p.plot, p.monitor, p.pycurves, p.eptable}) {
    const std::string s = f.string();
    if (s.size() > kMaxPath || s.find('\n') != std::string::npos) {
      return fail("path longer than " + std::to_string(kMaxPath) +
                  " characters or not one line: " + s);
    }
  }
  fs::create_directories(job.dir, ec);
  if (!fs::is_directory(job.dir, ec)) {
    return fail("cannot create the output folder " + job.dir.string());
  }
  FolderLock lock(job.dir);
  if (!lock.take()) return fail(folder_in_use(job.dir, true));
  std::vector<fs::path> outputs = {p.report,  p.plot,     p.monitor, p.pycurves,
                                   p.eptable, p.record(), p.page(),  job.dir / "NAMES.dat"};
  if (job.named) outputs.push_back(p.input);
  for (const fs::path& f : outputs) {
    if (fs::equivalent(f, job.input, ec)) {
      return fail(
          "the input data file is also an output file of its run; rename it or choose "
          "another --out folder");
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
  // The input as korven check reads it: a named input is translated into the
  // classic records the engine reads, and the values that look typed in the
  // wrong unit are told before the run. A classic input the converter cannot
  // read is left to the engine, which says why.
  std::vector<std::string> warnings;
  std::string over;  // which count of the input passes the engine's limit ("" none)
  std::vector<results::DesignValues> design;  // of each problem, from a named input
  try {
    const model::Deck deck = model::load_input(job.input.string());
    over = model::over_limit(deck);
    design = results::design_values(deck);
    if (job.named) write_whole(p.input, model::render(deck, model::InputForm::Classic));
    for (const model::CheckWarning& w : model::check_deck(deck).warnings) {
      warnings.push_back(w.where + ": " + w.message);
      progress.message("korven: warning: " + shown(warnings.back()) + "\n");
    }
  } catch (const model::LoadError& e) {
    if (job.named) {
      progress.message("korven: " + shown(e.what()) + "\n");
      return false;
    }
  } catch (const std::runtime_error& e) {
    return fail(e.what());
  }
  try {
    std::string names = KORVEN_VERSION_TEXT "\nkorven command line\n" + p.input.string() + "\n0\n";
    for (const fs::path& f : {p.input, p.report, p.plot, p.monitor, p.pycurves, p.eptable}) {
      names += f.string() + "\n";
    }
    write_whole(job.dir / "NAMES.dat", names);
  } catch (const std::runtime_error& e) {
    return fail(e.what());
  }

  RunRecord record;
  record.input = p.input.string();
  if (job.named) record.named = job.input.string();
  record.warnings = warnings;
  auto store = std::make_unique<Store>();
  results::ResultsCollector collector(std::move(design));
  store->run.observer = [&](ProblemEvent event, const Store& st) {
    collector.observe(event, st);
    if (event == ProblemEvent::Started) {
      progress.show(tag + shown(p.stem) + ": problem " + std::to_string(st.run.nprob));
    }
  };
  // The engine's ending is told below, once, with the input's name; its
  // notes only with --verbose.
  store->run.console = nullptr;
  if (opt.verbose) {
    store->run.console = [&](ConsoleText kind, const std::string& text) {
      if (kind == ConsoleText::Note) progress.message(marked_lines(name, text));
    };
  }
  // The engine is given the paths NAMES.dat lists rather than reading it
  // from the current folder, which threads of one process share.
  RunState& run = store->run;
  run.version = std::string(KORVEN_VERSION_TEXT).substr(0, 12);
  run.input_path = p.input.string();
  run.report_path = p.report.string();
  run.plot_path = p.plot.string();
  run.monitor_path = p.monitor.string();
  run.py_path = p.pycurves.string();
  run.ep_path = p.eptable.string();
  try {
    run_files(*store);
  } catch (...) {
    run.status = KORVEN_INPUT_ERROR;
    run.status_message = "internal error";
  }
  char message[512];
  record.status = ikorven_status(*store, message, sizeof message);
  record.message = trim_left(message);
  store.reset();
  progress.clear();
  results::ResultsModel model = collector.take();
  model.input = record.input;
  model.status = record.status;
  model.message = record.message;
  record.problems = model.summaries;
  record.designs = model.designs;
  record.force = results::force_unit_named(opt.units);

  // The results are written before the summary, which says whether they were.
  std::string unwritten;  // why a file of the results could not be written ("" : all were)
  bool page = false;      // the results page was written
  try {
    write_whole(p.record(), json_text(record_json(record)));
    if (doc != nullptr) *doc = results::results_json(model, record.force);
    if (opt.html) {
      write_page(p, model.blocks, record);
      page = true;
    }
    if (!opt.csv.empty()) write_csv(fs::absolute(opt.csv), p.stem, model.blocks, &record);
  } catch (const std::exception& e) {
    unwritten = e.what();
  }
  std::vector<Shortfall> missed = shortfalls(record);
  for (Shortfall& m : missed) m.words = with_limit(m.words, over);
  print_summary(progress.out(), record, p, missed, unwritten);
  if (page) progress.out() << "page:       " << shown(p.page().string()) << "\n";
  for (const Shortfall& m : missed) fail(shortfall_text(m));
  if (!unwritten.empty()) fail(unwritten);
  progress.out().flush();
  return missed.empty() && unwritten.empty();
}

// Runs the jobs on up to n worker threads, each taking the next input when
// it is done with one, each input on a store of its own. What each run
// prints is kept and printed in input order, its standard output and then
// its standard error, as one process would print them, the progress line
// aside. With docs, each run sets its entry to its results document; a run
// that made none leaves it null.
std::vector<bool> run_parallel(const std::vector<Job>& jobs, const Options& opt, int n,
                               Progress& progress, std::vector<nlohmann::json>* docs) {
  struct Kept {
    std::string out;        // its standard output
    std::string err;        // its standard error
    bool ok = false;        // it completed and its files were written
    bool finished = false;  // the run is over and the fields above are set
  };
  std::vector<Kept> kept(jobs.size());
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::condition_variable changed;
  size_t done = 0;
  const auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      std::ostringstream out;
      std::string err;
      Progress quiet(out, err);  // the main thread shows the progress of the batch
      bool good = false;
      try {
        good = run_one(jobs[i], opt, quiet, "", docs != nullptr ? &(*docs)[i] : nullptr);
      } catch (const std::exception& e) {
        err += "korven: " + shown(jobs[i].input.string()) + ": " + shown(e.what()) + "\n";
      } catch (...) {
        err += "korven: " + shown(jobs[i].input.string()) + ": internal error\n";
      }
      std::lock_guard<std::mutex> lock(mutex);
      kept[i].out = out.str();
      kept[i].err = std::move(err);
      kept[i].ok = good;
      kept[i].finished = true;
      ++done;
      changed.notify_all();
    }
  };
  const size_t workers = std::min(jobs.size(), static_cast<size_t>(n));
  std::vector<std::thread> pool;
  for (size_t w = 0; w < workers; ++w) pool.emplace_back(work);
  size_t printed = 0, shown_done = 0;
  std::unique_lock<std::mutex> lock(mutex);
  while (printed < jobs.size()) {
    changed.wait(lock, [&] { return done > shown_done; });
    shown_done = done;
    std::vector<const Kept*> ready;
    for (; printed < jobs.size() && kept[printed].finished; ++printed)
      ready.push_back(&kept[printed]);
    lock.unlock();
    progress.show(std::to_string(shown_done) + " of " + std::to_string(jobs.size()) +
                  " inputs done");
    for (const Kept* k : ready) {
      progress.clear();
      std::cout << k->out;
      std::cout.flush();
      write_all(STDERR_FILENO, k->err.data(), k->err.size());
    }
    std::cout.flush();
    lock.lock();
  }
  lock.unlock();
  for (std::thread& t : pool) t.join();
  progress.clear();
  std::vector<bool> ok;
  for (const Kept& k : kept) ok.push_back(k.ok);
  return ok;
}

// The last line of a run command: whether every input completed, and
// whether the JSON file was written.
std::string closing_line(size_t failed, size_t inputs, bool json_written) {
  const std::string m = std::to_string(inputs);
  if (!json_written) {
    if (failed == 0) {
      return inputs == 1 ? "the input ran, but no JSON file was written"
                         : "all " + m + " inputs ran, but no JSON file was written";
    }
    return closing_line(failed, inputs, true) + "; no JSON file written";
  }
  if (inputs == 1) return failed == 0 ? "the input completed" : "the input did not complete";
  if (failed == 0) return "all " + m + " inputs completed";
  if (failed == inputs) return "none of the " + m + " inputs completed";
  return std::to_string(failed) + " of " + m + " inputs did not complete";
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
      std::cerr << "korven: inputs " << shown(folders[job.dir.string()]) << " and " << shown(in)
                << " would write into the same folder " << shown(job.dir.string()) << "\n";
      return 2;
    }
    job.paths = run_paths(job.input, job.dir);
    // A named input runs as its classic translation, kept beside the results.
    job.named = model::form_of(in) != model::InputForm::Classic;
    if (job.named) job.paths.input = job.dir / (job.input.filename().string() + ".dat");
    jobs.push_back(std::move(job));
  }

  Progress progress;
  std::vector<bool> ok;
  // The results document of each job for --json; null for a job that made none.
  std::vector<nlohmann::json> docs(jobs.size());
  std::vector<nlohmann::json>* want = opt.json.empty() ? nullptr : &docs;
  if (opt.jobs > 1 && jobs.size() > 1) {
    ok = run_parallel(jobs, opt, opt.jobs, progress, want);
  } else {
    for (size_t i = 0; i < jobs.size(); ++i) {
      const std::string tag =
          jobs.size() > 1 ? "[" + std::to_string(i + 1) + "/" + std::to_string(jobs.size()) + "] "
                          : "";
      ok.push_back(run_one(jobs[i], opt, progress, tag, want != nullptr ? &docs[i] : nullptr));
    }
  }

  bool all = true;
  for (bool b : ok) all = all && b;
  bool json_written = true;
  if (!opt.json.empty()) {
    nlohmann::json runs = nlohmann::json::array();
    try {
      for (nlohmann::json& doc : docs) {
        if (!doc.is_null()) runs.push_back(std::move(doc));
      }
    } catch (const std::exception& e) {
      progress.message("korven: cannot gather the results for " + shown(opt.json) + ": " +
                       shown(e.what()) + "\n");
      json_written = false;
    }
    if (json_written) {
      try {
        write_whole(fs::absolute(opt.json), json_text(nlohmann::json{{"runs", runs}}));
      } catch (const std::exception& e) {
        progress.message("korven: " + shown(e.what()) + "\n");
        json_written = false;
      }
    }
    all = all && json_written;
  }
  size_t failed = 0;
  for (bool b : ok) failed += b ? 0 : 1;
  std::cout << closing_line(failed, jobs.size(), json_written) << "\n";
  return all ? 0 : 1;
}

int report_command(const std::string& dir) {
  try {
    const RunPaths p = read_run_paths(fs::absolute(dir));
    FolderLock lock(p.dir);
    if (!lock.take()) throw std::runtime_error(folder_in_use(p.dir, false));
    write_page(p);
    std::cout << "page:       " << shown(p.page().string()) << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "korven: " << shown(e.what()) << "\n";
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

// When the command line holds a word that begins with '-' and names a file
// rather than an option, the parser took it for an unknown option: a line
// that says how to pass such a name. "" otherwise.
std::string dash_hint(const CLI::App& app, int argc, char** argv) {
  const CLI::App* command = &app;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") break;
    if (word.size() < 2 || word[0] != '-') {
      if (command != &app) continue;
      const auto named = [&](const CLI::App* sub) { return sub->get_name() == word; };
      for (const CLI::App* sub : app.get_subcommands(named)) command = sub;
      continue;
    }
    const std::string option = word.substr(0, word.find('='));
    if (command->get_option_no_throw(option) != nullptr ||
        app.get_option_no_throw(option) != nullptr) {
      continue;
    }
    std::error_code ec;
    const bool file = fs::exists(word, ec);
    const bool looks_like_file = word[1] != '-' && word.find('.') != std::string::npos;
    if (file || looks_like_file) {
      return "korven: " + shown(word) + " is read as an option; pass a file of that name as ./" +
             shown(word) + " or after --\n";
    }
  }
  return "";
}

// Starts the workbench server, korven-serve: beside this program in a build
// tree, in its libexec folder once installed. Returns only when it cannot.
int serve_command(const char* argv0, const std::string& input, int port) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0);
  const fs::path dir = self.parent_path();
  for (const fs::path& server :
       {dir / "korven-serve", (dir / KORVEN_SERVE_FROM_BIN / "korven-serve").lexically_normal()}) {
    if (access(server.c_str(), X_OK) != 0) continue;
    std::vector<std::string> args{server.string(), "--port", std::to_string(port)};
    if (!input.empty()) args.insert(args.end(), {"--", input});
    std::vector<char*> words;
    for (std::string& a : args) words.push_back(a.data());
    words.push_back(nullptr);
    std::cout.flush();
    execv(server.c_str(), words.data());
    std::cerr << "korven: cannot start " << shown(server.string()) << ": " << std::strerror(errno)
              << "\n";
    return 1;
  }
  std::cerr << "korven: the workbench server korven-serve is not installed beside korven\n";
  return 1;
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
  run->add_option("--jobs", opt.jobs, "inputs to run at once, each on a thread of its own")
      ->check(CLI::Range(1, 1024));
  run->add_option("--units", opt.units,
                  "force unit of English results: kip (kip, kip-ft, ksf) or lb (lb, lb-ft, psf); "
                  "SI results are in kN, kN-m and kPa")
      ->check(CLI::IsMember({"kip", "lb"}));
  run->add_flag("--verbose", opt.verbose,
                "pass the engine's progress lines and warnings on to standard error");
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
  std::string convert_in, convert_to, convert_out;
  CLI::App* convert =
      app.add_subcommand("convert", "write an input as TOML, JSON or classic records");
  convert->add_option("INPUT", convert_in, "input file (classic records, .toml or .json)")
      ->required();
  convert->add_option("--to", convert_to, "toml, json or dat")
      ->required()
      ->check(CLI::IsMember({"toml", "json", "dat"}));
  convert->add_option("-o,--output", convert_out, "file to write (default: standard output)");
  std::vector<std::string> check_inputs;
  CLI::App* check = app.add_subcommand(
      "check", "say what an input holds and warn of values that look wrong, without solving");
  check->add_option("INPUT", check_inputs, "input files (classic records, .toml or .json)")
      ->required();
  CLI::App* schema = app.add_subcommand("schema", "print the JSON Schema of the named input");
  std::string new_kind, new_out;
  bool new_si = false, new_force = false;
  CLI::App* make = app.add_subcommand("new", "write a commented TOML input to start from");
  make->add_option("KIND", new_kind, "cantilever, anchored, braced or soldier-pile")->required();
  make->add_flag("--si", new_si, "in SI units (default: English units)");
  make->add_option("-o,--output", new_out, "file to write (default: standard output)");
  make->add_flag("--force", new_force, "overwrite the file if it exists");
  korven::study::StudyOptions study_options;
  CLI::App* study = korven::study::add_study_command(app, study_options);
  std::string serve_input;
  int serve_port = 0;
  CLI::App* serve = app.add_subcommand(
      "serve", "edit an input in the browser and see its results after every change");
  serve->add_option("INPUT", serve_input, "input file to edit (.toml, .json or classic records)");
  serve->add_option("--port", serve_port, "port on 127.0.0.1 (default: a free one)")
      ->check(CLI::Range(0, 65535));
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "korven: " << shown(e.what()) << "\n"
              << dash_hint(app, argc, argv) << "Run 'korven --help' for the usage.\n";
    return 2;
  }
  if (run->parsed()) return run_command(opt);
  if (reference->parsed()) return reference_command(reference_record, markdown);
  if (convert->parsed()) return convert_command(convert_in, convert_to, convert_out);
  if (check->parsed()) return check_command(check_inputs);
  if (schema->parsed()) return schema_command();
  if (make->parsed()) return new_command(new_kind, new_si, new_out, new_force);
  if (study->parsed()) return korven::study::study_command(study_options);
  if (serve->parsed()) return serve_command(argv[0], serve_input, serve_port);
  return report_command(rundir);
}
