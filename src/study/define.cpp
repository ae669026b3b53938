// Reading a study file: the base, the keys it varies and how.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "model/deck.h"
#include "model/load.h"
#include "model/named.h"
#include "model/toml_io.h"
#include "model/units.h"
#include "study/study.h"

namespace korven::study {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// One step of a key path: a name and, for an element of a list, its index.
struct Step {
  std::string name;  // key at this level
  long index = -1;   // list index; -1 when the step is not into a list
};

// Splits a key path at each '.' into a name, or into name[digits] for a list element. For example,
// "problem[1].wall.length" gives problem with 1, wall, and length. The loop runs while from <=
// size, so an empty path or a leading, trailing or doubled dot yields an empty part and an error.
// The ']' must end its part, and at most six digits are taken, so stol cannot overflow. The result
// is never empty.
std::vector<Step> split_path(const std::string& path) {
  std::vector<Step> steps;
  size_t from = 0;
  while (from <= path.size()) {
    size_t end = path.find('.', from);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(from, end - from);
    Step s;
    const size_t open = part.find('[');
    s.name = part.substr(0, open);
    if (open != std::string::npos) {
      const size_t close = part.find(']', open);
      const std::string digits = part.substr(open + 1, close - open - 1);
      if (close != part.size() - 1 || digits.empty() ||
          digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 6) {
        throw StudyError("key '" + path + "': '" + part + "' is not a name or name[index]");
      }
      s.index = std::stol(digits);
    }
    if (s.name.empty()) throw StudyError("key '" + path + "' has an empty part");
    steps.push_back(s);
    from = end + 1;
  }
  return steps;
}

// The problem tree the steps start in: the document itself, or the element
// of "problem" the path names first. Removes that first step.
const json& problem_of(const json& tree, std::vector<Step>& steps, const std::string& path) {
  // With no "problem" list the document is the single problem, and naming "problem" is an error.
  // With a list, the first step must be problem[i] with i inside the list. That step is then
  // removed, so later steps are relative to the problem.
  if (!tree.contains("problem")) {
    if (steps.front().name == "problem") {
      throw StudyError("key '" + path + "': the base holds one problem; leave out 'problem'");
    }
    return tree;
  }
  const json& list = tree["problem"];
  if (steps.front().name != "problem" || steps.front().index < 0) {
    throw StudyError("key '" + path + "': the base holds " + std::to_string(list.size()) +
                     " problems; name one, as problem[0]." + path);
  }
  if (static_cast<size_t>(steps.front().index) >= list.size()) {
    throw StudyError("key '" + path + "': the base holds " + std::to_string(list.size()) +
                     " problems, numbered from 0");
  }
  const json& p = list[static_cast<size_t>(steps.front().index)];
  steps.erase(steps.begin());
  return p;
}

bool problem_si(const json& problem) {
  const auto it = problem.find("units");
  // Only the string "si" counts: no units, or any other value, means the English system.
  return it != problem.end() && it->is_string() && it->get<std::string>() == "si";
}

// The names of the fields of a place, for a message.
std::string fields_of(const std::string& place) {
  std::string names;
  for (const RecordDef& r : record_table()) {
    // Tuple records and unnamed fields are skipped, as resolve_key does not accept them as keys.
    if (place != r.place || r.tuple) continue;
    for (const FieldDef& f : r.fields) {
      if (*f.name == '\0') continue;
      names += (names.empty() ? "" : ", ") + std::string(f.name);
    }
  }
  return names;
}

// A value of the study file in the unit of a key: a number as it is, or a
// text with a unit converted.
double number_in(const Value& v, const StudyKey& key, const std::string& what) {
  // A bare number is taken as already in the key's unit. A text is converted by read_quantity into
  // the unit the key's problem uses (SI or English), and a unit error is reported with `what` in
  // front of it.
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    try {
      return model::read_quantity(v.get<std::string>(), key.unit, key.si);
    } catch (const model::UnitError& e) {
      throw StudyError(what + ": " + e.what());
    }
  }
  throw StudyError(what + ": a number, or a text with a unit, is needed");
}

// The value a key takes from a study file's value: numbers rounded for an
// integer field, words kept for a text field.
Value key_value(const Value& v, const StudyKey& key, const std::string& what) {
  // A text field also accepts a number, kept as it is, since some word fields can hold numbers.
  if (key.text) {
    if (!v.is_string() && !v.is_number()) throw StudyError(what + ": a word or number is needed");
    return v;
  }
  const double x = number_in(v, key, what);
  // llround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
  if (key.integer) return static_cast<long long>(std::llround(x));
  return x;
}

// The numbers from `from` to `to` by `step`, the last within a small part of
// a step past `to`; each as the shortest text of 12 digits gives it, so that
// 0.1 steps read 0.3 and not 0.30000000000000004.
std::vector<double> range_values(double from, double to, double step, const std::string& what) {
  // !(step != 0.0) also catches NaN. A negative quotient means the step leads away from `to`: from
  // 10 to 0 by 1 is refused, while from 5 to 5 gives one value.
  if (!(step != 0.0) || !std::isfinite(step) || (to - from) / step < -1e-9) {
    throw StudyError(what + ": step must lead from 'from' to 'to'");
  }
  // The 1e-9 keeps the last value when the division falls just short. For example, 0.3/0.1 is
  // 2.9999999999999996, so 3 steps are counted and 0, 0.1, 0.2 and 0.3 are produced.
  const double n = std::floor((to - from) / step + 1e-9);
  if (n > 1e6) throw StudyError(what + ": more than a million values");
  std::vector<double> out;
  for (long k = 0; k <= static_cast<long>(n); ++k) {
    char text[32];
    // Rounding through 12 significant digits turns 3*0.1 = 0.30000000000000004 back into 0.3.
    std::snprintf(text, sizeof text, "%.12g", from + static_cast<double>(k) * step);
    out.push_back(std::strtod(text, nullptr));
  }
  return out;
}

// Checks that a table of the study file holds only the keys it may.
void only_keys(const json& table, const std::set<std::string>& allowed, const std::string& where) {
  // The message lists the allowed keys in the sorted order of std::set. At the top level, where is
  // empty and the text reads "the study takes".
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (allowed.count(it.key()) == 0) {
      std::string list;
      for (const std::string& a : allowed) list += (list.empty() ? "" : ", ") + a;
      throw StudyError("unknown key '" + where + it.key() + "' (" + where +
                       (where.empty() ? "the study" : "") + " takes " + list + ")");
    }
  }
}

// Returns the value of a key that must be present, naming `where` when it is missing.
const json& need(const json& table, const std::string& key, const std::string& where) {
  const auto it = table.find(key);
  if (it == table.end()) throw StudyError(where + ": '" + key + "' is missing");
  return *it;
}

Distribution::Kind distribution_kind(const json& v, const std::string& where) {
  // A value that is not a string is shown in the message as its JSON text.
  const std::string name = v.is_string() ? v.get<std::string>() : v.dump();
  if (name == "normal") return Distribution::Kind::Normal;
  if (name == "lognormal") return Distribution::Kind::Lognormal;
  if (name == "uniform") return Distribution::Kind::Uniform;
  if (name == "triangular") return Distribution::Kind::Triangular;
  throw StudyError(where + ": unknown distribution '" + name +
                   "' (normal, lognormal, uniform or triangular)");
}

// The parameters are read by kind before the key check, so a missing parameter is reported first.
// The allowed set then depends on the kind: a normal given 'low' is an unknown key. The negated
// tests (!(sd >= 0) and so on) also refuse NaN. All parameters are in the key's unit, by
// number_in.
Distribution read_distribution(const json& t, const StudyKey& key, const std::string& where) {
  Distribution d;
  d.kind = distribution_kind(need(t, "distribution", where), where + ".distribution");
  const auto number = [&](const char* name) {
    return number_in(need(t, name, where), key, where + "." + name);
  };
  std::set<std::string> allowed = {"key", "distribution", "truncate"};
  switch (d.kind) {
    case Distribution::Kind::Normal:
    case Distribution::Kind::Lognormal:
      d.mean = number("mean");
      d.sd = number("sd");
      allowed.insert({"mean", "sd"});
      if (!(d.sd >= 0.0)) throw StudyError(where + ".sd: must not be negative");
      if (d.kind == Distribution::Kind::Lognormal && !(d.mean > 0.0)) {
        throw StudyError(where + ".mean: a lognormal value needs a mean above 0");
      }
      break;
    case Distribution::Kind::Uniform:
    case Distribution::Kind::Triangular:
      d.low = number("low");
      d.high = number("high");
      allowed.insert({"low", "high"});
      if (!(d.low <= d.high)) throw StudyError(where + ": low is above high");
      if (d.kind == Distribution::Kind::Triangular) {
        d.mode = number("mode");
        allowed.insert("mode");
        if (!(d.mode >= d.low && d.mode <= d.high)) {
          throw StudyError(where + ".mode: must lie between low and high");
        }
      }
      break;
  }
  only_keys(t, allowed, where + ".");
  // truncate is optional. Its two bounds must be strictly increasing: [5, 5] is refused.
  if (const auto it = t.find("truncate"); it != t.end()) {
    if (!it->is_array() || it->size() != 2) {
      throw StudyError(where + ".truncate: two values are needed, [lowest, highest]");
    }
    d.truncated = true;
    d.lo = number_in((*it)[0], key, where + ".truncate[0]");
    d.hi = number_in((*it)[1], key, where + ".truncate[1]");
    if (!(d.lo < d.hi)) throw StudyError(where + ".truncate: the first value must be the lower");
  }
  return d;
}

// Only 'completed' takes no limit. Any other result must be a known name or start with tie_back_
// or strut_; the rest of such a name is not checked here. Exactly one of below and above is
// needed, and its limit must be a bare number, taken without unit conversion.
Criterion read_criterion(const json& t, const std::string& where) {
  only_keys(t, {"result", "below", "above"}, where + ".");
  Criterion c;
  const json& r = need(t, "result", where);
  if (!r.is_string()) throw StudyError(where + ".result: a result name is needed");
  c.result = r.get<std::string>();
  const bool below = t.contains("below"), above = t.contains("above");
  if (c.result == "completed") {
    if (below || above) throw StudyError(where + ": 'completed' takes no limit");
    c.test = Criterion::Test::Completed;
    return c;
  }
  const auto& names = result_names();
  // rfind(prefix, 0) == 0 tests whether the name starts with the prefix.
  const bool support = c.result.rfind("tie_back_", 0) == 0 || c.result.rfind("strut_", 0) == 0;
  if (std::find(names.begin(), names.end(), c.result) == names.end() && !support) {
    std::string list = "completed";
    for (const std::string& n : names) list += ", " + n;
    throw StudyError(where + ": unknown result '" + c.result + "' (" + list +
                     ", tie_back_N_force, strut_N_force)");
  }
  if (below == above) throw StudyError(where + ": give one of 'below' or 'above'");
  const json& limit = t[below ? "below" : "above"];
  if (!limit.is_number()) throw StudyError(where + ": the limit is a number in the result's unit");
  c.test = below ? Criterion::Test::Below : Criterion::Test::Above;
  c.limit = limit.get<double>();
  return c;
}

std::string key_path(const json& t, const std::string& where) {
  const json& k = need(t, "key", where);
  if (!k.is_string()) throw StudyError(where + ".key: a key path is needed");
  return k.get<std::string>();
}

}  // namespace

// Walks the path through the base to learn the key's place, such as "wall_section[]", and looks up
// the last step as a field of a record at that place. A table the base lacks is allowed: node
// becomes null and later steps only extend place and walked. A list element must exist at every
// step, and its index must be in range. The key takes the unit and SI flag of its problem.
StudyKey resolve_key(const json& tree, const std::string& path) {
  std::vector<Step> steps = split_path(path);
  const json* node = &problem_of(tree, steps, path);
  StudyKey key;
  key.path = path;
  key.si = problem_si(*node);
  if (steps.empty()) throw StudyError("key '" + path + "' names a problem, not a value");
  const Step last = steps.back();
  steps.pop_back();
  std::string place, walked;
  for (const Step& s : steps) {
    place += (place.empty() ? "" : ".") + s.name + (s.index >= 0 ? "[]" : "");
    walked += (walked.empty() ? "" : ".") + s.name;
    // Once a table is missing, no list under it can exist, so any index after it is refused.
    if (node == nullptr && s.index >= 0) {
      throw StudyError("key '" + path + "': the base has no " + walked + " entries");
    }
    if (node == nullptr) continue;
    const auto it = node->find(s.name);
    if (it == node->end()) {
      // A table the base leaves out is made when a value is set in it; an
      // element of a list must be there already.
      if (s.index >= 0) {
        throw StudyError("key '" + path + "': the base has no " + walked + " entries");
      }
      node = nullptr;
      continue;
    }
    node = &*it;
    if (s.index >= 0) {
      if (!node->is_array() || static_cast<size_t>(s.index) >= node->size()) {
        throw StudyError("key '" + path + "': the base has " +
                         std::to_string(node->is_array() ? node->size() : 0) + " " + walked +
                         " entries, numbered from 0");
      }
      node = &(*node)[static_cast<size_t>(s.index)];
      walked += "[" + std::to_string(s.index) + "]";
    }
  }
  // wall.length is not a record field. It is marked derived and later set through set_wall_length,
  // which turns it into a count of increments.
  if (place == "wall" && last.name == "length" && last.index < 0) {
    key.derived = true;
    key.unit = UnitKind::Depth;
    return key;
  }
  if (last.index < 0) {
    for (const RecordDef& r : record_table()) {
      if (r.tuple || place != r.place) continue;
      for (const FieldDef& f : r.fields) {
        // Fields with a count_of are not accepted as keys.
        if (last.name != f.name || *f.count_of != '\0') continue;
        key.unit = f.unit;
        // A field with a list of options is a word choice, so it takes its values as text.
        key.text = f.type == FieldType::Text || !f.options.empty();
        key.integer = !key.text && f.type == FieldType::Int;
        return key;
      }
    }
  }
  const std::string known = fields_of(place);
  throw StudyError("unknown key '" + path + "'" +
                   (known.empty()
                        ? std::string(" (korven reference lists the keys)")
                        : " (" + (place.empty() ? "a problem" : place) + " has " + known + ")"));
}

namespace {

// The node of the tree at the steps, objects made on the way as needed.
json& node_at(json& root, const std::vector<Step>& steps) {
  // operator[] makes missing tables on the way. at() requires the list element to exist, which
  // resolve_key has already checked against the base.
  json* node = &root;
  for (const Step& s : steps) {
    node = &(*node)[s.name];
    if (s.index >= 0) node = &node->at(static_cast<size_t>(s.index));
  }
  return *node;
}

// Relative tolerance of 1e-9 of b, taken as absolute when |b| < 1.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(b), 1.0); }

// Sets the wall's length (in the depth unit) and moves with it what stood at
// the old tip. Returns the length as set: a whole number of increments.
double set_wall_length(json& problem, double length, bool si, const std::string& path) {
  // A base without a wall gets an empty one here, which then fails the check below.
  json& wall = problem["wall"];
  if (!wall.contains("increment_length") || !wall["increment_length"].is_number() ||
      !wall.contains("increments") || !wall["increments"].is_number()) {
    throw StudyError("key '" + path + "': the base's wall has no increments and increment_length");
  }
  const double dx = wall["increment_length"].get<double>();  // in / m
  // In the English system the depth unit is feet and the increment length inches, so lengths are
  // scaled by 12; in SI both are metres.
  const double to_length = si ? 1.0 : 12.0;                  // depth unit to length unit
  const double old_length = wall["increments"].get<double>() * dx;
  // For example, in the English system with dx = 6 in, a length of 30.2 ft gives 30.2*12/6 = 60.4,
  // rounded to 60 increments, and 30 ft is returned.
  const long n = std::lround(length * to_length / dx);
  if (n < 1 || n > 409) {
    throw StudyError("key '" + path + "': a length of " + std::to_string(length) + " makes " +
                     std::to_string(n) + " increments (1 to 409 are allowed)");
  }
  const double new_length = static_cast<double>(n) * dx;
  wall["increments"] = n;
  // height and width_change_depth are compared and set in the increment's unit, and move only when
  // they stood at the old tip. Section bottoms are held in the depth unit, so they are scaled
  // before the comparison.
  for (const char* field : {"height", "width_change_depth"}) {
    if (wall.contains(field) && wall[field].is_number() &&
        near(wall[field].get<double>(), old_length)) {
      wall[field] = new_length;
    }
  }
  if (problem.contains("wall_section") && problem["wall_section"].is_array()) {
    for (json& s : problem["wall_section"]) {
      if (s.contains("bottom") && s["bottom"].is_number() &&
          near(s["bottom"].get<double>() * to_length, old_length)) {
        s["bottom"] = new_length / to_length;
      }
    }
  }
  return new_length / to_length;
}

}  // namespace

// Applies each key's value, in key order, to a copy of the base. When set is given, it receives
// the values as they were actually applied; a wall length comes back rounded to whole increments.
// The path is split again, and with a problem list its first step picks the problem.
json apply_values(const json& tree, const std::vector<StudyKey>& keys,
                  const std::vector<Value>& values, std::vector<Value>* set) {
  json out = tree;
  if (set != nullptr) set->clear();
  for (size_t k = 0; k < keys.size(); ++k) {
    std::vector<Step> steps = split_path(keys[k].path);
    json* problem = &out;
    if (out.contains("problem")) {
      // resolve_key has already required problem[i] here and checked i, so front().index is a
      // valid index.
      problem = &out["problem"].at(static_cast<size_t>(steps.front().index));
      steps.erase(steps.begin());
    }
    Value v = values[k];
    if (keys[k].derived) {
      // The rounded length replaces the value, so the recorded value is the length that will run.
      v = set_wall_length(*problem, v.get<double>(), keys[k].si, keys[k].path);
    } else {
      const Step last = steps.back();
      steps.pop_back();
      node_at(*problem, steps)[last.name] = v;
    }
    if (set != nullptr) set->push_back(v);
  }
  return out;
}

// Reads and parses the study file, loads the base it names, and builds every variant up front.
// TOML faults carry their line, every StudyError is prefixed with the file name, and only one of
// sweep, monte_carlo and search may appear.
Study load_study(const fs::path& file) {
  Study study;
  study.file = fs::absolute(file).lexically_normal();
  const std::string name = file.string();
  std::string text;
  {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) throw StudyError(name + ": cannot read the study file");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  json doc;
  try {
    doc = model::parse_toml(text).tree;
  } catch (const model::InputFaultError& e) {
    throw StudyError(name + ":" + std::to_string(e.fault.line) + ": " + e.fault.message);
  }
  try {
    only_keys(doc, {"base", "combine", "sweep", "monte_carlo", "search"}, "");
    const json& base = need(doc, "base", "the study");
    if (!base.is_string()) throw StudyError("base: the path of the base input is needed");
    // The base is taken relative to the study file's folder; an absolute base replaces that
    // folder.
    study.base = (study.file.parent_path() / base.get<std::string>()).lexically_normal();
    try {
      study.tree = model::to_named(model::load_input(study.base.string()));
    } catch (const std::exception& e) {
      throw StudyError("base: " + std::string(e.what()));
    }
    // study.si follows the first problem, while each key keeps the si of its own problem.
    const json& first = study.tree.contains("problem") ? study.tree["problem"][0] : study.tree;
    study.si = problem_si(first);

    const int kinds = static_cast<int>(doc.contains("sweep")) +
                      static_cast<int>(doc.contains("monte_carlo")) +
                      static_cast<int>(doc.contains("search"));
    if (kinds != 1) {
      throw StudyError("a study holds one of [[sweep]], [monte_carlo] or [search]");
    }
    if (doc.contains("sweep")) {
      study.kind = StudyKind::Sweep;
      const json& sweeps = doc["sweep"];
      if (!sweeps.is_array() || sweeps.empty()) throw StudyError("sweep: a list of [[sweep]]");
      std::string combine = "grid";
      if (doc.contains("combine")) {
        // A combine that is not a string becomes empty, so the error shows its JSON text.
        combine = doc["combine"].is_string() ? doc["combine"].get<std::string>() : "";
        if (combine != "grid" && combine != "zip") {
          throw StudyError("combine: 'grid' or 'zip', not " + doc["combine"].dump());
        }
      }
      std::vector<std::vector<Value>> lists;
      for (size_t i = 0; i < sweeps.size(); ++i) {
        const std::string where = "sweep[" + std::to_string(i) + "]";
        const json& s = sweeps[i];
        only_keys(s, {"key", "values", "range"}, where + ".");
        study.keys.push_back(resolve_key(study.tree, key_path(s, where)));
        const StudyKey& key = study.keys.back();
        std::vector<Value> list;
        if (s.contains("values") == s.contains("range")) {
          throw StudyError(where + ": give one of 'values' or 'range'");
        }
        if (s.contains("values")) {
          const json& vs = s["values"];
          if (!vs.is_array() || vs.empty()) throw StudyError(where + ".values: a list of values");
          for (size_t j = 0; j < vs.size(); ++j) {
            list.push_back(key_value(vs[j], key, where + ".values[" + std::to_string(j) + "]"));
          }
        } else {
          const json& r = s["range"];
          if (key.text) throw StudyError(where + ": " + key.path + " takes words, not a range");
          only_keys(r, {"from", "to", "step"}, where + ".range.");
          const auto number = [&](const char* n) {
            return number_in(need(r, n, where + ".range"), key, where + ".range." + n);
          };
          for (double x :
               range_values(number("from"), number("to"), number("step"), where + ".range")) {
            // Range values pass through key_value, so an integer key rounds them: 0 to 1 by 0.5
            // gives 0, 1, 1.
            list.push_back(key_value(x, key, where));
          }
        }
        lists.push_back(std::move(list));
      }
      // zip pairs the j-th values of all sweeps, so every list must have the length of sweep[0].
      if (combine == "zip") {
        for (size_t i = 1; i < lists.size(); ++i) {
          if (lists[i].size() != lists[0].size()) {
            throw StudyError("combine = \"zip\": sweep[" + std::to_string(i) + "] has " +
                             std::to_string(lists[i].size()) + " values, sweep[0] " +
                             std::to_string(lists[0].size()));
          }
        }
        for (size_t j = 0; j < lists[0].size(); ++j) {
          std::vector<Value> row;
          for (const auto& list : lists) row.push_back(list[j]);
          study.variants.push_back(std::move(row));
        }
      } else {
        // The product is a double, so it cannot overflow before the ten-million limit is checked.
        double total = 1.0;
        for (const auto& list : lists) total *= static_cast<double>(list.size());
        if (total > 1e7) throw StudyError("the grid holds more than ten million variants");
        std::vector<size_t> at(lists.size(), 0);
        for (size_t v = 0; v < static_cast<size_t>(total); ++v) {
          std::vector<Value> row;
          for (size_t i = 0; i < lists.size(); ++i) row.push_back(lists[i][at[i]]);
          study.variants.push_back(std::move(row));
          // The last key turns fastest.
          for (size_t i = lists.size(); i-- > 0;) {
            if (++at[i] < lists[i].size()) break;
            at[i] = 0;
          }
        }
      }
    } else if (doc.contains("monte_carlo")) {
      study.kind = StudyKind::MonteCarlo;
      const json& mc = doc["monte_carlo"];
      only_keys(mc, {"samples", "seed", "vary"}, "monte_carlo.");
      const json& samples = need(mc, "samples", "monte_carlo");
      if (!samples.is_number_integer() || samples.get<long long>() < 1 ||
          samples.get<long long>() > 10000000) {
        throw StudyError("monte_carlo.samples: a whole number from 1 to 10000000");
      }
      const json& seed = need(mc, "seed", "monte_carlo");
      if (!seed.is_number_integer() || seed.get<long long>() < 0) {
        throw StudyError("monte_carlo.seed: a whole number, 0 or more");
      }
      study.seed = seed.get<uint64_t>();
      const json& vary = need(mc, "vary", "monte_carlo");
      if (!vary.is_array() || vary.empty()) {
        throw StudyError("monte_carlo.vary: a list of [[monte_carlo.vary]]");
      }
      for (size_t i = 0; i < vary.size(); ++i) {
        const std::string where = "monte_carlo.vary[" + std::to_string(i) + "]";
        study.keys.push_back(resolve_key(study.tree, key_path(vary[i], where)));
        // A text key has no distribution to draw from.
        if (study.keys.back().text) {
          throw StudyError(where + ": " + study.keys.back().path + " takes words, not numbers");
        }
        study.distributions.push_back(read_distribution(vary[i], study.keys.back(), where));
      }
      // Every sample is drawn here, at load, so the variant count is known before any run and a
      // Monte Carlo study can be sliced.
      study.variants =
          sample_variants(study.keys, study.distributions, study.seed, samples.get<size_t>());
    } else {
      study.kind = StudyKind::Search;
      const json& s = doc["search"];
      only_keys(s, {"key", "low", "high", "tolerance", "smallest", "criterion"}, "search.");
      study.keys.push_back(resolve_key(study.tree, key_path(s, "search")));
      const StudyKey& key = study.keys.back();
      if (key.text) throw StudyError("search: " + key.path + " takes words, not numbers");
      SearchDef& def = study.search;
      def.low = number_in(need(s, "low", "search"), key, "search.low");
      def.high = number_in(need(s, "high", "search"), key, "search.high");
      def.tolerance = number_in(need(s, "tolerance", "search"), key, "search.tolerance");
      if (!(def.low < def.high)) throw StudyError("search: low must be below high");
      if (!(def.tolerance > 0.0)) throw StudyError("search.tolerance: must be above 0");
      // An integer key cannot be resolved finer than 1, so a smaller tolerance is raised to 1.
      if (key.integer) def.tolerance = std::max(def.tolerance, 1.0);
      if (s.contains("smallest")) {
        if (!s["smallest"].is_boolean()) throw StudyError("search.smallest: true or false");
        def.smallest = s["smallest"].get<bool>();
      }
      const json& criteria = need(s, "criterion", "search");
      if (!criteria.is_array() || criteria.empty()) {
        throw StudyError("search.criterion: a list of [[search.criterion]]");
      }
      for (size_t i = 0; i < criteria.size(); ++i) {
        def.criteria.push_back(
            read_criterion(criteria[i], "search.criterion[" + std::to_string(i) + "]"));
      }
    }
  } catch (const StudyError& e) {
    // Only StudyErrors get the file name in front. The base's own errors were turned into
    // StudyErrors above, so they get it too.
    throw StudyError(name + ": " + e.what());
  }
  return study;
}

}  // namespace korven::study
