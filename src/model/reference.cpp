/*
 * Builds the input reference in two forms: one Markdown document, and plain text for a single
 * record or an index of all records. Both walk record_table() and turn each RecordDef and its
 * FieldDefs into rows of words through the shared helpers (form_text, place_text, named_text,
 * default_text, type_text). The rows are then laid out by md_table or by text_table.
 * reference_markdown places fixed prose (kIntroduction, kSigns, kUnitRules) between tables of unit
 * kinds, unit names, records, design keys and kLimits, in that order. reference_text looks a
 * record up by its name, then by its place in the named input, and otherwise throws ReferenceError
 * listing names that are close by edit distance.
 */
#include "model/reference.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>
#include <vector>

#include "engine/station_array.h"
#include "input/control_tables.h"
#include "input/fields.h"
#include "input/row_tables.h"
#include "input/soil_tables.h"
#include "model/units.h"
#include "pressure/pressure_tables.h"
#include "sections/section_tables.h"
#include "solver/py_table.h"

namespace korven::model {
namespace {

// The unit kinds shown in the Units table of the Markdown; the rows follow the order of this
// array.
constexpr std::array<UnitKind, 17> kUnitKinds = {
    UnitKind::Length,          UnitKind::Depth,   UnitKind::SectionLength,
    UnitKind::SurchargeLength, UnitKind::Area,    UnitKind::SectionArea,
    UnitKind::Inertia,         UnitKind::Force,   UnitKind::ForcePerLength,
    UnitKind::Pressure,        UnitKind::Modulus, UnitKind::UnitWeight,
    UnitKind::SubgradeModulus, UnitKind::Moment,  UnitKind::Curvature,
    UnitKind::Angle,           UnitKind::Slope};

// One limit of the tables the engine keeps.
struct Limit {
  // Shown in the Items column of the Limits table.
  const char* what;  // what is counted
  // Shown in the Most column of the Limits table.
  int most;          // the largest number taken
};

// The table sizes of the engine; a count beyond one stops the run with
// TOO MUCH DATA FOR AVAILABLE STORAGE.
constexpr std::array<Limit, 17> kLimits = {{
    {"increments along the wall (`NINC`)", kMaxIncrements},
    {"specified deflections and slopes", kMaxSpecPoints},
    {"wall sections", kMaxWallSections},
    {"cross sections", kMaxSections},
    {"user-defined nonlinear EI sets", kMaxEiSets},
    {"points of one EI set", kMaxSetPoints},
    {"bars, strands or listed values of one cross section", kMaxBars},
    {"load rows", kMaxLoadRows},
    {"restraint rows", kMaxRestraintRows},
    {"tie backs and struts together", kMaxSupports},
    {"wale records", kMaxWaleRecords},
    {"p-y modification rows", kMaxPyModRows},
    {"points of a specified earth-pressure diagram", kMaxEpPoints},
    {"listed surcharge loads", kMaxSurLoads},
    {"soil layers", kMaxSoilLayers},
    {"p-y curves, given and generated together", kMaxPyCurves},
    {"points of one p-y curve", kMaxPyPoints},
}};

// A text in Markdown's code font, or as it is in plain text.
std::string code(std::string_view s, bool md) {
  return md ? "`" + std::string(s) + "`" : std::string(s);
}

// Goes through unsigned char because std::tolower of a negative char is undefined; used for
// case-blind comparison of places and for anchors.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Record names are looked up upper-cased, so a record may be asked for in any case.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A place of the named input without its list marks: "soil.layer".
std::string bare_place(std::string_view place) {
  // Each "[]" pair is dropped by skipping its second character, so "py_curve[].points[]" becomes
  // "py_curve.points"; a lone "[" or "]" is kept.
  std::string out;
  for (size_t i = 0; i < place.size(); ++i) {
    if (place.compare(i, 2, "[]") == 0) {
      ++i;
      continue;
    }
    out += place[i];
  }
  return out;
}

// UnitKind::None with false gives a bare number with no unit, as defaults and option values are
// shown.
std::string number(double v) { return format_quantity(v, UnitKind::None, false); }

std::string type_text(const FieldDef& f) {
  switch (f.type) {
    case FieldType::Int:
      return "integer";
    case FieldType::Real:
      return "real";
    case FieldType::Text:
      // A width of 0 means the text has no stated length, so none is printed.
      return f.width > 0 ? "text, " + std::to_string(f.width) + " characters" : "text";
  }
  // Reached only if type holds none of the three enumerators, since the switch has no default.
  return "";
}

// The readable name of field k as the field table shows it.
std::string named_text(const RecordDef& r, size_t k, bool md) {
  // A field whose name is the empty string has no key in the named input; its Named cell stays
  // empty.
  const FieldDef& f = r.fields[k];
  if (*f.name == '\0') return "";
  // Fields of a tuple record are positions in an array, so they are numbered from 1: the second
  // field "p" shows as "item 2: p".
  if (r.tuple) return "item " + std::to_string(k + 1) + ": " + code(f.name, md);
  return code(f.name, md);
}

std::string default_text(const FieldDef& f, bool md) {
  // The checks run in this order, so a count field reads "length of ..." even when it also has a
  // name or a default.
  if (*f.count_of != '\0') return "length of " + code(f.count_of, md);
  if (*f.name == '\0') return "not in the named input";
  if (*f.fallback != '\0') return "as " + code(f.fallback, md);
  if (!f.has_default) return "required";
  // An option whose value equals the default shows its word with the number in parentheses; with
  // no such option the bare number is shown.
  for (const FieldOption& o : f.options) {
    if (o.value == f.default_value) return code(o.word, md) + " (" + number(f.default_value) + ")";
  }
  return number(f.default_value);
}

std::string form_text(const RecordDef& r) {
  if (r.fixed_text) {
    // A text-line record is described by the width of its first field; a record with no fields
    // gives 0.
    const int width = r.fields.empty() ? 0 : r.fields.front().width;
    return "a text line: its first " + std::to_string(width) + " characters";
  }
  const size_t n = r.fields.size();
  return "a free-format record of " +
         (n == 1 ? std::string("one value") : std::to_string(n) + " values");
}

// Where the fields of a record go in the named input, in words.
std::string place_text(const RecordDef& r, bool md) {
  const std::string place = r.place;
  if (place.empty()) return "keys of the problem itself, at the top level";
  const std::string path = bare_place(place);
  // A place ending in "[]" is a repeated record, a list of tables.
  const bool list = place.size() >= 2 && place.compare(place.size() - 2, 2, "[]") == 0;
  // Takes the place of a tuple record to end in "[]". Example: place "py_curve[].points[]" with
  // fields y, p gives "one array [y, p] of the list py_curve[].points (TOML: points = [[y, p],
  // ...] in each [[py_curve]])".
  if (r.tuple) {
    std::string items;
    for (size_t k = 0; k < r.fields.size(); ++k) {
      // An unnamed item shows as "_" so that the positions of the other items stay right.
      items += (k == 0 ? "" : ", ") + std::string(*r.fields[k].name ? r.fields[k].name : "_");
    }
    // The TOML key is the last part of the bare path; with no dot the whole path is the key and no
    // enclosing table is named.
    const size_t dot = path.rfind('.');
    const std::string key = dot == std::string::npos ? path : path.substr(dot + 1);
    std::string s = "one array " + code("[" + items + "]", md) + " of the list " +
                    code(place.substr(0, place.size() - 2), md) +
                    " (TOML: " + code(key + " = [[" + items + "], ...]", md);
    if (dot != std::string::npos) {
      // The parent is cut from the raw place, not the bare path, so that it keeps its list mark
      // and shows as [[...]] rather than [...].
      const std::string parent = place.substr(0, place.rfind('.'));
      const bool parent_list =
          parent.size() >= 2 && parent.compare(parent.size() - 2, 2, "[]") == 0;
      const std::string header = bare_place(parent);
      s += " in each " + code(parent_list ? "[[" + header + "]]" : "[" + header + "]", md);
    }
    return s + ")";
  }
  if (list) {
    // Example: "soil.layer[]" gives "one table of the list soil.layer (TOML: [[soil.layer]])".
    return "one table of the list " + code(place.substr(0, place.size() - 2), md) +
           " (TOML: " + code("[[" + path + "]]", md) + ")";
  }
  // Example: "wall" gives "the table wall (TOML: [wall])".
  return "the table " + code(place, md) + " (TOML: " + code("[" + path + "]", md) + ")";
}

// ----- Markdown

std::string cell(std::string_view s) {
  // A "|" is escaped so that it cannot split the row into extra columns; an empty cell shows an em
  // dash.
  std::string out;
  for (char c : s) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out.empty() ? "—" : out;
}

// Only body cells go through cell(); header texts are written as given, and the separator line has
// one column per header.
void md_table(std::ostringstream& o, const std::vector<std::string>& head,
              const std::vector<std::vector<std::string>>& rows) {
  o << "|";
  for (const std::string& h : head) o << " " << h << " |";
  o << "\n|";
  for (size_t i = 0; i < head.size(); ++i) o << "---|";
  o << "\n";
  for (const auto& row : rows) {
    o << "|";
    for (const std::string& c : row) o << " " << cell(c) << " |";
    o << "\n";
  }
}

// The link target of a record heading: its name lower-cased, as the record index links to it.
std::string anchor(std::string_view name) { return lower(name); }

// Ends just before the table of unit kinds that reference_markdown writes right after it.
constexpr const char* kIntroduction = R"(# Input reference

This is the reference of the input data file that `korven run` reads, and of
the named input (TOML or JSON) that describes the same problem with readable
names. It is written from the program's own table of records and fields:
`korven reference --markdown` prints it, and `korven reference RECORD` shows
one record in the terminal.

- [The input data file](#the-input-data-file)
- [Units](#units)
- [Depths and signs](#depths-and-signs)
- [The named input](#the-named-input)
- [Records](#records)
- [Limits](#limits)

## The input data file

An input data file holds one or more problems, one after the other. Each
problem is a sequence of records in a fixed order; which records appear, and
how often, follows from the counts and options of its `CONTROL` record and is
said under each record below (*Appears*). The last record of a problem,
`CONTINUE`, says whether another problem follows.

Every record but the text lines is a **free-format record**, one list of
values:

- A record starts on a new line and takes as many lines as its values need.
  Whatever is left on its last line after its last value is ignored, so a
  comment may follow the values.
- Values are separated by blanks, by a comma, or by a comma with blanks
  around it.
- `r*v` stands for r copies of the value v: `3*0` is `0 0 0`.
- An empty value between two commas, or `r*` alone, leaves that many fields
  unchanged; a slash `/` ends the record and leaves every field not yet read
  unchanged. A field left unchanged keeps the value it held before: from the
  record of the same kind read last, possibly in an earlier problem of the
  file. Write every value unless you mean to keep the earlier one.
- An integer field takes an optional sign and digits. A real field takes an
  integer or a decimal number with an optional exponent (`1.2E6`, `1.2D6`).
- A text field takes a quoted text (between apostrophes or quotation marks)
  or a word that ends at a blank, a comma or a slash; a longer text is cut to
  the field's width.

**Text lines** (the title and the names of cross sections) are read as they
stand: the first characters of one line, as many as the field's width, with
no quotes or separators.

## Units

`IUNIT` of the `CONTROL` record chooses the unit system of the whole problem:

| `IUNIT` | System | Dimensions: increment length, deflections, wall height, widths | Depths of wall sections and supports | Forces |
|---|---|---|---|---|
| 1 | English | inches | feet | pounds |
| 2 | SI | meters | meters | kilonewtons |

A *dimension* is a length in the first unit of the system; a *depth* is the
depth of a wall section, tie back or strut, which the English system gives in
feet. The engine turns a depth into a station by rounding depth / `DX` to the
nearest whole number, after multiplying the depth by 12 in the English
system. In SI, cross-section dimensions and the distances of listed
surcharges are given in millimeters.

Each field below gives its unit in both systems. The kinds of values and
their units:

)";

// Starts with a newline to close the table before it, and ends in front of the table of unit
// names.
constexpr const char* kSigns = R"(
## Depths and signs

- **Depths** are measured downward. Three references are used side by side
  and never mixed: below the top of the wall, below the excavation line and
  below the ground surface of one side. The depths of the input are below the
  top of the wall unless a field says otherwise.
- **Stations** number the points of the wall: station 0 is its top, station
  `NINC` its tip, station j lies at depth j × `DX`.
- **Deflection**, transverse loads, earth-pressure loads and the net force
  are positive toward the excavation side, the direction in which the earth
  pressure pushes. The slope is the derivative of the deflection with depth.
  The soil reaction is negative where it pushes back against a positive
  deflection; a user p-y curve gives a resistance p of the opposite sign to
  its deflection y.
- **Axial load** is positive in compression in the input (the engine keeps
  it tension-positive inside).
- **Angles** are in degrees: friction angles, the inclination of a tie back
  or strut to the horizontal, the slopes of the ground. A specified slope of
  the wall is in radians.

## The named input

The named input holds the same problem as the input data file, with a
readable name for each field, in TOML or JSON. Under each record below,
*Named input* says where its fields go, and the column *Named* gives each
field's key.

- A record that appears once is a table (TOML `[wall]`); a record that
  repeats is a list of tables (TOML `[[soil.layer]]`, a JSON array of
  objects); a record of a few numbers that repeats (a point of a curve) is
  a list of arrays (`points = [[y, p], ...]`).
- A count that the input data file writes before a list is not written in
  the named input: it is the length of the list (*Default*: "length of").
- A field with a default may be left out; "as `name`" means that it then
  takes the value of that field of the same table.
- A field with options takes its word or its integer.
- A value is either a number, in the field's unit in the problem's unit
  system, or a text of a number and a unit, which is converted: `"30 ft"`,
  `"9.5 m"`, `"18 kN/m3"`, `"25 deg"`, `"1.2e6 psi"`. Any unit that measures
  the same thing is taken, from either system. Counts, stations, options and
  plain numbers take no unit.

Unit names that a value may carry:

)";

// Follows the table of unit names.
constexpr const char* kUnitRules = R"(
Names are joined with `-`, `*` or `·` and divided by one `/` (`kN/m3`,
`lb-in`, `kN*m`, `1/ft`); a name may carry a power 1 to 4 (`in2`, `m^3`,
`in⁴`). SI names keep their case (`kN`, `MPa`: `kn` is refused rather than
guessed); English names take any case (`PSI`). A number is written without
thousands separators and with a decimal point. Conversions use 1 in =
0.0254 m, 1 ft = 0.3048 m, 1 lb = 4.4482216152605 N and 1 kip = 1000 lb
exactly.
)";

void md_record(std::ostringstream& o, const RecordDef& r) {
  std::string title = r.title;
  // The title's first letter is raised and a period added, so the title reads as a sentence under
  // the heading.
  if (!title.empty())
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
  o << "\n### " << r.name << "\n\n" << title << ".\n\n";
  o << "- *Appears:* " << r.presence << "\n";
  o << "- *Form:* " << form_text(r) << "\n";
  o << "- *Named input:* " << place_text(r, true) << "\n\n";
  std::vector<std::vector<std::string>> rows;
  for (size_t k = 0; k < r.fields.size(); ++k) {
    const FieldDef& f = r.fields[k];
    rows.push_back({std::to_string(k + 1), *f.classic ? code(f.classic, true) : "",
                    named_text(r, k, true), f.meaning, type_text(f), unit_text(f.unit, false),
                    unit_text(f.unit, true), f.range, default_text(f, true)});
  }
  md_table(o, {"#", "Classic", "Named", "Meaning", "Type", "English", "SI", "Range", "Default"},
           rows);
  // After the field table, each field that has options gets its own table of value, word and
  // meaning.
  for (size_t k = 0; k < r.fields.size(); ++k) {
    const FieldDef& f = r.fields[k];
    if (f.options.empty()) continue;
    o << "\n";
    // A field with no named key is labelled by its classic name alone; a field with both shows the
    // classic name in parentheses.
    o << "Options of " << (*f.name ? code(f.name, true) : code(f.classic, true));
    if (*f.name && *f.classic) o << " (" << code(f.classic, true) << ")";
    o << ":\n\n";
    std::vector<std::vector<std::string>> opts;
    for (const FieldOption& x : f.options) {
      opts.push_back({std::to_string(x.value), code(x.word, true), x.meaning});
    }
    md_table(o, {"Value", "Word", "Meaning"}, opts);
  }
}

// ----- plain text

// Columns padded to their widest cell, two blanks apart.
void text_table(std::ostringstream& o, const std::vector<std::vector<std::string>>& rows,
                const std::string& indent) {
  std::vector<size_t> width;
  for (const auto& row : rows) {
    // Rows may differ in length; the widths grow to cover the longest row.
    width.resize(std::max(width.size(), row.size()), 0);
    for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  }
  for (const auto& row : rows) {
    std::string line = indent;
    for (size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      // Each cell but the last is padded to its column width plus two blanks: width 5 and cell
      // "ab" add 5 blanks. The last cell is not padded.
      if (c + 1 < row.size()) line += std::string(width[c] - row[c].size() + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    o << line << "\n";
  }
}

// Plain text has no em dash from cell(), so an empty cell is shown as "-" to keep the column
// visible.
std::string dash(std::string s) { return s.empty() ? "-" : s; }

void text_record(std::ostringstream& o, const RecordDef& r) {
  o << r.name << ": " << r.title << "\n";
  text_table(
      o,
      {{"Appears:", r.presence}, {"Form:", form_text(r)}, {"Named input:", place_text(r, false)}},
      "  ");
  o << "\n";
  // Meaning is the last column here, unlike in the Markdown, since it is the longest text and is
  // never padded.
  std::vector<std::vector<std::string>> rows = {
      {"#", "Classic", "Named", "Type", "English", "SI", "Range", "Default", "Meaning"}};
  for (size_t k = 0; k < r.fields.size(); ++k) {
    const FieldDef& f = r.fields[k];
    rows.push_back({std::to_string(k + 1), dash(f.classic), dash(named_text(r, k, false)),
                    type_text(f), dash(unit_text(f.unit, false)), dash(unit_text(f.unit, true)),
                    dash(f.range), default_text(f, false), f.meaning});
  }
  text_table(o, rows, "  ");
  for (const FieldDef& f : r.fields) {
    if (f.options.empty()) continue;
    o << "\n  Options of " << (*f.name ? f.name : f.classic);
    if (*f.name && *f.classic) o << " (" << f.classic << ")";
    o << ":\n";
    std::vector<std::vector<std::string>> opts;
    for (const FieldOption& x : f.options) {
      opts.push_back({std::to_string(x.value), x.word, x.meaning});
    }
    text_table(o, opts, "    ");
  }
}

std::string text_index() {
  std::ostringstream o;
  o << "Records of the input data file, in file order. 'korven reference RECORD' shows\n"
       "one record: RECORD is its name in any case or its place in the named input.\n\n";
  std::vector<std::vector<std::string>> rows;
  for (const RecordDef& r : record_table()) {
    // Top-level records, which have an empty place, are shown as "(top level)".
    rows.push_back({r.name, r.title, *r.place ? bare_place(r.place) : "(top level)"});
  }
  text_table(o, rows, "  ");
  return o.str();
}

size_t edit_distance(std::string_view a, std::string_view b) {
  // Levenshtein distance kept in a single row: diagonal holds the previous row's value at j-1
  // before it is overwritten. Example: "layr" and "layer" are 1 apart.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// A name or place close to what was asked: two edits away, or one holding
// the other.
bool close_to(const std::string& asked, const std::string& name) {
  // An empty name is refused; otherwise any text of one or two characters would be within two
  // edits of it.
  if (name.empty()) return false;
  if (edit_distance(asked, name) <= 2) return true;
  // Containment counts only for texts of 3 characters or more, so that "so" does not match every
  // place holding those letters.
  return asked.size() >= 3 &&
         (name.find(asked) != std::string::npos || asked.find(name) != std::string::npos);
}

}  // namespace

std::string reference_markdown() {
  std::ostringstream o;
  o << kIntroduction;
  std::vector<std::vector<std::string>> kinds;
  for (UnitKind k : kUnitKinds) {
    kinds.push_back({unit_kind_name(k), unit_text(k, false), unit_text(k, true)});
  }
  // Each kind of value with its unit in both systems, right after the prose that introduces it.
  md_table(o, {"Value", "English", "SI"}, kinds);
  o << kSigns;
  std::vector<std::vector<std::string>> names;
  // One row per measured quantity, listing every unit name that a value of the named input may
  // carry.
  for (const UnitGroup& g : unit_names()) {
    std::string list;
    for (const std::string& n : g.names) list += (list.empty() ? "" : ", ") + code(n, true);
    names.push_back({g.quantity, list});
  }
  md_table(o, {"Measures", "Names"}, names);
  o << kUnitRules;

  o << "\n## Records\n\nIn file order within a problem:\n\n";
  std::vector<std::vector<std::string>> index;
  for (const RecordDef& r : record_table()) {
    // Each index entry links to its record's heading. Unlike the plain-text index, the place is
    // shown raw, with its list marks.
    index.push_back({"[" + std::string(r.name) + "](#" + anchor(r.name) + ")", r.title,
                     *r.place ? code(r.place, true) : "top level"});
  }
  md_table(o, {"Record", "Holds", "Named input"}, index);
  // The full section of each record, in the order of record_table().
  for (const RecordDef& r : record_table()) md_record(o, r);

  o << "\n## Design values\n\nThe named input may give, in the table `design` of a problem, "
       "capacities that\nno record carries: they change nothing in the analysis, and the "
       "design check of\nthe results (summary, results document, page) weighs the stresses "
       "and support\nforces against them. Each key holds a list with one value per element of "
       "a list\nof the problem, in order, at most as many as it has; a value is 0 or more. A "
       "later\nproblem that leaves a key out keeps the earlier list. Translated into classic\n"
       "records they are left out, with a note.\n\n";
  std::vector<std::vector<std::string>> design;
  for (const DesignKeyDef& k : design_key_table()) {
    design.push_back({code(std::string("design.") + k.name, true), k.meaning,
                      std::string(unit_text(k.unit, false)) + " | " + unit_text(k.unit, true),
                      "one per " + code(k.per, true)});
  }
  md_table(o, {"Key", "Meaning", "Unit", "Length"}, design);

  o << "\n## Limits\n\nThe engine's tables hold at most these numbers of items; a count beyond "
       "one\nstops the run with TOO MUCH DATA FOR AVAILABLE STORAGE.\n\n";
  std::vector<std::vector<std::string>> limits;
  // Limits are listed in the order of kLimits.
  for (const Limit& l : kLimits) limits.push_back({l.what, std::to_string(l.most)});
  md_table(o, {"Items", "Most"}, limits);
  // The iteration and sublayer limits come from the engine's constants, so the text follows them
  // if they change.
  o << "\nAn iteration limit `KIT` above " << kMaxIterations
    << " is refused as an input error: the monitoring file\n"
       "numbers the iterations in four digits.\n\n"
       "The earth-pressure generator cuts the soil profile at the excavation line and at\n"
       "the water table of the backfill; more than "
    << kMaxSublayers << " sublayers stop the run with stop code 2.\n";
  return o.str();
}

std::string reference_text(std::string_view record) {
  std::string asked(record);
  while (!asked.empty() && std::isspace(static_cast<unsigned char>(asked.back()))) asked.pop_back();
  while (!asked.empty() && std::isspace(static_cast<unsigned char>(asked.front()))) {
    asked.erase(asked.begin());
  }
  if (asked.empty()) return text_index();
  std::ostringstream o;
  // First a record name, in any case.
  if (const RecordDef* r = find_record(upper(asked))) {
    text_record(o, *r);
    return o.str();
  }
  // Then a place of the named input, compared without list marks and case, so "Soil.Layer" and
  // "soil.layer[]" find the same records.
  const std::string place = lower(bare_place(asked));
  bool found = false;
  for (const RecordDef& r : record_table()) {
    // Top-level records are skipped. Without this, a request of "[]", whose bare place is empty,
    // would match every one of them.
    if (*r.place == '\0' || lower(bare_place(r.place)) != place) continue;
    // Several records may share a place; each is printed, with blank lines between them.
    if (found) o << "\n";
    text_record(o, r);
    found = true;
  }
  if (found) return o.str();

  std::vector<std::string> close;
  for (const RecordDef& r : record_table()) {
    // Suggestions are looked for both by record name (upper case) and by place (lower case).
    // Top-level records can match only by name, since close_to refuses their empty place.
    if (close_to(upper(asked), r.name) || close_to(place, lower(bare_place(r.place)))) {
      close.emplace_back(r.name);
    }
  }
  std::string message = "no record \"" + asked + "\" in the input data file";
  if (!close.empty()) {
    message += "; close names:";
    for (const std::string& n : close) message += " " + n;
  }
  // The message lists any close names and points to the index command.
  throw ReferenceError(message + "\n'korven reference' lists the records");
}

}  // namespace korven::model
