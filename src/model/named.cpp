/*
 * Converts between a named tree (TOML or JSON held as ordered JSON) and a deck. To read, walk
 * drives NamedSource: for each record and its list indices, the source finds the element at the
 * record's place and fills each field from its key, a count, a fallback, a default or an earlier
 * problem, recording every key path it took. After the walk, take_design reads the design tables
 * and check_all_used faults on any key that nothing took. To write, to_named puts each record at
 * its place and leaves out what reading would restore, including counts that match their list's
 * length.
 */
#include "model/named.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

#include "model/units.h"

namespace korven::model {
namespace {

using json = nlohmann::ordered_json;

// The key under which a problem's continuation code is kept when it is not
// the one the order of the problems gives.
constexpr const char* kContinueKey = "continue_code";
// The word for a value not given: a non-text field or the continuation code that holds it keeps
// its earlier value, as a null does in the classic file.
constexpr const char* kKeep = "keep";
// The table of a problem's design values.
constexpr const char* kDesignKey = "design";

struct Segment {
  std::string key;  // key of the table or list
  bool list;        // the key holds a list; one index of `where` picks the element
};

// "soil.layer[]" splits into {soil, not a list} and {layer, list}. A part that is just "[]" stays
// a plain key.
std::vector<Segment> split_place(std::string_view place) {
  std::vector<Segment> out;
  while (!place.empty()) {
    const size_t dot = place.find('.');
    std::string_view part = place.substr(0, dot);
    Segment s{std::string(part), false};
    if (s.key.size() > 2 && s.key.compare(s.key.size() - 2, 2, "[]") == 0) {
      s.key.resize(s.key.size() - 2);
      s.list = true;
    }
    out.push_back(std::move(s));
    if (dot == std::string_view::npos) break;
    place.remove_prefix(dot + 1);
  }
  return out;
}

// Text of a path: "soil.layer[1]".
std::string path_text(const std::vector<Segment>& segs, const std::vector<int>& where,
                      const std::string& prefix) {
  // Each list segment takes the next index of where: segments soil, layer[] with where {1} and
  // prefix "problem[0]" give "problem[0].soil.layer[1]".
  std::string out = prefix;
  size_t w = 0;
  for (const Segment& s : segs) {
    if (!out.empty()) out += '.';
    out += s.key;
    if (s.list && w < where.size()) out += '[' + std::to_string(where[w++]) + ']';
  }
  return out;
}

std::string join(const std::string& base, const std::string& key) {
  return base.empty() ? key : base + "." + key;
}

// The element of a place, made where missing.
json& make_element(json& root, const std::vector<Segment>& segs, const std::vector<int>& where) {
  // Builds the path as it walks. A non-table in the way becomes a table. A missing list becomes a
  // list padded with empty tables up to the index, so index 3 on an empty list gives four
  // elements. where.at throws when there are fewer indices than lists.
  json* j = &root;
  size_t w = 0;
  for (const Segment& s : segs) {
    if (!j->is_object()) *j = json::object();
    json& child = (*j)[s.key];
    if (!s.list) {
      j = &child;
      continue;
    }
    if (!child.is_array()) child = json::array();
    const size_t index = static_cast<size_t>(where.at(w++));
    while (child.size() <= index) child.push_back(json::object());
    j = &child[index];
  }
  if (j->is_null()) *j = json::object();
  return *j;
}

// The element of a place, or nullptr.
const json* find_element(const json& root, const std::vector<Segment>& segs,
                         const std::vector<int>& where) {
  // Gives nullptr at the first step that is missing or of the wrong kind, and never changes the
  // tree.
  const json* j = &root;
  size_t w = 0;
  for (const Segment& s : segs) {
    if (!j->is_object()) return nullptr;
    const auto it = j->find(s.key);
    if (it == j->end()) return nullptr;
    j = &*it;
    if (!s.list) continue;
    if (!j->is_array()) return nullptr;
    const size_t index = static_cast<size_t>(where.at(w++));
    if (index >= j->size()) return nullptr;
    j = &(*j)[index];
  }
  return j;
}

// The list a count field counts, as segments and the indices of its record.
std::vector<Segment> count_segments(const FieldDef& f) { return split_place(f.count_of); }

// The continuation code that the order of the problems gives.
int derived_continue(bool last, double nstage) {
  // For example, a middle problem with nstage 1 gets 2, any other middle problem gets 1, and the
  // last problem gets 0.
  if (last) return 0;
  return nstage == 1 ? 2 : 1;
}

json value_json(const FieldDef& f, const DeckValue& v) {
  // An integer field with options is written as the matching option word, or as a plain number
  // when no option matches.
  if (!v.given) return kKeep;
  if (f.type == FieldType::Text) return v.text;
  if (f.type == FieldType::Int) {
    const int n = static_cast<int>(v.number);
    for (const FieldOption& o : f.options) {
      if (o.value == n) return o.word;
    }
    return n;
  }
  return v.number;
}

// True when a field with a fallback would take this value if left out.
bool same_as_fallback(const RecordDef& def, const FieldDef& f, const json& elem,
                      const json& value) {
  // -0.0 equals 0.0, but is a value of its own: it is written.
  const auto same_sign = [&](const json& other) {
    // Numbers must also have the same sign bit, so -0.0 never matches a fallback of 0.0. Values
    // that are not numbers are compared by equality alone.
    return !value.is_number() || !other.is_number() ||
           std::signbit(value.get<double>()) == std::signbit(other.get<double>());
  };
  // If the element holds the fallback key, reading would take that value. Otherwise reading would
  // take the default of the fallback field, found among the records of the same place.
  if (elem.contains(f.fallback)) {
    return elem[f.fallback] == value && same_sign(elem[f.fallback]);
  }
  for (const RecordDef& r : record_table()) {
    if (std::strcmp(r.place, def.place) != 0) continue;
    for (const FieldDef& g : r.fields) {
      if (std::strcmp(g.name, f.fallback) == 0) {
        return g.has_default && value.is_number() && value.get<double>() == g.default_value &&
               same_sign(json(g.default_value));
      }
    }
  }
  return false;
}

// The field a field falls back to, when that one has a default.
const FieldDef* fallback_default(const RecordDef& def, const FieldDef& f) {
  // A fallback field without a default gives nullptr, so field() moves on to the field's own
  // default.
  if (f.fallback[0] == '\0') return nullptr;
  for (const RecordDef& r : record_table()) {
    if (std::strcmp(r.place, def.place) != 0) continue;
    for (const FieldDef& g : r.fields) {
      if (std::strcmp(g.name, f.fallback) == 0) return g.has_default ? &g : nullptr;
    }
  }
  return nullptr;
}

// A JSON integer the classic file's integer fields can hold.
bool fits_int(const json& v) {
  // An unsigned value cannot be negative, so only its upper bound is checked.
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= 2147483647u;
  const int64_t n = v.get<int64_t>();
  return n >= -2147483647 - 1 && n <= 2147483647;
}

// Drops tables and lists that hold nothing: they say nothing a reader needs.
void prune(json& j) {
  // Children are pruned first, so a table that held only empty tables is empty when it is tested
  // and is removed too. Lists are never removed, and neither are their elements, so list lengths
  // stay as they were.
  if (!j.is_object()) return;
  for (auto it = j.begin(); it != j.end();) {
    prune(it.value());
    if (it.value().is_array()) {
      for (json& e : it.value()) prune(e);
    }
    const bool empty_table = it.value().is_object() && it.value().empty();
    if (empty_table) {
      it = j.erase(it);
    } else {
      ++it;
    }
  }
}

bool is_default(const FieldDef& f, const DeckValue& v) {
  // A negative zero never counts as a default, so it is written, in line with the sign rule of
  // same_as_fallback.
  return v.given && f.type != FieldType::Text && f.has_default && v.number == f.default_value &&
         !std::signbit(v.number);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Words of a field's options, for messages: "\"sand\", \"silt\"".
std::string option_words(const FieldDef& f) {
  std::string out;
  for (const FieldOption& o : f.options) {
    if (!out.empty()) out += ", ";
    out += '"' + std::string(o.word) + '"';
  }
  return out;
}

// Every record whose place is `place` and which has a field named `key`.
const RecordDef* record_with(std::string_view place, std::string_view key) {
  // Gives the first record of that place that has a field of that name. An empty place is the
  // problem's own table.
  for (const RecordDef& r : record_table()) {
    if (place != r.place) continue;
    for (const FieldDef& f : r.fields) {
      if (key == f.name) return &r;
    }
  }
  return nullptr;
}

// The place ("soil.layer[]") of a concrete path ("soil.layer[2]").
std::string place_of(const std::string& path) {
  // "soil.layer[2].bottom" gives "soil.layer[].bottom". The inner loop stops on ']', and the outer
  // ++k steps past it.
  std::string out;
  for (size_t k = 0; k < path.size(); ++k) {
    if (path[k] == '[') {
      out += "[]";
      while (k < path.size() && path[k] != ']') ++k;
    } else {
      out += path[k];
    }
  }
  return out;
}

[[noreturn]] void fault(const std::string& path, const std::string& message) {
  throw InputFaultError{InputFault{0, path, message}};
}

// Reads the records of a deck from its named tree.
class NamedSource : public RecordSource {
 public:
  // A top-level "problem" list makes each of its tables one problem, and then no other top-level
  // key is allowed; otherwise the whole document is one problem. Pointers into doc are kept, so
  // doc must outlive the source.
  explicit NamedSource(const json& doc) {
    if (!doc.is_object()) fault("", "the input must be a table of keys and values");
    const auto it = doc.find("problem");
    if (it != doc.end() && it->is_array()) {
      if (doc.size() > 1) {
        for (const auto& [key, value] : doc.items()) {
          if (key != "problem") {
            fault(key, "with several problems every key belongs to one of them ([[problem]])");
          }
        }
      }
      if (it->empty()) fault("problem", "the list of problems is empty");
      for (const json& p : *it) {
        if (!p.is_object()) fault("problem", "each problem must be a table");
        problems_.push_back(&p);
      }
      multi_ = true;
    } else {
      problems_.push_back(&doc);
    }
  }

  // next_ is advanced before the problem's records are read, so while they are read it equals the
  // current index plus one; continuation uses this to spot the last problem.
  bool more_problems() override {
    if (next_ >= problems_.size()) return false;
    problem_ = problems_[next_];
    prefix_ = multi_ ? "problem[" + std::to_string(next_) + "]" : "";
    ++next_;
    return true;
  }

  void next(const RecordDef& def, const std::vector<int>& where, DeckRecord& out) override {
    const std::vector<Segment> segs = split_place(def.place);
    const std::string base = path_text(segs, where, prefix_);
    const json* elem = find_element(*problem_, segs, where);
    // CONTINUE has no place in the tree; its value comes from the problem's continue_code key.
    if (std::strcmp(def.name, "CONTINUE") == 0) {
      continuation(out);
      return;
    }
    if (def.tuple) {
      tuple(def, elem, base, out);
      return;
    }
    for (size_t k = 0; k < def.fields.size(); ++k) {
      field(def, k, where, elem, base, out.values[k]);
    }
  }

  // Reads the table "design" of each problem into the deck, which the walk
  // has filled: the unit system and the list lengths are known by then.
  void take_design(Deck& deck) {
    // Runs after the walk: the first CONTROL's IUNIT (2 means SI) sets the units, and list_length
    // bounds each list. A problem with a design table gets one list per design key, empty for keys
    // it leaves out.
    for (size_t p = 0; p < problems_.size() && p < deck.problems.size(); ++p) {
      const json& problem = *problems_[p];
      const auto it = problem.find(kDesignKey);
      if (it == problem.end()) continue;
      const std::string base = join(multi_ ? "problem[" + std::to_string(p) + "]" : "", kDesignKey);
      if (!it->is_object()) fault(base, "expected a table of design values");
      DeckProblem& dp = deck.problems[p];
      const DeckRecord* control = dp.find("CONTROL");
      const bool si = control != nullptr && control->number("IUNIT") == 2;
      dp.design.assign(design_key_table().size(), {});
      for (const auto& [key, value] : it->items()) {
        const std::string path = join(base, key);
        size_t d = 0;
        while (d < design_key_table().size() && key != design_key_table()[d].name) ++d;
        if (d == design_key_table().size()) {
          std::string known;
          for (const DesignKeyDef& k : design_key_table()) {
            known += (known.empty() ? "\"" : ", \"") + std::string(k.name) + "\"";
          }
          fault(path, "unknown key; the design values are " + known);
        }
        const DesignKeyDef& k = design_key_table()[d];
        if (!value.is_array()) {
          fault(path, std::string("expected a list: the ") + k.meaning);
        }
        const size_t most = list_length(dp, k.per);
        // A design list may be shorter than the list it describes, never longer: three values
        // where the count for k.per is 2 is a fault.
        if (value.size() > most) {
          fault(path, "the list has " + std::to_string(value.size()) + " values and the problem " +
                          std::to_string(most) + " elements of " + k.per);
        }
        for (size_t i = 0; i < value.size(); ++i) {
          dp.design[d].push_back(
              design_value(k, value[i], path + "[" + std::to_string(i) + "]", si));
        }
      }
    }
  }

  // Every key of the document must have been taken by some record.
  void check_all_used() const {
    // Call this only after the walk, once every record has marked its paths in used_.
    for (size_t p = 0; p < problems_.size(); ++p) {
      check_used(*problems_[p], multi_ ? "problem[" + std::to_string(p) + "]" : "");
    }
  }

 private:
  void continuation(DeckRecord& out) {
    DeckValue& v = out.values[0];
    const std::string path = join(prefix_, kContinueKey);
    const auto it = problem_->find(kContinueKey);
    // Without the key, the code is derived from whether this is the last problem and from the last
    // value of CONTROL field 8 given in any problem so far.
    v.given = true;
    if (it != problem_->end()) {
      used_.insert(path);
      if (it->is_string() && it->get<std::string>() == kKeep) {
        v.given = false;  // as a null of the classic file: the code of the problem before
        return;
      }
      if (!it->is_number_integer() || !fits_int(*it)) {
        fault(path, "the continuation code must be a whole number that fits an integer");
      }
      v.number = it->get<int>();
      return;
    }
    v.number = derived_continue(next_ == problems_.size(), last("CONTROL", 8));
  }

  double last(const char* record, size_t k) const {
    // Keys have the form "RECORD#field". A field never given reads as 0.
    const auto it = last_.find(std::string(record) + '#' + std::to_string(k));
    return it == last_.end() ? 0.0 : it->second;
  }

  void tuple(const RecordDef& def, const json* elem, const std::string& path, DeckRecord& out) {
    // A tuple is a list with exactly one value per field. The list's path is marked used as a
    // whole, which is what check_used tests for lists of lists.
    if (elem == nullptr || !elem->is_array()) {
      fault(path, "expected a list of " + std::to_string(def.fields.size()) + " values");
    }
    if (elem->size() != def.fields.size()) {
      fault(path, "expected " + std::to_string(def.fields.size()) + " values, found " +
                      std::to_string(elem->size()));
    }
    used_.insert(path);
    for (size_t k = 0; k < def.fields.size(); ++k) {
      convert(def, k, (*elem)[k], path + "[" + std::to_string(k) + "]", out.values[k]);
    }
  }

  void field(const RecordDef& def, size_t k, const std::vector<int>& where, const json* elem,
             const std::string& base, DeckValue& v) {
    const FieldDef& f = def.fields[k];
    const std::string seen_key = std::string(def.name) + '#' + std::to_string(k);
    // A field without a name has no key, yet the classic file still needs a value for it.
    if (f.name[0] == '\0') {
      // Read and not used: any value does, and a plain 0 reads best.
      v.given = true;
      v.number = 0;
      return;
    }
    const std::string path = join(base, f.name);
    const json* value = nullptr;
    if (elem != nullptr && elem->is_object()) {
      const auto it = elem->find(f.name);
      if (it != elem->end()) value = &*it;
    }
    // Sources are tried in this order: a count, the field's own key, the fallback key in the same
    // element, the fallback field's default, the field's own default, and the value from an
    // earlier problem; if none applies, the field is missing.
    if (f.count_of[0] != '\0') {
      count(f, where, value, path, v);
    } else if (value != nullptr) {
      used_.insert(path);
      convert(def, k, *value, path, v);
    } else if (f.fallback[0] != '\0' && elem != nullptr && elem->is_object() &&
               elem->contains(f.fallback)) {
      // The fallback key is read under this field's rules but is not marked used here.
      convert(def, k, (*elem)[f.fallback], join(base, f.fallback), v);
    } else if (const FieldDef* g = fallback_default(def, f)) {
      v.given = true;
      v.number = g->default_value;
    } else if (f.has_default) {
      v.given = true;
      v.number = f.default_value;
    } else if (seen_.count(seen_key) != 0) {
      // The first problem that reads a field must give it unless it has a default; after that, the
      // walk resolves a missing value to the previous one.
      v.given = false;  // keeps the value of the problem before
    } else {
      fault(path, std::string("missing required value: ") + f.meaning +
                      (unit_text(f.unit, si_)[0] != '\0'
                           ? std::string(" (") + unit_text(f.unit, si_) + ")"
                           : std::string()) +
                      strangers(def.place, elem));
    }
    // seen_ and last_ span all problems, which is what lets later problems leave fields out.
    if (v.given) {
      seen_.insert(seen_key);
      last_[seen_key] = v.number;
    }
    // IUNIT sets the units for the fields read after it. When it is not given, the last given
    // value holds, so SI carries into later problems.
    if (std::strcmp(def.name, "CONTROL") == 0 && std::strcmp(f.classic, "IUNIT") == 0) {
      const double iunit = v.given ? v.number : last("CONTROL", k);
      si_ = iunit == 2;
    }
  }

  // "; \"unit_wieght\" is no key of this table" for the keys of an element
  // that no record of its place knows: most likely the missing one, mistyped.
  static std::string strangers(const char* place, const json* elem) {
    if (elem == nullptr || !elem->is_object()) return "";
    std::string out;
    for (const auto& [key, value] : elem->items()) {
      // Nested tables and lists of tables are places rather than misspelled fields, so they are
      // skipped. So are known keys, the continuation key, and any key k whose place/k list is some
      // record's place.
      if (value.is_object() || (value.is_array() && !value.empty() && value[0].is_object())) {
        continue;
      }
      if (record_with(place, key) != nullptr || key == kContinueKey) continue;
      bool list = false;
      for (const RecordDef& r : record_table()) {
        const std::string inner =
            std::string(place).empty() ? key + "[]" : std::string(place) + "." + key + "[]";
        list = list || inner == r.place;
      }
      if (list) continue;
      out += (out.empty() ? "; " : ", ") + ("\"" + key + "\"");
    }
    return out.empty() ? out : out + " is not a key korven knows here";
  }

  void count(const FieldDef& f, const std::vector<int>& where, const json* value,
             const std::string& path, DeckValue& v) {
    // The list: its segments, "[]" taking the record's indices in order.
    const std::vector<Segment> segs = count_segments(f);
    // Every segment but the last leads to the table that holds the list, and the record's where
    // indices pick the element in each list on the way.
    std::vector<Segment> parents(segs.begin(), segs.end() - 1);
    const json* parent = find_element(*problem_, parents, where);
    const std::string list_path_text = join(path_text(parents, where, prefix_), segs.back().key);
    const json* list = nullptr;
    if (parent != nullptr && parent->is_object()) {
      const auto it = parent->find(segs.back().key);
      if (it != parent->end()) list = &*it;
    }
    if (list != nullptr && !list->is_array()) fault(list_path_text, "expected a list");
    // A missing list counts as 0 elements. A count given with no list is taken as it is, with
    // nothing to check it against; a count of 3 beside a list of 2 is a fault.
    const size_t length = list == nullptr ? 0 : list->size();
    v.given = true;
    if (value == nullptr) {
      v.number = static_cast<double>(length);
      return;
    }
    used_.insert(path);
    if (!value->is_number_integer() || !fits_int(*value)) {
      fault(path, "a count must be a whole number that fits an integer");
    }
    v.number = value->get<int>();
    if (list != nullptr && static_cast<double>(length) != v.number) {
      fault(path, "the count " + std::to_string(value->get<int>()) + " contradicts the " +
                      std::to_string(length) + " elements of " + list_path_text +
                      "; leave the count out and it is taken from the list");
    }
  }

  void convert(const RecordDef& def, size_t k, const json& value, const std::string& path,
               DeckValue& v) {
    const FieldDef& f = def.fields[k];
    // The keep word marks any non-text field as not given; in a text field it is ordinary text.
    if (value.is_string() && value.get<std::string>() == kKeep && f.type != FieldType::Text) {
      v.given = false;
      return;
    }
    v.given = true;
    if (f.type == FieldType::Text) {
      if (!value.is_string()) fault(path, std::string("expected a text: ") + f.meaning);
      const std::string text = value.get<std::string>();
      if (text.find_first_of("\r\n") != std::string::npos) {
        fault(path, "a text must be one line");
      }
      // Trailing blanks are dropped before the width check, so they do not count towards f.width.
      v.text = text;
      while (!v.text.empty() && v.text.back() == ' ') v.text.pop_back();
      // The classic record keeps no more than this; the rest would be lost.
      if (f.width > 0 && v.text.size() > static_cast<size_t>(f.width)) {
        fault(path,
              "a text of at most " + std::to_string(f.width) + " characters (bytes in UTF-8)");
      }
      return;
    }
    double x = 0;
    // Accepted in this order: true or false as 1 or 0 for integer fields, any JSON number, an
    // option word in any letter case, or a text with a unit that read_quantity converts in the
    // units of si_.
    if (value.is_boolean() && f.type == FieldType::Int) {
      x = value.get<bool>() ? 1 : 0;
    } else if (value.is_number()) {
      x = value.get<double>();
    } else if (value.is_string()) {
      const std::string text = value.get<std::string>();
      bool found = false;
      for (const FieldOption& o : f.options) {
        // There is no break, so when several options match, the last one's value is used.
        if (lower(text) == lower(o.word)) {
          x = o.value;
          found = true;
        }
      }
      if (!found) {
        if (!f.options.empty() && f.type == FieldType::Int) {
          fault(path, "\"" + text + "\" is not one of " + option_words(f));
        }
        try {
          x = read_quantity(text, f.unit, si_);
        } catch (const UnitError& e) {
          fault(path, e.what());
        }
      }
    } else {
      fault(path, std::string("expected a number: ") + f.meaning);
    }
    if (!std::isfinite(x)) fault(path, "the value must be a finite number");
    if (f.type == FieldType::Int) {
      // The value must be whole and no larger than 2147483647 in size: both 2.5 and 3e9 are
      // faults.
      if (x != std::floor(x) || std::fabs(x) > 2147483647.0) {
        fault(path, "expected a whole number" +
                        (f.options.empty() ? std::string() : " or one of " + option_words(f)));
      }
    }
    // The bounds are checked after unit conversion; f.range gives them as text for the message.
    if (x < f.min || x > f.max) {
      fault(path, "the value " + json(x).dump() + " is out of range: " + f.range);
    }
    v.number = x;
  }

  // The length of a list of a problem, by the count field that counts it.
  static size_t list_length(const DeckProblem& problem, const char* list) {
    // The first record that has a count field for this list decides. A negative count reads as 0,
    // and so does a list with no counting record.
    for (const DeckRecord& r : problem.records) {
      for (size_t k = 0; k < r.def->fields.size(); ++k) {
        if (std::strcmp(r.def->fields[k].count_of, list) == 0) {
          return static_cast<size_t>(std::max(0.0, r.values[k].number));
        }
      }
    }
    return 0;
  }

  static double design_value(const DesignKeyDef& k, const json& value, const std::string& path,
                             bool si) {
    // A bare number is taken as already in the key's unit. Option words are not accepted.
    double x = 0;
    if (value.is_number()) {
      x = value.get<double>();
    } else if (value.is_string()) {
      try {
        x = read_quantity(value.get<std::string>(), k.unit, si);
      } catch (const UnitError& e) {
        fault(path, e.what());
      }
    } else {
      fault(path, "expected a number or a text with a unit: " + kind_description(k.unit));
    }
    if (!std::isfinite(x)) fault(path, "the value must be a finite number");
    if (x < 0) fault(path, "the value " + json(x).dump() + " is out of range: 0 or more");
    return x;
  }

  void check_used(const json& j, const std::string& path) const {
    if (j.is_object()) {
      for (const auto& [key, value] : j.items()) {
        const std::string p = join(path, key);
        // Only the design key of a problem's own table is skipped: "problem[i]" with no dot in the
        // multi form, or the empty path otherwise.
        const bool problem_table =
            multi_ ? path.rfind("problem[", 0) == 0 && path.find('.') == std::string::npos
                   : path.empty();
        if (key == kDesignKey && problem_table) {
          continue;  // taken by take_design
        }
        // A list is judged by its first element. Lists of tables are walked with an index. Lists
        // of lists are checked one element at a time. Scalars and lists of scalars must have been
        // taken whole. An empty list passes.
        if (value.is_object()) {
          check_used(value, p);
        } else if (value.is_array() && !value.empty() && value[0].is_object()) {
          for (size_t i = 0; i < value.size(); ++i) {
            check_used(value[i], p + "[" + std::to_string(i) + "]");
          }
        } else if (value.is_array() && !value.empty() && value[0].is_array()) {
          for (size_t i = 0; i < value.size(); ++i) {
            const std::string e = p + "[" + std::to_string(i) + "]";
            if (used_.count(e) == 0) unused(e);
          }
        } else if (used_.count(p) == 0 && !(value.is_array() && value.empty())) {
          unused(p);
        }
      }
    }
  }

  [[noreturn]] void unused(const std::string& path) const {
    // The place and key without the problem's own prefix.
    std::string inner = multi_ ? path.substr(path.find('.') + 1) : path;
    std::string place = place_of(inner);
    const size_t dot = place.rfind('.');
    std::string key = dot == std::string::npos ? place : place.substr(dot + 1);
    std::string parent = dot == std::string::npos ? "" : place.substr(0, dot);
    // A key ending in "[]" is an element of a list of tuples, whose record's place is the whole
    // path. If that record exists, this problem does not read it, and the message says when it is
    // read.
    if (key.size() > 2 && key.compare(key.size() - 2, 2, "[]") == 0) {
      // An element of a list of values: its record is the list's place.
      const RecordDef* r = nullptr;
      for (const RecordDef& s : record_table()) {
        if (place == s.place) r = &s;
      }
      if (r != nullptr) {
        fault(path, std::string("not used by this problem: ") + r->title + " (record " + r->name +
                        ") is read " + r->presence);
      }
      fault(path, "unknown key");
    }
    if (const RecordDef* r = record_with(parent, key)) {
      fault(path, std::string("not used by this problem: ") + r->title + " (record " + r->name +
                      ") is read " + r->presence);
    }
    // A close name, for a typing slip.
    std::string close;
    // A field of the parent place whose name contains the key, or is contained in it, counts as
    // close. If there are several, the last one in table order is suggested.
    for (const RecordDef& r : record_table()) {
      if (parent != r.place) continue;
      for (const FieldDef& f : r.fields) {
        if (f.name[0] != '\0' && (lower(f.name).find(lower(key)) != std::string::npos ||
                                  lower(key).find(lower(f.name)) != std::string::npos)) {
          close = f.name;
        }
      }
    }
    fault(path, "unknown key" +
                    (close.empty() ? std::string() : "; did you mean \"" + close + "\"?") +
                    " (korven reference lists every key)");
  }

  std::vector<const json*> problems_;   // each problem's table
  bool multi_ = false;                  // the document holds a list of problems
  size_t next_ = 0;                     // index of the next problem
  const json* problem_ = nullptr;       // the current problem's table
  std::string prefix_;                  // path of the current problem ("problem[1]" or "")
  bool si_ = false;                     // the current problem is in SI units
  // Paths carry the problem prefix, in the same form that check_used builds.
  std::set<std::string> used_;          // key paths a record took
  std::set<std::string> seen_;          // fields ("WALL#7") given in some problem so far
  std::map<std::string, double> last_;  // their last values
};

}  // namespace

// The "problem[i]" prefix appears only when the deck has more than one problem, which matches the
// single-table form to_named writes. A tuple field gives "base[k]", and a field without a name
// uses its classic name.
std::string field_path(const DeckRecord& record, size_t field, size_t problem, size_t problems) {
  const std::string prefix = problems > 1 ? "problem[" + std::to_string(problem) + "]" : "";
  const std::vector<Segment> segs = split_place(record.def->place);
  const std::string base = path_text(segs, record.where, prefix);
  if (record.def->tuple) return base + "[" + std::to_string(field) + "]";
  const FieldDef& f = record.def->fields[field];
  return join(base, f.name[0] != '\0' ? f.name : f.classic);
}

json to_named(const Deck& deck) {
  std::vector<json> problems;
  for (size_t p = 0; p < deck.problems.size(); ++p) {
    const DeckProblem& problem = deck.problems[p];
    json doc = json::object();
    // This holds the NSTAGE of the latest CONTROL before CONTINUE, which is what derived_continue
    // needs.
    double nstage = 0;
    // Counts, checked against their lists once the problem is written.
    struct Count {
      const DeckRecord* record;
      size_t field;
    };
    std::vector<Count> counts;
    for (const DeckRecord& r : problem.records) {
      const RecordDef& def = *r.def;
      if (std::strcmp(def.name, "CONTROL") == 0) nstage = r.number("NSTAGE");
      if (std::strcmp(def.name, "CONTINUE") == 0) {
        const DeckValue& v = r.values[0];
        const bool last = p + 1 == deck.problems.size();
        // The code is written only when it is not given or differs from the derived one, so a
        // regular sequence of codes needs no key.
        if (!v.given || v.number != derived_continue(last, nstage)) {
          doc[kContinueKey] = v.given ? json(static_cast<int>(v.number)) : json(kKeep);
        }
        continue;
      }
      const std::vector<Segment> segs = split_place(def.place);
      json& elem = make_element(doc, segs, r.where);
      if (def.tuple) {
        // A tuple replaces whatever make_element created with every field's value, keep words
        // included, because tuples are matched by position.
        elem = json::array();
        for (size_t k = 0; k < def.fields.size(); ++k) {
          elem.push_back(value_json(def.fields[k], r.values[k]));
        }
        continue;
      }
      for (size_t k = 0; k < def.fields.size(); ++k) {
        const FieldDef& f = def.fields[k];
        const DeckValue& v = r.values[k];
        if (f.name[0] == '\0') continue;
        if (f.count_of[0] != '\0') {
          counts.push_back({&r, k});
          continue;
        }
        // Defaults and values equal to the fallback are left out because field() restores them.
        // Counts wait until every list of the problem has been written.
        if (is_default(f, v)) continue;
        json value = value_json(f, v);
        if (f.fallback[0] != '\0' && same_as_fallback(def, f, elem, value)) continue;
        elem[f.name] = std::move(value);
      }
    }
    for (const Count& c : counts) {
      const FieldDef& f = c.record->def->fields[c.field];
      const std::vector<Segment> segs = count_segments(f);
      const std::vector<Segment> parents(segs.begin(), segs.end() - 1);
      const json* parent = find_element(doc, parents, c.record->where);
      size_t length = 0;
      if (parent != nullptr && parent->is_object() && parent->contains(segs.back().key)) {
        length = (*parent)[segs.back().key].size();
      }
      const double n = c.record->values[c.field].number;
      // A count equal to its list's length is left out, since count() takes it from the list. Any
      // other count is written out.
      if (n == static_cast<double>(length)) continue;
      json& elem = make_element(doc, split_place(c.record->def->place), c.record->where);
      elem[f.name] = static_cast<int>(n);
    }
    if (!problem.design.empty()) {
      json design = json::object();
      // Only non-empty lists are written, and there is no design table at all when every list is
      // empty.
      for (size_t d = 0; d < problem.design.size() && d < design_key_table().size(); ++d) {
        if (!problem.design[d].empty()) design[design_key_table()[d].name] = problem.design[d];
      }
      if (!design.empty()) doc[kDesignKey] = std::move(design);
    }
    problems.push_back(std::move(doc));
  }
  for (json& p : problems) prune(p);
  // These are the two shapes NamedSource reads: one problem as the top-level table, or several
  // problems under "problem".
  if (problems.size() == 1) return problems[0];
  json out = json::object();
  out["problem"] = problems;
  return out;
}

Deck from_named(const json& doc) {
  // take_design needs the deck the walk has filled, and check_all_used must come after the walk
  // has marked every path it took.
  NamedSource source(doc);
  Deck deck = walk(source);
  source.take_design(deck);
  source.check_all_used();
  return deck;
}

}  // namespace korven::model
