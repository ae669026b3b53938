#include "model/toml_io.h"

#include <charconv>
#include <cstring>
#include <sstream>

#include <toml++/toml.h>

#include "input/fields.h"
#include "model/deck.h"

namespace korven::model {
namespace {

using json = nlohmann::ordered_json;

std::string join(const std::string& base, const std::string& key) {
  return base.empty() ? key : base + "." + key;
}

json to_json(const toml::node& node, const std::string& path, NamedText& out);

json table_to_json(const toml::table& table, const std::string& path, NamedText& out) {
  json j = json::object();
  for (auto&& [key, value] : table) {
    const std::string k(key.str());
    const std::string p = join(path, k);
    const auto& begin = key.source().begin;
    out.position[p] = {static_cast<int>(begin.line), static_cast<int>(begin.column)};
    j[k] = to_json(value, p, out);
  }
  return j;
}

json to_json(const toml::node& node, const std::string& path, NamedText& out) {
  if (const toml::table* t = node.as_table()) return table_to_json(*t, path, out);
  if (const toml::array* a = node.as_array()) {
    json j = json::array();
    for (size_t i = 0; i < a->size(); ++i) {
      const std::string p = path + "[" + std::to_string(i) + "]";
      const auto& begin = (*a)[i].source().begin;
      out.position[p] = {static_cast<int>(begin.line), static_cast<int>(begin.column)};
      j.push_back(to_json((*a)[i], p, out));
    }
    return j;
  }
  if (const auto* v = node.as_string()) return v->get();
  if (const auto* v = node.as_integer()) return v->get();
  if (const auto* v = node.as_floating_point()) return v->get();
  if (const auto* v = node.as_boolean()) return v->get();
  const auto& begin = node.source().begin;
  throw InputFaultError{InputFault{static_cast<int>(begin.line), path,
                                   "dates and times are not values of a wall problem"}};
}

// Shortest TOML text of a real that reads back to the same double.
std::string real_text(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

std::string scalar_text(const json& v) {
  if (v.is_number_float()) return real_text(v.get<double>());
  return v.dump();
}

// The place of a table path: "problem[0].soil.layer[2]" -> "soil.layer[]".
std::string place_of(const std::string& path) {
  std::string p = path;
  if (p.rfind("problem", 0) == 0) {
    const size_t dot = p.find('.');
    p = dot == std::string::npos ? "" : p.substr(dot + 1);
  }
  std::string out;
  for (size_t k = 0; k < p.size(); ++k) {
    if (p[k] == '[') {
      out += "[]";
      while (k < p.size() && p[k] != ']') ++k;
    } else {
      out += p[k];
    }
  }
  return out;
}

// "meaning [unit]" of a key at a place, for the comment after its value.
std::string comment(const std::string& place, const std::string& key, bool si) {
  for (const RecordSpec& r : record_table()) {
    if (r.tuple) {
      // A list of values: the record whose place is this key's list.
      const std::string list = place.empty() ? key + "[]" : place + "." + key + "[]";
      if (list != r.place) continue;
      std::string out;
      for (const FieldSpec& f : r.fields) {
        if (!out.empty()) out += ", ";
        out += f.name[0] != '\0' ? f.name : "unused";
        const char* u = unit_text(f.unit, si);
        if (u[0] != '\0') out += std::string(" [") + u + "]";
      }
      return "each: " + out;
    }
    if (place != r.place) continue;
    for (const FieldSpec& f : r.fields) {
      if (key != f.name) continue;
      std::string out = f.meaning;
      const char* u = unit_text(f.unit, si);
      if (u[0] != '\0') out += std::string(" [") + u + "]";
      return out;
    }
  }
  return "";
}

class TomlWriter {
 public:
  explicit TomlWriter(std::ostringstream& out) : out_(out) {}

  // Writes the keys of one table: plain values first, then its subtables
  // and lists of tables, as TOML wants them.
  void table(const json& t, const std::string& header_path, const std::string& path, bool si) {
    for (const auto& [key, value] : t.items()) {
      if (value.is_object() || is_table_list(value)) continue;
      write_value(key, value, place_of(path), si);
    }
    for (const auto& [key, value] : t.items()) {
      const std::string header = join(header_path, key);
      if (value.is_object()) {
        out_ << "\n[" << header << "]\n";
        table(value, header, path.empty() ? key : path + "." + key, si);
      } else if (is_table_list(value)) {
        for (size_t i = 0; i < value.size(); ++i) {
          out_ << "\n[[" << header << "]]\n";
          table(value[i], header, join(path, key) + "[" + std::to_string(i) + "]", si);
        }
      }
    }
  }

 private:
  static bool is_table_list(const json& v) {
    return v.is_array() && !v.empty() && v[0].is_object();
  }

  void write_value(const std::string& key, const json& value, const std::string& place, bool si) {
    const std::string note = comment(place, key, si);
    if (value.is_array() && !value.empty() && value[0].is_array()) {
      out_ << key << " = [";
      if (!note.empty()) out_ << "  # " << note;
      out_ << "\n";
      for (const json& row : value) {
        out_ << "  [";
        for (size_t k = 0; k < row.size(); ++k) out_ << (k ? ", " : "") << scalar_text(row[k]);
        out_ << "],\n";
      }
      out_ << "]\n";
      return;
    }
    std::string text;
    if (value.is_array()) {
      text = "[";
      for (size_t k = 0; k < value.size(); ++k) text += (k ? ", " : "") + scalar_text(value[k]);
      text += "]";
    } else {
      text = scalar_text(value);
    }
    std::string line = key + " = " + text;
    if (!note.empty()) {
      if (line.size() < 40) line.resize(40, ' ');
      line += "  # " + note;
    }
    out_ << line << "\n";
  }

  std::ostringstream& out_;
};

bool is_si(const json& problem) {
  const auto it = problem.find("units");
  return it != problem.end() && it->is_string() && it->get<std::string>() == "si";
}

}  // namespace

NamedText parse_toml(const std::string& text) {
  NamedText out;
  try {
    const toml::table table = toml::parse(text);
    out.tree = table_to_json(table, "", out);
  } catch (const toml::parse_error& e) {
    const auto& begin = e.source().begin;
    throw InputFaultError{InputFault{static_cast<int>(begin.line), "",
                                     "column " + std::to_string(begin.column) + ": " +
                                         std::string(e.description())}};
  }
  return out;
}

NamedText parse_json(const std::string& text) {
  NamedText out;
  try {
    out.tree = json::parse(text);
  } catch (const json::parse_error& e) {
    throw InputFaultError{InputFault{0, "", std::string("not valid JSON: ") + e.what()}};
  }
  return out;
}

std::string write_toml(const json& tree) {
  std::ostringstream out;
  TomlWriter writer(out);
  const auto it = tree.find("problem");
  if (it != tree.end() && it->is_array()) {
    for (size_t p = 0; p < it->size(); ++p) {
      out << (p ? "\n" : "") << "[[problem]]\n";
      writer.table((*it)[p], "problem", "problem[" + std::to_string(p) + "]", is_si((*it)[p]));
    }
  } else {
    writer.table(tree, "", "", is_si(tree));
  }
  return out.str();
}

}  // namespace korven::model
