// Running variants: each in this process through the re-entrant entry, on
// a pool of long-lived threads that take variants from a shared counter.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/entry.h"
#include "engine/store.h"
#include "korven.h"
#include "model/deck.h"
#include "model/load.h"
#include "model/named.h"
#include "results/collect.h"
#include "results/results_model.h"
#include "study/study.h"

namespace korven::study {

namespace fs = std::filesystem;

// Built once on first call. Support forces are not listed, because their names depend on each
// row's supports.
const std::vector<std::string>& result_names() {
  static const std::vector<std::string> names = {
      "iterations",       "max_deflection", "max_deflection_depth",
      "top_deflection",   "toe_deflection", "max_moment",
      "max_moment_depth", "max_shear",      "max_shear_depth"};
  return names;
}

// The order of the tests matters. "max_deflection_depth" must match the _depth test (ft or m)
// before the deflection test (in or m). Names such as "strut_2_force" fall through to the force
// unit.
std::string result_unit(const std::string& name, bool si) {
  if (name == "iterations") return "";
  if (name.size() > 6 && name.compare(name.size() - 6, 6, "_depth") == 0) return si ? "m" : "ft";
  if (name.find("deflection") != std::string::npos) return si ? "m" : "in";
  if (name.find("moment") != std::string::npos) return si ? "kN-m" : "in-lb";
  return si ? "kN" : "lb";  // shears and support forces
}

// Returns false when the run left no results or when no name matches. Support names are built from
// each support: strut number 2 gives "strut_2_force", and tie-back 1 gives "tie_back_1_force".
bool result_value(const VariantResult& r, const std::string& name, double* value) {
  if (!r.results) return false;
  const std::pair<const char*, double> scalars[] = {
      {"iterations", r.iterations},
      {"max_deflection", r.max_deflection},
      {"max_deflection_depth", r.max_deflection_depth},
      {"top_deflection", r.top_deflection},
      {"toe_deflection", r.toe_deflection},
      {"max_moment", r.max_moment},
      {"max_moment_depth", r.max_moment_depth},
      {"max_shear", r.max_shear},
      {"max_shear_depth", r.max_shear_depth}};
  for (const auto& [n, v] : scalars) {
    if (name == n) {
      *value = v;
      return true;
    }
  }
  for (const SupportSummary& s : r.supports) {
    const std::string n = (s.strut ? "strut_" : "tie_back_") + std::to_string(s.number) + "_force";
    if (name == n) {
      *value = s.force;
      return true;
    }
  }
  return false;
}

// Every criterion must hold, so an empty list is met. A result the row lacks fails its criterion.
bool meets(const VariantResult& r, const std::vector<Criterion>& criteria) {
  for (const Criterion& c : criteria) {
    if (c.test == Criterion::Test::Completed) {
      if (!r.completed) return false;
      continue;
    }
    // Limits bound the magnitude: the sign of a deflection or force only
    // tells its direction.
    double v = 0.0;
    if (!result_value(r, c.result, &v)) return false;
    // The tests are written as negations, so a NaN value fails both Below and Above. Example:
    // Below with limit 1.0 and v = -1.5 gives |v| = 1.5, which is not below, so the row fails.
    if (c.test == Criterion::Test::Below ? !(std::fabs(v) < c.limit) : !(std::fabs(v) > c.limit)) {
      return false;
    }
  }
  return true;
}

namespace {

// Trims spaces only, not tabs or newlines.
std::string trimmed(std::string s) {
  const size_t from = s.find_first_not_of(' ');
  const size_t to = s.find_last_not_of(' ');
  return from == std::string::npos ? "" : s.substr(from, to - from + 1);
}

// The key results of a run from its results model: those of its last
// problem; the ending is the first that was not a completion.
void fill_result(VariantResult& r, const results::ResultsModel& m, int status,
                 const std::string& message) {
  // A completion needs a completed status, at least one summary, and every summary solved with
  // kAnalysisCompleted. `failed` keeps the ending of the first solved summary that did not
  // complete. Unsolved summaries clear `completed` but give no text.
  r.completed = status == KORVEN_COMPLETED && !m.summaries.empty();
  std::string failed;
  for (const ProblemSummary& s : m.summaries) {
    if (s.solved && s.ending == kAnalysisCompleted) continue;
    r.completed = false;
    if (failed.empty() && s.solved) failed = s.ending;
  }
  if (status != KORVEN_COMPLETED) {
    r.ending = trimmed(message).empty() ? results::status_text(status) : trimmed(message);
  } else {
    r.ending = r.completed ? kAnalysisCompleted : (failed.empty() ? "no results" : failed);
  }
  // On these returns, `results` stays false and the scalars keep their defaults.
  if (m.summaries.empty() || m.blocks.problems.empty()) return;
  const ProblemSummary& s = m.summaries.back();
  const results::PlotProblem& p = m.blocks.problems.back();
  if (!s.results || p.stations.empty()) return;
  // When iunit is not 2, a depth of 240 in becomes 20 ft.
  const double to_depth = s.iunit == 2 ? 1.0 : 1.0 / 12.0;  // station depths in (in / m)
  r.results = true;
  r.iterations = s.iterations;
  r.max_deflection = s.deflection.value;
  r.max_deflection_depth = s.deflection.depth * to_depth;
  r.max_moment = s.moment.value;
  r.max_moment_depth = s.moment.depth * to_depth;
  r.max_shear = s.shear.value;
  r.max_shear_depth = s.shear.depth * to_depth;
  r.top_deflection = p.stations.front().defl;
  r.toe_deflection = p.stations.back().defl;
  r.supports = s.supports;
}

// Gives a one-based name padded to six digits: index 0 becomes variant-000001. Past 999999 the
// number grows without padding.
std::string variant_name(size_t index) {
  std::string n = std::to_string(index + 1);
  if (n.size() < 6) n.insert(0, 6 - n.size(), '0');
  return "variant-" + n;
}

}  // namespace

// Builds the variant's input from the study tree and runs it. r.values becomes the values
// apply_values reports as set. An input that cannot be built returns a row with only values and an
// ending, and never reaches the engine. With `keep`, the input and the run's files go to `dir`.
VariantResult run_variant(const Study& study, const std::vector<Value>& values, const fs::path& dir,
                          const std::string& name, bool keep) {
  VariantResult r;
  r.values = values;
  std::string text;
  try {
    std::vector<Value> set;
    const nlohmann::ordered_json tree = apply_values(study.tree, study.keys, values, &set);
    r.values = std::move(set);
    text = model::render(model::from_named(tree), model::InputForm::Classic);
  } catch (const model::InputFaultError& e) {
    r.ending =
        "input error: " + (e.fault.path.empty() ? "" : e.fault.path + ": ") + e.fault.message;
    return r;
  } catch (const std::exception& e) {
    r.ending = std::string("input error: ") + e.what();
    return r;
  }
  results::ResultsCollector collector;
  // Only the events whose results the table takes: the earth-pressure and
  // p-y blocks are not gathered.
  const ProblemObserver observer = [&collector](ProblemEvent event, const Store& store) {
    if (event != ProblemEvent::Loaded && event != ProblemEvent::CurvesBuilt) {
      collector.observe(event, store);
    }
  };
  // Starts empty, so a run that writes no message lets fill_result use the status text.
  char text_message[512] = "";
  int32_t status = KORVEN_INPUT_ERROR;
  if (keep) {
    std::error_code ec;
    // A directory that cannot be made is reported through the write failure below.
    fs::create_directories(dir, ec);
    const fs::path input = dir / (name + ".dat");
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      r.ending = "cannot write " + input.string();
      return r;
    }
    out.close();
    status = korven_run(input.c_str(), dir.c_str(), 0, text_message, sizeof text_message, &observer,
                        nullptr, name);
  } else {
    // The input's text and every file of the run stay in memory (the engine
    // reads its two tables back from there); the table takes its results
    // from the store, and the messages name the variant's files by name
    // alone, the same on every machine.
    korven::RunOptions in_memory;
    in_memory.observer = &observer;
    in_memory.name = name;
    in_memory.input_text = &text;
    status = korven_run((name + ".dat").c_str(), nullptr, KORVEN_NO_FILES, text_message,
                        sizeof text_message, in_memory);
  }
  const std::string message = text_message;
  fill_result(r, collector.model(), status, message);
  return r;
}

// Runs the variants on at most `jobs` threads, but on at least one and never more threads than
// variants. Each thread takes the next index from the atomic counter, so each variant runs once.
// Results go to their own slot, so the order matches `variants` whatever thread ran each one.
// `first` only offsets the names.
std::vector<VariantResult> run_variants(const Study& study,
                                        const std::vector<std::vector<Value>>& variants,
                                        const RunOptions& options, size_t first) {
  std::vector<VariantResult> results(variants.size());
  if (variants.empty()) return results;
  const size_t workers = std::min(variants.size(), static_cast<size_t>(std::max(options.jobs, 1)));
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  size_t running = workers;
  const auto work = [&] {
    for (size_t i = next++; i < variants.size(); i = next++) {
      const std::string name = variant_name(first + i);
      try {
        results[i] =
            run_variant(study, variants[i], options.keep / name, name, !options.keep.empty());
      } catch (const std::exception& e) {
        results[i].values = variants[i];
        results[i].ending = std::string("internal error: ") + e.what();
      }
      if (options.done != nullptr) ++*options.done;
    }
    std::lock_guard<std::mutex> lock(mutex);
    // The last thread to finish wakes the waiting caller.
    if (--running == 0) finished.notify_all();
  };
  std::vector<std::thread> pool;
  for (size_t w = 0; w < workers; ++w) pool.emplace_back(work);
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      // The timed wait lets `tick` run about every 200 ms while work goes on. The lock is released
      // around `tick` so finishing threads are not held up.
      finished.wait_for(lock, std::chrono::milliseconds(200));
      if (options.tick && running > 0) {
        lock.unlock();
        options.tick();
        lock.lock();
      }
    }
  }
  for (std::thread& t : pool) t.join();
  return results;
}

// Bisects the first key between `low` and `high`. When `smallest` is set it looks for the smallest
// value that meets the criteria, so `high` must meet them; otherwise it looks for the largest, so
// `low` must. Both ends are taken as they came out of the run, not as asked.
SearchOutcome run_search(const Study& study, const RunOptions& options) {
  const SearchDef& def = study.search;
  const bool integer = study.keys[0].integer;
  SearchOutcome out;
  std::vector<Value> set_values;  // the value each step set, as it came out
  const auto value_of = [&](double x) {
    return integer ? Value(static_cast<long long>(std::llround(x))) : Value(x);
  };
  const auto record = [&](const VariantResult& r) {
    out.history.push_back(r);
    out.met.push_back(meets(r, def.criteria));
    return out.met.back();
  };
  // Both ends at once.
  const std::vector<VariantResult> ends =
      run_variants(study, {{value_of(def.low)}, {value_of(def.high)}}, options, 0);
  const bool low_met = record(ends[0]);
  const bool high_met = record(ends[1]);
  double lo = ends[0].values[0].get<double>();
  double hi = ends[1].values[0].get<double>();
  // The end that meets the criteria and the one that does not.
  double good = def.smallest ? hi : lo, bad = def.smallest ? lo : hi;
  if (!(def.smallest ? high_met : low_met)) {
    out.note = std::string("the criteria do not hold at ") + (def.smallest ? "high" : "low") +
               " = " + ends[def.smallest ? 1 : 0].values[0].dump();
    return out;
  }
  // When the other end meets the criteria too, that end is the answer.
  if (def.smallest ? low_met : high_met) {
    out.found = true;
    out.value = bad;
    return out;
  }
  // The small slack stops rounding from adding a step when the gap equals the tolerance.
  while (std::fabs(good - bad) > def.tolerance * (1.0 + 1e-12)) {
    double mid = 0.5 * (good + bad);
    if (integer) mid = std::floor(mid);
    // For integers, good = 4 and bad = 5 give mid = 4, which ends the search.
    if (mid == good || mid == bad) break;
    const std::vector<VariantResult> step =
        run_variants(study, {{value_of(mid)}}, options, out.history.size());
    const bool met = record(step[0]);
    const double as_set = step[0].values[0].get<double>();
    // A value set on a coarser grid than asked (a wall length in whole
    // increments) ends the search when it comes out at an end.
    if (as_set == good || as_set == bad) break;
    (met ? good : bad) = as_set;
  }
  // `good` is always a value whose run met the criteria.
  out.found = true;
  out.value = good;
  return out;
}

// For a search, `search` must point to an outcome, and the history is returned as the rows.
std::vector<VariantResult> run_study(const Study& study, const RunOptions& options,
                                     SearchOutcome* search) {
  if (study.kind == StudyKind::Search) {
    *search = run_search(study, options);
    return search->history;
  }
  return run_variants(study, study.variants, options);
}

}  // namespace korven::study
