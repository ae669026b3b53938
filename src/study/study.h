// Studies: one base wall problem run many times with some of its named
// values changed, by sweeps, by Monte Carlo sampling or by a bisection
// search, and the key results of every variant gathered in one table.
//
// A study file (TOML) names the base input and the keys to vary by their
// paths in the named model ("soil.layer[1].friction_angle"). Each variant
// edits the named tree of the base, turns it back into classic records and
// runs them in this process on a store of its own, so that any number of
// threads run variants at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/summary.h"
#include "input/fields.h"

namespace korven::study {

// A fault in a study file: its syntax, an unknown key, a bad distribution.
// The message names the file and the key.
class StudyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value a variant gives a key: a number in the key's unit of the problem's
// unit system (an integer for an integer field), or a word for an option or
// text field.
using Value = nlohmann::ordered_json;

// A key of the named model that a study varies, resolved against the base.
struct StudyKey {
  std::string path;                // key path as written ("soil.layer[1].friction_angle")
  UnitKind unit = UnitKind::None;  // what its values measure
  bool integer = false;            // the field holds an integer: values are rounded
  bool text = false;               // the field takes words (options, names), not numbers
  bool derived = false;            // wall.length: increments times increment length
  bool si = false;                 // the problem it belongs to is in SI units
};

// One distribution of a Monte Carlo study; every value in the key's unit.
struct Distribution {
  enum class Kind { Normal, Lognormal, Uniform, Triangular };
  Kind kind = Kind::Normal;  // its family
  double mean = 0.0;         // normal, lognormal: mean of the value itself
  double sd = 0.0;           // normal, lognormal: standard deviation of the value itself
  double low = 0.0;          // uniform, triangular: smallest value
  double high = 0.0;         // uniform, triangular: largest value
  double mode = 0.0;         // triangular: most likely value
  bool truncated = false;    // samples outside [lo, hi] are drawn again
  double lo = 0.0;           // truncation: smallest value kept
  double hi = 0.0;           // truncation: largest value kept
};

// A condition the search asks of a variant's results.
struct Criterion {
  enum class Test { Completed, Below, Above };
  std::string result;       // result name ("toe_deflection", "completed")
  Test test = Test::Below;  // what is asked of it
  double limit = 0.0;       // Below, Above: the limit, in the result's unit (magnitude)
};

// A bisection for the smallest (or largest) value of one key whose variant
// meets every criterion.
struct SearchDef {
  double low = 0.0;                 // one end of the interval, in the key's unit
  double high = 0.0;                // the other end
  double tolerance = 0.0;           // the search stops when the interval is this narrow
  bool smallest = true;             // true: the smallest value that meets the criteria
  std::vector<Criterion> criteria;  // all must hold
};

enum class StudyKind { Sweep, MonteCarlo, Search };

struct Study {
  std::filesystem::path file;                // the study file
  std::filesystem::path base;                // the base input, absolute
  nlohmann::ordered_json tree;               // named tree of the base
  bool si = false;                           // the base's first problem is in SI units
  StudyKind kind = StudyKind::Sweep;         // how the variants are made
  std::vector<StudyKey> keys;                // the varied keys, in the order of the file
  std::vector<std::vector<Value>> variants;  // sweep, Monte Carlo: one value per key each
  std::vector<Distribution> distributions;   // Monte Carlo: one per key
  uint64_t seed = 0;                         // Monte Carlo: the seed of the samples
  SearchDef search;                          // search: its interval and criteria (keys[0])
};

// Reads a study file and its base. Throws StudyError.
Study load_study(const std::filesystem::path& file);

// Resolves a key path against a base tree. Throws StudyError naming the key
// when the base has no such key.
StudyKey resolve_key(const nlohmann::ordered_json& tree, const std::string& path);

// The samples of a Monte Carlo study: variant i takes its values from a
// generator seeded from (seed, i) alone, so that a study is the same
// however its variants are shared among threads.
std::vector<std::vector<Value>> sample_variants(const std::vector<StudyKey>& keys,
                                                const std::vector<Distribution>& distributions,
                                                uint64_t seed, size_t samples);

// One value drawn from a distribution with uniform numbers in [0, 1) from
// `uniform`; throws StudyError when truncation keeps almost nothing.
double draw(const Distribution& d, const std::function<double()>& uniform);

// The base tree with the values set. A derived wall.length sets the number of
// increments (rounded) and moves the wall height, the bottom of each wall
// section and the width change depth that stood at the old tip; `set`
// receives each value as it came out. Throws StudyError for a value that
// cannot be set.
nlohmann::ordered_json apply_values(const nlohmann::ordered_json& tree,
                                    const std::vector<StudyKey>& keys,
                                    const std::vector<Value>& values, std::vector<Value>* set);

// The key results of one variant. Deflections in (in / m), depths in (ft / m),
// moments in (in-lb / kN-m), shears and forces in (lb / kN).
struct VariantResult {
  std::vector<Value> values;             // the keys' values as set
  std::string ending;                    // how it ended: the engine's words, or why it did not run
  bool completed = false;                // every problem ended on ANALYSIS COMPLETED
  bool results = false;                  // the last problem wrote its station results
  int iterations = 0;                    // iterations of the last problem
  double max_deflection = 0.0;           // largest deflection, signed (in / m)
  double max_deflection_depth = 0.0;     // its depth (ft / m)
  double top_deflection = 0.0;           // deflection at the top station (in / m)
  double toe_deflection = 0.0;           // deflection at the tip station (in / m)
  double max_moment = 0.0;               // largest bending moment, signed (in-lb / kN-m)
  double max_moment_depth = 0.0;         // its depth (ft / m)
  double max_shear = 0.0;                // largest shear, signed (lb / kN)
  double max_shear_depth = 0.0;          // its depth (ft / m)
  std::vector<SupportSummary> supports;  // tie backs, then struts, with their forces
};

// The names of the scalar results, in table order.
const std::vector<std::string>& result_names();

// The unit of a result in one system ("in", "ft", "lb"); "" for a count.
std::string result_unit(const std::string& name, bool si);

// A result of a variant by name: a scalar of result_names(), or a support
// force "tie_back_1_force" / "strut_2_force". False when the variant has
// no such result.
bool result_value(const VariantResult& r, const std::string& name, double* value);

// Whether a variant meets every criterion.
bool meets(const VariantResult& r, const std::vector<Criterion>& criteria);

// How variants are run.
struct RunOptions {
  int jobs = 1;                         // worker threads
  std::filesystem::path keep;           // folder for each variant's files; empty: scratch
  std::atomic<size_t>* done = nullptr;  // counts finished variants when given
  std::function<void()> tick;           // called by the calling thread while workers run
};

// Runs one variant with its files in dir, named `name`; unless `keep`, the
// variant runs in memory and makes no file at all (dir is not used).
VariantResult run_variant(const Study& study, const std::vector<Value>& values,
                          const std::filesystem::path& dir, const std::string& name,
                          bool keep = true);

// Runs the variants on a pool of worker threads, each taking the next
// variant from a shared counter; results in variant order. `first` numbers
// the variants' folders when their files are kept.
std::vector<VariantResult> run_variants(const Study& study,
                                        const std::vector<std::vector<Value>>& variants,
                                        const RunOptions& options, size_t first = 0);

// A search: every variant it ran, in order, and the value it found.
struct SearchOutcome {
  std::vector<VariantResult> history;  // each step's variant
  std::vector<bool> met;               // whether each step met the criteria
  bool found = false;                  // a value in the interval meets the criteria
  double value = 0.0;                  // that value, within the tolerance
  std::string note;                    // why nothing was found ("" when found)
};

SearchOutcome run_search(const Study& study, const RunOptions& options);

// The results table: one row per variant (with the search's step and
// whether it met the criteria when `met` is given).
std::string results_csv(const Study& study, const std::vector<VariantResult>& rows,
                        const std::vector<bool>* met = nullptr);

// The results page: self-contained HTML with SVG charts.
std::string results_html(const Study& study, const std::vector<VariantResult>& rows,
                         const SearchOutcome* search = nullptr);

// Runs a whole study: every variant of a sweep or Monte Carlo study, the
// steps of a search (set in *search, which a search needs); rows in order.
std::vector<VariantResult> run_study(const Study& study, const RunOptions& options,
                                     SearchOutcome* search);

// The output folder of a study, made when missing: out when given, else
// beside the study file and named after it. Throws std::runtime_error when
// it cannot be made.
std::filesystem::path study_folder(const Study& study, const std::string& out);

// Worker threads for jobs: jobs itself when positive, else one per core.
int worker_threads(int jobs);

// Writes study.csv and study.html of the rows into dir. Throws
// std::runtime_error naming a file that cannot be written.
void write_study(const Study& study, const std::vector<VariantResult>& rows,
                 const SearchOutcome& search, const std::filesystem::path& dir);

// The rows of variants first + 1, first + 2, ... as text, one JSON object a
// line with the variant's number (from 1), its values and every result at
// full precision, so that slices run apart make the table of the whole.
std::string rows_text(const std::vector<VariantResult>& rows, size_t first);

// Adds the rows of a text of rows_text to `rows`, by variant number; origin
// names the text in messages. Throws StudyError for a line that is not a
// row or a variant already there.
void read_rows(const std::string& text, const std::string& origin,
               std::map<size_t, VariantResult>* rows);

// The rows of every variant of a sweep or Monte Carlo study in order, from
// rows read by read_rows. Throws StudyError when one is missing or beyond
// the study's count, or the study is a search.
std::vector<VariantResult> merged_rows(const Study& study, std::map<size_t, VariantResult>&& rows);

// A slice of a study's variants.
struct VariantRange {
  size_t first = 0;  // index of its first variant, from 0
  size_t count = 0;  // how many
};

// "FIRST..LAST" (or one number), numbered from 1 as the table numbers
// them, within a study of `variants`. Throws StudyError.
VariantRange parse_range(const std::string& text, size_t variants);

// The variants of a study as JSON: its kind, its keys, how many variants and
// each one's values (none for a search, whose steps depend on each other).
nlohmann::ordered_json variants_json(const Study& study);

}  // namespace korven::study
