/*
 * Reads value texts such as "18 kN/m3", checks that their unit measures what a field's kind needs,
 * and converts them into that field's unit in the English or SI system. A fixed table gives each
 * unit name a factor in meters, newtons and radians and its powers of length, force and angle.
 * parse_unit multiplies these across a compound unit, and to_field_unit divides the result by the
 * factor of the field's own unit, which it parses from unit_text. The same table feeds the
 * messages on unknown names and the grouped list from unit_names.
 */
#include "model/units.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace korven::model {
namespace {

// Powers of length, force and angle that a unit measures.
struct Dim {
  int length;  // power of length
  int force;   // power of force
  int angle;   // power of angle
  bool operator==(const Dim& o) const {
    return length == o.length && force == o.force && angle == o.angle;
  }
  bool operator!=(const Dim& o) const { return !(*this == o); }
};

constexpr Dim kLength{1, 0, 0};
constexpr Dim kForce{0, 1, 0};
// Pressure is force over area, so length has power -2; unit weight is force over volume, so -3.
constexpr Dim kStress{-2, 1, 0};
constexpr Dim kWeight{-3, 1, 0};
constexpr Dim kAngle{0, 0, 1};

// Exact definitions: the international inch and foot, the avoirdupois
// pound-force; pi to more digits than a long double holds.
constexpr long double kInch = 0.0254L;            // m
constexpr long double kFoot = 0.3048L;            // m
constexpr long double kPound = 4.4482216152605L;  // N
constexpr long double kPi = 3.14159265358979323846264338327950288L;

// One unit name the reader takes.
struct UnitName {
  const char* name;    // as written
  bool english;        // any case is taken ("PSI"); SI names keep their case
  bool alias;          // another spelling of the name before it, left out of short lists
  long double factor;  // its size in meters, newtons and radians
  Dim dim;             // what it measures
  const char* group;   // the quantity it is listed under
};

// The 43 must equal the number of entries. taken_names starts a new group whenever the group
// changes between non-alias entries, so non-alias names of one quantity must stay together; the
// spelled-out metric names at the end are all aliases and do not split groups. A worked factor:
// psi is 4.4482216152605 / 0.00064516, about 6894.757 Pa.
constexpr std::array<UnitName, 43> kNames = {{
    {"in", true, false, kInch, kLength, "length"},
    {"inch", true, true, kInch, kLength, "length"},
    {"inches", true, true, kInch, kLength, "length"},
    {"ft", true, false, kFoot, kLength, "length"},
    {"foot", true, true, kFoot, kLength, "length"},
    {"feet", true, true, kFoot, kLength, "length"},
    {"m", false, false, 1.0L, kLength, "length"},
    {"mm", false, false, 0.001L, kLength, "length"},
    {"cm", false, false, 0.01L, kLength, "length"},
    {"lb", true, false, kPound, kForce, "force"},
    {"lbs", true, true, kPound, kForce, "force"},
    {"lbf", true, true, kPound, kForce, "force"},
    {"kip", true, false, 1000.0L * kPound, kForce, "force"},
    {"kips", true, true, 1000.0L * kPound, kForce, "force"},
    {"N", false, false, 1.0L, kForce, "force"},
    {"kN", false, false, 1.0e3L, kForce, "force"},
    {"MN", false, false, 1.0e6L, kForce, "force"},
    {"psi", true, false, kPound / (kInch * kInch), kStress, "pressure"},
    {"ksi", true, false, 1000.0L * kPound / (kInch * kInch), kStress, "pressure"},
    {"psf", true, false, kPound / (kFoot * kFoot), kStress, "pressure"},
    {"ksf", true, false, 1000.0L * kPound / (kFoot * kFoot), kStress, "pressure"},
    {"Pa", false, false, 1.0L, kStress, "pressure"},
    {"kPa", false, false, 1.0e3L, kStress, "pressure"},
    {"MPa", false, false, 1.0e6L, kStress, "pressure"},
    {"GPa", false, false, 1.0e9L, kStress, "pressure"},
    {"pcf", true, false, kPound / (kFoot * kFoot * kFoot), kWeight, "unit weight"},
    {"pci", true, false, kPound / (kInch * kInch * kInch), kWeight, "unit weight"},
    {"deg", true, false, kPi / 180.0L, kAngle, "angle"},
    {"degree", true, true, kPi / 180.0L, kAngle, "angle"},
    {"degrees", true, true, kPi / 180.0L, kAngle, "angle"},
    {"rad", true, false, 1.0L, kAngle, "angle"},
    {"radian", true, true, 1.0L, kAngle, "angle"},
    {"radians", true, true, 1.0L, kAngle, "angle"},
    // Spelled-out metric names, for those who write them.
    {"meter", true, true, 1.0L, kLength, "length"},
    {"meters", true, true, 1.0L, kLength, "length"},
    {"metre", true, true, 1.0L, kLength, "length"},
    {"metres", true, true, 1.0L, kLength, "length"},
    {"millimeter", true, true, 0.001L, kLength, "length"},
    {"millimeters", true, true, 0.001L, kLength, "length"},
    {"millimetre", true, true, 0.001L, kLength, "length"},
    {"millimetres", true, true, 0.001L, kLength, "length"},
    {"newton", true, true, 1.0L, kForce, "force"},
    {"newtons", true, true, 1.0L, kForce, "force"},
}};

// The names of what a unit measures, by its powers.
struct DimName {
  Dim dim;           // powers
  const char* name;  // "unit weight"
};
// A compound unit whose powers match no entry, such as kN*m2 with {2, 1, 0}, gets no name from
// dim_name.
constexpr std::array<DimName, 11> kDimNames = {{
    {{1, 0, 0}, "length"},
    {{2, 0, 0}, "area"},
    {{3, 0, 0}, "volume"},
    {{4, 0, 0}, "moment of inertia"},
    {{-1, 0, 0}, "curvature"},
    {{0, 1, 0}, "force"},
    {{-1, 1, 0}, "force per length"},
    {{-2, 1, 0}, "pressure"},
    {{-3, 1, 0}, "unit weight"},
    {{1, 1, 0}, "moment"},
    {{0, 0, 1}, "angle"},
}};

// These kinds take a bare number: to_field_unit refuses a unit for them, and si_per_english and
// convert_system leave their values as they are.
bool takes_no_unit(UnitKind kind) {
  return kind == UnitKind::None || kind == UnitKind::Count || kind == UnitKind::Switch ||
         kind == UnitKind::Station;
}

// Kinds not listed here measure nothing, so they get no powers at all.
Dim kind_dim(UnitKind kind) {
  switch (kind) {
    case UnitKind::Length:
    case UnitKind::Depth:
    case UnitKind::SectionLength:
    case UnitKind::SurchargeLength:
      return kLength;
    case UnitKind::Area:
    case UnitKind::SectionArea:
      return {2, 0, 0};
    case UnitKind::Inertia:
      return {4, 0, 0};
    case UnitKind::Force:
      return kForce;
    case UnitKind::ForcePerLength:
      return {-1, 1, 0};
    case UnitKind::Pressure:
    case UnitKind::Modulus:
      return kStress;
    case UnitKind::UnitWeight:
    case UnitKind::SubgradeModulus:
      return kWeight;
    case UnitKind::Moment:
      return {1, 1, 0};
    case UnitKind::Curvature:
      return {-1, 0, 0};
    case UnitKind::Angle:
    case UnitKind::Slope:
      return kAngle;
    default:
      return {0, 0, 0};
  }
}

// Only a first letter a, e, i or o picks "an", so "unit weight" gives "a unit weight".
std::string with_article(const std::string& noun) {
  const bool vowel =
      !noun.empty() && std::string_view("aeioAEIO").find(noun[0]) != std::string::npos;
  return (vowel ? "an " : "a ") + noun;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Compares byte by byte, so only ASCII letters match across case.
bool same_letters_any_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The short list of unit names for the message on an unknown one.
std::string taken_names() {
  std::string s;
  const char* group = "";
  for (const UnitName& u : kNames) {
    if (u.alias) continue;
    if (std::string_view(group) != u.group) {
      if (*group != '\0') s += "; ";
      group = u.group;
    } else {
      s += ", ";
    }
    s += u.name;
  }
  return s + "; and these combined, as in kN/m3, lb/ft, kip-ft, in2, 1/m";
}

// A unit's size in meters, newtons and radians and what it measures.
struct Unit {
  long double factor = 1.0L;  // size in SI base units
  Dim dim{0, 0, 0};           // what it measures
};

// A name matches exactly, or in any case if it is English. The second pass runs only after that
// fails, so any match it finds is an SI name in the wrong case: "kn" gets the hint "kN", and "M"
// gets "m".
const UnitName& find_name(std::string_view name, std::string_view text) {
  for (const UnitName& u : kNames) {
    if (name == u.name || (u.english && same_letters_any_case(name, u.name))) return u;
  }
  std::string hint;
  for (const UnitName& u : kNames) {
    if (same_letters_any_case(name, u.name)) {
      hint = " (did you mean " + quoted(u.name) + "?)";
      break;
    }
  }
  throw UnitError("unknown unit " + quoted(name) + " in " + quoted(text) + hint +
                  "; the units taken are " + taken_names());
}

// Reads a superscript digit ², ³ or ⁴ (UTF-8) at s[i]; returns its value and
// moves i past it, or returns 0.
int superscript(std::string_view s, size_t& i) {
  struct Sup {
    const char* bytes;  // UTF-8 of the superscript
    int power;          // its value
  };
  for (const Sup& x : {Sup{"\xC2\xB2", 2}, Sup{"\xC2\xB3", 3}, Sup{"\xE2\x81\xB4", 4}}) {
    const std::string_view b = x.bytes;
    if (s.substr(i, b.size()) == b) {
      i += b.size();
      return x.power;
    }
  }
  return 0;
}

// Reads a joiner of two unit names at s[i] ("-", "*", "·"); moves i past it.
bool joiner(std::string_view s, size_t& i) {
  if (s[i] == '-' || s[i] == '*') {
    ++i;
    return true;
  }
  if (s.substr(i, 2) == "\xC2\xB7") {
    i += 2;
    return true;
  }
  return false;
}

// The unit that the unit text u (of the value text) stands for.
Unit parse_unit(std::string_view u, std::string_view text) {
  // Starts at factor 1 with no powers, which is what a numerator of "1" stands for.
  Unit unit;
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < u.size() && is_blank(u[i])) ++i;
  };
  auto fail = [&](const std::string& why) -> void {
    throw UnitError("cannot read the unit " + quoted(u) + " of " + quoted(text) + ": " + why);
  };
  int sign = 1;  // -1 after the slash
  bool slash = false;
  // "1/in": a numerator of 1 alone.
  bool want_name = true;
  skip_blanks();
  // A 1 is taken only when blanks and a slash follow it. i then jumps to the slash, and with
  // want_name false the loop reads the slash as the divider. A 1 not followed by a slash falls
  // through to the name reader, which refuses it because it is not a letter.
  if (i < u.size() && u[i] == '1') {
    size_t j = i + 1;
    while (j < u.size() && is_blank(u[j])) ++j;
    if (j < u.size() && u[j] == '/') {
      i = j;
      want_name = false;
    }
  }
  while (true) {
    skip_blanks();
    if (want_name) {
      const size_t start = i;
      while (i < u.size() && std::isalpha(static_cast<unsigned char>(u[i]))) ++i;
      if (i == start)
        fail(i < u.size() ? "a unit name was expected at " + quoted(u.substr(i))
                          : "a unit name was expected at its end");
      // The name ends at the first non-letter, so in "in2" the 2 is read as the power.
      const UnitName& name = find_name(u.substr(start, i - start), text);
      int power = 1;
      if (i < u.size() && u[i] == '^') ++i;
      // Only one digit is read, and a second digit is refused, so "in12", "m0" and "m5" all fail.
      if (i < u.size() && std::isdigit(static_cast<unsigned char>(u[i]))) {
        power = u[i++] - '0';
        if (power < 1 || power > 4 ||
            (i < u.size() && std::isdigit(static_cast<unsigned char>(u[i])))) {
          fail("powers 1 to 4 are taken");
        }
      } else if (int p = i < u.size() ? superscript(u, i) : 0; p != 0) {
        power = p;
      } else if (i > 0 && u[i - 1] == '^') {
        fail("a power 1 to 4 must follow ^");
      }
      // After the slash every name divides, so "kN/m*m" is kN/m2. Example "lb/ft3":
      // 4.4482216152605 / 0.3048 three times gives about 157.09 N/m3, with powers {-3, 1, 0}.
      for (int k = 0; k < power; ++k) {
        unit.factor = sign > 0 ? unit.factor * name.factor : unit.factor / name.factor;
      }
      unit.dim.length += sign * power * name.dim.length;
      unit.dim.force += sign * power * name.dim.force;
      unit.dim.angle += sign * power * name.dim.angle;
      want_name = false;
      continue;
    }
    // The end is only accepted right after a name, so a trailing "/" or "-" fails with "a unit
    // name was expected at its end".
    if (i >= u.size()) break;
    if (u[i] == '/') {
      // One slash at most: a second one would be ambiguous about what it divides.
      if (slash) fail("only one / is taken");
      slash = true;
      sign = -1;
      ++i;
    } else if (!joiner(u, i)) {
      fail(std::isalpha(static_cast<unsigned char>(u[i])) ? "join unit names with -, * or \xC2\xB7"
                                                          : "unexpected " + quoted(u.substr(i, 1)));
    }
    want_name = true;
  }
  return unit;
}

std::string dim_name(const Dim& d) {
  for (const DimName& n : kDimNames) {
    if (n.dim == d) return n.name;
  }
  return "";
}

// The unit a field of this kind takes in the system. Its text comes from the
// field table; one that measures something else is a fault of the table.
Unit field_unit(UnitKind kind, bool si) {
  const char* text = unit_text(kind, si);
  const Unit unit = parse_unit(text, text);
  if (unit.dim != kind_dim(kind)) {
    throw std::logic_error(std::string("the unit ") + quoted(text) + " of " +
                           with_article(unit_kind_name(kind)) + " does not measure it");
  }
  return unit;
}

// std::to_chars without a format writes the shortest text that reads back to the same double, so
// 30.0 gives "30" and 9.144 gives "9.144"; 64 bytes is more than any double needs.
std::string shortest(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace

Quantity parse_quantity(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && is_blank(text[b])) ++b;
  while (e > b && is_blank(text[e - 1])) --e;
  const std::string_view s = text.substr(b, e - b);
  // A comma anywhere is refused, the unit included, since "1,200" could be read either way.
  if (s.find(',') != std::string_view::npos) {
    throw UnitError(quoted(text) +
                    ": write the number without thousands separators and with a decimal point "
                    "(1200, 2.5)");
  }
  // sign, digits with an optional point, an optional exponent
  size_t i = 0;
  // The sign is stepped over because std::from_chars does not take a leading '+'. The minus is put
  // back below from s[0].
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t mantissa = i;
  size_t digits = 0;
  auto take_digits = [&] {
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  };
  take_digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    take_digits();
  }
  // Digits are counted on both sides of the point, so ".5" and "5." are taken but "." alone is
  // not.
  if (digits == 0) throw UnitError(quoted(text) + " is not a number with an optional unit");
  // The exponent is taken only when a digit follows, so in "3e" the "e" is left for the unit and
  // is refused there as an unknown name.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      i = j;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    }
  }
  Quantity q;
  q.text = std::string(text);
  const auto r = std::from_chars(s.data() + mantissa, s.data() + i, q.value);
  // Fails on a result out of range, or when from_chars stops before i.
  if (r.ec != std::errc() || r.ptr != s.data() + i) {
    throw UnitError(quoted(text) + ": the number is out of range");
  }
  // s is not empty here, because at least one digit was read.
  if (s[0] == '-') q.value = -q.value;
  while (i < s.size() && is_blank(s[i])) ++i;
  const std::string_view unit = s.substr(i);
  if (!unit.empty()) {
    // The unit is parsed only to check it here; to_field_unit parses it again from q.unit.
    parse_unit(unit, text);
    for (char c : unit) {
      if (!is_blank(c)) q.unit += c;
    }
  }
  return q;
}

double to_field_unit(const Quantity& q, UnitKind kind, bool si) {
  // A bare number is taken as already in the field's unit, even for kinds that take one.
  if (q.unit.empty()) return q.value;
  if (takes_no_unit(kind)) {
    throw UnitError(quoted(q.text) + " has a unit; this field is " + kind_description(kind));
  }
  const Unit from = parse_unit(q.unit, q.text);
  const Unit to = field_unit(kind, si);
  // The unit is checked against the kind's powers; field_unit has already checked that `to` has
  // those same powers.
  if (from.dim != kind_dim(kind)) {
    const std::string what = dim_name(from.dim);
    throw UnitError(
        quoted(q.text) +
        (what.empty() ? " measures nothing a field takes" : " is " + with_article(what)) +
        "; this field is " + kind_description(kind));
  }
  // The ratio first: a value in the field's own unit comes back unchanged.
  const long double v = static_cast<long double>(q.value) * (from.factor / to.factor);
  const double out = static_cast<double>(v);
  // Narrowing to double can overflow: "1e308 ksi" in a psi field gives 1e311, which is infinite.
  if (!std::isfinite(out)) throw UnitError(quoted(q.text) + " is out of range in its field's unit");
  return out;
}

double read_quantity(std::string_view text, UnitKind kind, bool si) {
  return to_field_unit(parse_quantity(text), kind, si);
}

// When both systems use the same unit text it is shown once, as in "an angle (deg)".
std::string kind_description(UnitKind kind) {
  const std::string name = with_article(unit_kind_name(kind));
  if (takes_no_unit(kind)) return name + " (a plain number without unit)";
  const std::string en = unit_text(kind, false);
  const std::string si = unit_text(kind, true);
  return name + " (" + (en == si ? en : en + " or " + si) + ")";
}

std::string format_quantity(double value, UnitKind kind, bool si) {
  const std::string number = shortest(value);
  const char* unit = unit_text(kind, si);
  // A kind with an empty unit text prints the number alone, e.g. "12" for a count.
  return *unit == '\0' ? number : number + " " + unit;
}

double si_per_english(UnitKind kind) {
  if (takes_no_unit(kind)) return 1.0;
  // The English factor over the SI factor, both taken from the table texts.
  return static_cast<double>(field_unit(kind, false).factor / field_unit(kind, true).factor);
}

double convert_system(double value, UnitKind kind, bool from_si, bool to_si) {
  if (from_si == to_si || takes_no_unit(kind)) return value;
  // E.g. 30 ft into m: the ratio 0.3048 / 1 gives 9.144. The product is formed in long double
  // before narrowing to double.
  const long double ratio = field_unit(kind, from_si).factor / field_unit(kind, to_si).factor;
  return static_cast<double>(static_cast<long double>(value) * ratio);
}

// Groups appear in the order their first name appears, and aliases are included. The inner loop
// searches every group, so the spelled-out metric names at the end join the existing "length" and
// "force" groups. g is used before the next emplace_back can move the vector.
std::vector<UnitGroup> unit_names() {
  std::vector<UnitGroup> groups;
  for (const UnitName& u : kNames) {
    UnitGroup* g = nullptr;
    for (UnitGroup& x : groups) {
      if (std::string_view(x.quantity) == u.group) g = &x;
    }
    if (g == nullptr) g = &groups.emplace_back(UnitGroup{u.group, {}});
    g->names.emplace_back(u.name);
  }
  return groups;
}

}  // namespace korven::model
