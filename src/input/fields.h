// The one description of every record and field of the input data file.
// The reader names fields from it in its messages; the named input (TOML,
// JSON), its schema, the input reference and the templates are built from
// it, so none of them can drift from what the reader takes.
//
// The table is immutable: it is built once, on first use, and only read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korven {

// How a field's value is written in the classic file.
enum class FieldType {
  Int,   // integer
  Real,  // real number
  Text,  // text (fixed-width line or free-format word)
};

// What a value measures. Each kind has one unit in the English system and
// one in SI (see unit_text()); the named input converts any unit of the same
// kind into it.
enum class UnitKind {
  None,             // a plain number without unit (factor, ratio, strain, multiplier)
  Count,            // a number of items
  Switch,           // an integer code with listed meanings (see FieldDef::options)
  Station,          // a station number along the wall (0 at the top)
  Length,           // length along the wall, deflection, width: in | m
  Depth,            // depth of a section or support below the wall top: ft | m
  SectionLength,    // cross-section dimension: in | mm
  SurchargeLength,  // distance of a listed surcharge: in | mm
  Area,             // area of a tie back or strut: in2 | m2
  SectionArea,      // area of a bar or strand: in2 | mm2
  Inertia,          // moment of inertia of a cross section: in4 | mm4
  Force,            // force: lb | kN
  ForcePerLength,   // force per length of wall, line load, spring stiffness: lb/in | kN/m
  Pressure,         // pressure, stress, strength: psi | kPa
  Modulus,          // elastic modulus: psi | kPa
  UnitWeight,       // unit weight: pci | kN/m3
  SubgradeModulus,  // modulus of subgrade reaction: pci | kN/m3
  Moment,           // moment, rotational stiffness: lb-in | kN-m
  Curvature,        // curvature: 1/in | 1/m
  Angle,            // angle: deg
  Slope,            // slope of the wall: rad
};

// Unit text of a kind in one system ("in", "kN/m3"; "" for None, Count,
// Switch and Station).
const char* unit_text(UnitKind kind, bool si);
// Short description of a kind ("length", "unit weight").
const char* unit_kind_name(UnitKind kind);

// One meaning of a switch or option field: its value and its word in the
// named input ("soft clay", "fhwa").
struct FieldOption {
  int value;            // the integer the classic file holds
  const char* word;     // the word of the named input
  const char* meaning;  // one line for the reference
};

// One field of a record.
struct FieldDef {
  const char* classic;   // classic name ("KIT"); "" for a field without one
  const char* name;      // readable name in the named input ("iteration_limit");
                         // "" for a field that is read and not used
  const char* meaning;   // its meaning in one line ("iteration limit")
  FieldType type;        // how the classic file writes it
  UnitKind unit;         // what it measures
  const char* range;     // allowed values in words ("1 or more", "0 to 20"); "" when any
  double min;            // smallest allowed value (checked by the named input); -inf when none
  double max;            // largest allowed value; +inf when none
  bool has_default;      // the named input may leave it out
  double default_value;  // the value then taken
  std::vector<FieldOption> options;  // words of a switch or option field; empty otherwise
  int width;                         // text fields: the characters kept
  const char* count_of;              // the field is the length of this list of the named input
                                     // (a key path, "[]" standing for the current element:
                                     // "tie_back", "soil.layer", "py_curve[].points"); "" otherwise
  const char* fallback;  // left out of the named input, it takes the value of this field
                         // of the same place ("unit_weight" for "unit_weight_bottom"); "" none
};

// One record of the input data file.
struct RecordDef {
  const char* name;      // classic record name, as the reader's messages print it ("WALL")
  const char* title;     // what it holds, in a few words
  const char* presence;  // when and how often it appears, in words
  const char* place;     // where its fields go in the named input: a key path ("wall",
                         // "soil.layer[]", "py_curve[].points[]"; "" the problem itself)
  bool fixed_text;       // a fixed-width text line rather than a free-format record
  bool tuple;            // the record is one element of a list of plain arrays in the
                         // named input ([y, p]), its fields in order
  std::vector<FieldDef> fields;
};

// Every record, in file order within a problem.
const std::vector<RecordDef>& record_table();

// A design value the named input may give beyond the records: one list per
// problem under the table "design", one value per element of a list of the
// problem. No record carries it and it changes nothing in the analysis; the
// design check of the results weighs the analysis against it.
struct DesignKeyDef {
  const char* name;     // key in the table "design" ("allowable_stress")
  const char* meaning;  // its meaning in one line
  UnitKind unit;        // what each value measures
  const char* per;      // the list of the problem it has one value per ("cross_section")
};

// Every design value, in the order a written input lists them.
const std::vector<DesignKeyDef>& design_key_table();

// The record of that classic name, or nullptr.
const RecordDef* find_record(std::string_view name);

// "field 8 `KIT` (iteration limit)" for field index k (0-based) of a record,
// or "" when the record or field is not in the table.
std::string describe_field(std::string_view record, size_t k);

}  // namespace korven
