#include "model/toml_io.h"

#include <toml++/toml.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string_view>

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
  std::string text = v.dump();
  // JSON leaves DEL as it is; a TOML string must escape it.
  for (size_t at = text.find('\x7F'); at != std::string::npos; at = text.find('\x7F', at)) {
    text.replace(at, 1, "\\u007F");
  }
  return text;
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
  for (const RecordDef& r : record_table()) {
    if (r.tuple) {
      // A list of values: the record whose place is this key's list.
      const std::string list = place.empty() ? key + "[]" : place + "." + key + "[]";
      if (list != r.place) continue;
      std::string out;
      for (const FieldDef& f : r.fields) {
        if (!out.empty()) out += ", ";
        out += f.name[0] != '\0' ? f.name : "unused";
        const char* u = unit_text(f.unit, si);
        if (u[0] != '\0') out += std::string(" [") + u + "]";
      }
      return "each: " + out;
    }
    if (place != r.place) continue;
    for (const FieldDef& f : r.fields) {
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

// The code point of one whole UTF-8 sequence of two to four bytes; false for
// anything else (a lone continuation byte, an overlong form, a surrogate).
bool decode_utf8(std::string_view seq, uint32_t& code) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(seq[k]); };
  size_t n = 0;
  if (b(0) >= 0xC2 && b(0) <= 0xDF) {
    n = 2;
    code = b(0) & 0x1F;
  } else if (b(0) >= 0xE0 && b(0) <= 0xEF) {
    n = 3;
    code = b(0) & 0x0F;
  } else if (b(0) >= 0xF0 && b(0) <= 0xF4) {
    n = 4;
    code = b(0) & 0x07;
  } else {
    return false;
  }
  if (seq.size() != n) return false;
  for (size_t k = 1; k < n; ++k) code = (code << 6) | (b(k) & 0x3F);
  const uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
  return code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

// The TOML reader asks its whitespace test about characters that test was
// not made for (from U+00A0 on, wherever it looks for blanks: outside quoted
// texts, and over the rest of a faulty bare value) and then runs past a point
// it holds to be unreachable. So it is given none: a character beyond ASCII
// in a basic (double-quoted) text becomes its \u or \U escape, which the
// reader turns back into the same character; one in a comment becomes '?';
// one anywhere else (outside texts, in a literal text, after a backslash) is
// refused with the same kind of message as the reader's own faults. Should
// this scan take for a text what the reader does not, the reader meets only
// ASCII there.
std::string ascii_for_reader(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  enum class In { Plain, Comment, Basic, Literal, MultiBasic, MultiLiteral };
  In in = In::Plain;
  int line = 1;
  size_t line_start = 0;
  bool after_backslash = false;  // multi-line basic text: the character after a backslash
  bool skipping = false;         // multi-line basic text: blanks after a line-ending backslash
  char before = '\n';            // plain text: the last character that is not a blank
  auto quotes = [&](size_t i, char q) {
    size_t n = 0;
    while (i + n < text.size() && text[i + n] == q) ++n;
    return n;
  };
  size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a byte order mark, dropped
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const size_t start = i;
      for (++i; i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;) ++i;
      if (in == In::Comment) {
        out += '?';
        continue;
      }
      const bool escapable =
          (in == In::Basic || in == In::MultiBasic) && !after_backslash && !skipping;
      uint32_t code = 0;
      if (!escapable || !decode_utf8(std::string_view(text).substr(start, i - start), code)) {
        throw InputFaultError{
            InputFault{line, "",
                       "column " + std::to_string(start - line_start + 1) +
                           ": a character beyond ASCII is taken only in a double-quoted text or a "
                           "comment, written in UTF-8"}};
      }
      char escape[16];
      std::snprintf(escape, sizeof escape, code > 0xFFFF ? "\\U%08X" : "\\u%04X", code);
      out += escape;
      continue;
    }
    size_t step = 1;
    switch (in) {
      case In::Plain:
        // A quote opens a text only where a key or a value starts; after a
        // bare word it is a fault, and the reader runs on over what follows.
        if (c == '#') {
          in = In::Comment;
        } else if ((c == '"' || c == '\'') &&
                   std::string_view("\n=[,{.").find(before) != std::string_view::npos) {
          const bool multi = quotes(i, static_cast<char>(c)) >= 3;
          in = c == '"' ? (multi ? In::MultiBasic : In::Basic)
                        : (multi ? In::MultiLiteral : In::Literal);
          step = multi ? 3 : 1;
          before = static_cast<char>(c);
        } else if (c != ' ' && c != '\t' && c != '\r') {
          before = static_cast<char>(c);
        }
        break;
      case In::Comment:
        if (c == '\n') {
          in = In::Plain;
          before = '\n';
        }
        break;
      case In::Basic:
        if (c == '\\' && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0x80 &&
            text[i + 1] != '\n') {
          step = 2;
        } else if (c == '"' || c == '\n') {
          in = In::Plain;
        }
        break;
      case In::Literal:
        if (c == '\'' || c == '\n') in = In::Plain;
        break;
      case In::MultiBasic:
        if (skipping && c != ' ' && c != '\t' && c != '\r' && c != '\n') skipping = false;
        if (after_backslash) {
          after_backslash = false;
          skipping = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        } else if (c == '\\') {
          after_backslash = true;
        } else if (c == '"' && quotes(i, '"') >= 3) {
          // Up to two quotes of the text itself may stand before the closing three.
          step = std::min<size_t>(quotes(i, '"'), 5);
          in = In::Plain;
        }
        break;
      case In::MultiLiteral:
        if (c == '\'' && quotes(i, '\'') >= 3) {
          step = std::min<size_t>(quotes(i, '\''), 5);
          in = In::Plain;
        }
        break;
    }
    for (size_t k = i; k < i + step && k < text.size(); ++k) {
      out += text[k];
      if (text[k] == '\n') {
        ++line;
        line_start = k + 1;
      }
    }
    i += step;
  }
  return out;
}

}  // namespace

NamedText parse_toml(const std::string& text) {
  NamedText out;
  const std::string ascii = ascii_for_reader(text);
  try {
    const toml::table table = toml::parse(ascii);
    out.tree = table_to_json(table, "", out);
  } catch (const toml::parse_error& e) {
    const auto& begin = e.source().begin;
    throw InputFaultError{
        InputFault{static_cast<int>(begin.line), "",
                   "column " + std::to_string(begin.column) + ": " + std::string(e.description())}};
  }
  return out;
}

NamedText parse_json(const std::string& text) {
  NamedText out;
  try {
    out.tree = json::parse(text);
  } catch (const json::exception& e) {
    // A syntax error, or a number beyond a double ("1e400").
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
