// A few records of the field table, enough for the named input's units and
// reference to be built and tried; the whole table takes the place of this.
#include "input/fields.h"

#include <cctype>
#include <limits>

namespace korven {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A required field: no default.
FieldSpec field(const char* classic, const char* name, const char* meaning, FieldType type,
                UnitKind unit, const char* range, double min, double max) {
  return FieldSpec{classic, name, meaning, type, unit, range, min, max, false, 0.0, {}, 0, "", ""};
}

// A count that the named input takes from the length of a list.
FieldSpec count(const char* classic, const char* name, const char* meaning, const char* list) {
  FieldSpec f =
      field(classic, name, meaning, FieldType::Int, UnitKind::Count, "0 or more", 0.0, kInf);
  f.has_default = true;
  f.count_of = list;
  return f;
}

std::vector<RecordSpec> build_table() {
  std::vector<RecordSpec> t;

  RecordSpec title{
      "TITLE", "title of the problem", "always, first record of each problem", "", true, false, {}};
  FieldSpec text = field("TITLE", "title", "title of the problem", FieldType::Text, UnitKind::None,
                         "", -kInf, kInf);
  text.width = 70;
  title.fields.push_back(text);
  t.push_back(title);

  RecordSpec control{
      "CONTROL", "unit system, options and counts", "always, once per problem", "", false, false,
      {}};
  FieldSpec iunit =
      field("IUNIT", "units", "unit system", FieldType::Int, UnitKind::Switch, "1 or 2", 1.0, 2.0);
  iunit.options = {{1, "english", "inches, feet, pounds"},
                   {2, "si", "meters, millimeters, kilonewtons"}};
  control.fields.push_back(iunit);
  control.fields.push_back(
      count("NSPEC", "", "number of specified deflections and slopes", "specified"));
  FieldSpec kep = field("KEP", "earth_pressure", "earth-pressure option", FieldType::Int,
                        UnitKind::Switch, "0 to 6", 0.0, 6.0);
  kep.has_default = true;
  kep.options = {{0, "none", "no earth pressure"},
                 {1, "specified", "active pressure given as points"},
                 {2, "triangular", "generated triangular distribution"},
                 {3, "fhwa", "apparent diagram for anchored walls (FHWA)"},
                 {4, "soil_movement", "generated below ZWIDTH, soil springs above"},
                 {5, "uniform_clay", "apparent diagram for anchored walls in uniform clay"},
                 {6, "terzaghi_peck", "apparent diagram for anchored walls (Terzaghi and Peck)"}};
  control.fields.push_back(kep);
  control.fields.push_back(count("NTIE", "", "number of tie backs", "tie_back"));
  t.push_back(control);

  RecordSpec wall{"WALL",
                  "increments, tolerances and widths of the wall",
                  "always, once per problem",
                  "wall",
                  false,
                  false,
                  {}};
  wall.fields.push_back(field("NINC", "increments", "number of increments along the wall",
                              FieldType::Int, UnitKind::Count, "1 to 409", 1.0, 409.0));
  wall.fields.push_back(field("DX", "increment_length", "increment length (station spacing)",
                              FieldType::Real, UnitKind::Length, "more than 0", 0.0, kInf));
  FieldSpec kit = field("KIT", "iteration_limit", "iteration limit", FieldType::Int,
                        UnitKind::Count, "0 to 9999", 0.0, 9999.0);
  kit.has_default = true;
  kit.default_value = 100.0;
  wall.fields.push_back(kit);
  wall.fields.push_back(
      field("", "", "read and not used", FieldType::Int, UnitKind::None, "", -kInf, kInf));
  t.push_back(wall);

  RecordSpec layer{"LAYERTOP",
                   "values at the top of a soil layer",
                   "NL times, after LAYER",
                   "soil.layer[]",
                   false,
                   false,
                   {}};
  layer.fields.push_back(field("GAM", "unit_weight", "total unit weight", FieldType::Real,
                               UnitKind::UnitWeight, "more than 0", 0.0, kInf));
  FieldSpec phi = field("PHI", "friction_angle", "friction angle", FieldType::Real, UnitKind::Angle,
                        "0 to 60", 0.0, 60.0);
  phi.has_default = true;
  layer.fields.push_back(phi);
  t.push_back(layer);

  RecordSpec point{"PYPOINT",
                   "one point of a user p-y curve",
                   "NPTS times, after PYUSER",
                   "py_curve[].points[]",
                   false,
                   true,
                   {}};
  point.fields.push_back(
      field("", "y", "deflection", FieldType::Real, UnitKind::Length, "", -kInf, kInf));
  point.fields.push_back(field("", "p", "soil resistance", FieldType::Real,
                               UnitKind::ForcePerLength, "", -kInf, kInf));
  t.push_back(point);
  return t;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

const char* unit_text(UnitKind kind, bool si) {
  switch (kind) {
    case UnitKind::None:
    case UnitKind::Count:
    case UnitKind::Switch:
    case UnitKind::Station:
      return "";
    case UnitKind::Length:
      return si ? "m" : "in";
    case UnitKind::Depth:
      return si ? "m" : "ft";
    case UnitKind::SectionLength:
    case UnitKind::SurchargeLength:
      return si ? "mm" : "in";
    case UnitKind::Area:
      return si ? "m2" : "in2";
    case UnitKind::SectionArea:
      return si ? "mm2" : "in2";
    case UnitKind::Inertia:
      return si ? "mm4" : "in4";
    case UnitKind::Force:
      return si ? "kN" : "lb";
    case UnitKind::ForcePerLength:
      return si ? "kN/m" : "lb/in";
    case UnitKind::Pressure:
    case UnitKind::Modulus:
      return si ? "kPa" : "psi";
    case UnitKind::UnitWeight:
    case UnitKind::SubgradeModulus:
      return si ? "kN/m3" : "pci";
    case UnitKind::Moment:
      return si ? "kN-m" : "lb-in";
    case UnitKind::Curvature:
      return si ? "1/m" : "1/in";
    case UnitKind::Angle:
      return "deg";
    case UnitKind::Slope:
      return "rad";
  }
  return "";
}

const char* unit_kind_name(UnitKind kind) {
  switch (kind) {
    case UnitKind::None:
      return "plain number";
    case UnitKind::Count:
      return "count";
    case UnitKind::Switch:
      return "option";
    case UnitKind::Station:
      return "station";
    case UnitKind::Length:
      return "length";
    case UnitKind::Depth:
      return "depth";
    case UnitKind::SectionLength:
      return "section dimension";
    case UnitKind::SurchargeLength:
      return "surcharge distance";
    case UnitKind::Area:
      return "area";
    case UnitKind::SectionArea:
      return "bar area";
    case UnitKind::Inertia:
      return "moment of inertia";
    case UnitKind::Force:
      return "force";
    case UnitKind::ForcePerLength:
      return "force per length";
    case UnitKind::Pressure:
      return "pressure";
    case UnitKind::Modulus:
      return "modulus";
    case UnitKind::UnitWeight:
      return "unit weight";
    case UnitKind::SubgradeModulus:
      return "subgrade modulus";
    case UnitKind::Moment:
      return "moment";
    case UnitKind::Curvature:
      return "curvature";
    case UnitKind::Angle:
      return "angle";
    case UnitKind::Slope:
      return "slope";
  }
  return "";
}

const std::vector<RecordSpec>& record_table() {
  static const std::vector<RecordSpec> table = build_table();
  return table;
}

const RecordSpec* find_record(std::string_view name) {
  for (const RecordSpec& r : record_table()) {
    if (same_name(r.name, name)) return &r;
  }
  return nullptr;
}

std::string describe_field(std::string_view record, size_t k) {
  const RecordSpec* r = find_record(record);
  if (r == nullptr || k >= r->fields.size()) return "";
  const FieldSpec& f = r->fields[k];
  std::string s = "field " + std::to_string(k + 1);
  if (*f.classic != '\0') s += std::string(" `") + f.classic + "`";
  return s + " (" + f.meaning + ")";
}

}  // namespace korven
