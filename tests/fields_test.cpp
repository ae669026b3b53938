// The field table against the reader: every record a run reads must be in
// the table with the same fields, the table must hold together, and the
// reader's messages must name the field the table describes.
#include "input/fields.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/run_end.h"
#include "engine/store.h"
#include "gtest/gtest.h"
#include "input/freeformat.h"
#include "korven.h"
#include "run_case.h"

namespace korven {
namespace {

const std::string kSource = KORVEN_SOURCE_DIR;

// The inputs of the golden cases and the examples.
std::vector<std::string> sample_inputs() {
  // Gathers every sample input for the table check: the input.dat of each directory under
  // tests/golden, then each .dat file under examples. A directory that cannot be opened adds
  // nothing, and the test's count floor catches that.
  std::vector<std::string> paths;
  if (DIR* d = opendir((kSource + "/tests/golden").c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // Skipping names that start with a dot drops the "." and ".." entries, and any hidden entry,
      // so only case directories become paths.
      if (name[0] != '.') paths.push_back(kSource + "/tests/golden/" + name + "/input.dat");
    }
    closedir(d);
  }
  if (DIR* d = opendir((kSource + "/examples").c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // The length check has to pass before the suffix compare so that the compare never starts
      // before the beginning of the name; a bare ".dat" is also excluded.
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0) {
        paths.push_back(kSource + "/examples/" + name);
      }
    }
    closedir(d);
  }
  // readdir returns entries in no fixed order, so sorting keeps the order of runs and of failure
  // messages the same from one run to the next.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Maps the kind of a Field the reader filled onto the table's FieldType. Text leaves the switch,
// and the return after the switch gives Text for it.
FieldType type_of(const Field& f) {
  switch (f.kind) {
    case Field::Kind::Int:
      return FieldType::Int;
    case Field::Kind::Real:
      return FieldType::Real;
    case Field::Kind::Text:
      break;
  }
  return FieldType::Text;
}

// Types are compared as words rather than as enum values so that a mismatch prints "integer"
// against "real" in the failure message.
const char* type_name(FieldType t) {
  return t == FieldType::Int ? "integer" : t == FieldType::Real ? "real" : "text";
}

// Runs an input with the read watcher set and checks every record read
// against the table; returns the names of the records read. A run that
// should complete must reach its end, so that no record is left unread.
std::set<std::string> check_reads(const std::string& input, const std::string& what,
                                  bool completes) {
  // Every record name the watcher sees is collected here, and the lambda fills it by reference
  // during run_case.
  std::set<std::string> seen;
  auto store = std::make_unique<Store>();
  // The watcher is called once for each record the run reads, with the record's name, the fields
  // it filled and the line number. The ASSERTs inside return from this lambda only, so one bad
  // record does not stop the checks on later ones.
  store->run.input.on_read = [&](std::string_view record, const std::vector<Field>& fields,
                                 int line) {
    const std::string where = what + " line " + std::to_string(line) + " " + std::string(record);
    seen.emplace(record);
    const RecordDef* def = find_record(record);
    ASSERT_NE(def, nullptr) << where << ": not in the field table";
    // No fields means the reader took a whole line of text. The table must then mark the record as
    // fixed text with exactly one Text field.
    if (fields.empty()) {
      EXPECT_TRUE(def->fixed_text) << where << ": a text line, but the table has a record";
      ASSERT_EQ(def->fields.size(), 1u) << where;
      EXPECT_EQ(def->fields[0].type, FieldType::Text) << where;
      return;
    }
    EXPECT_FALSE(def->fixed_text) << where << ": a record, but the table has a text line";
    // The counts must match before the loop below indexes def->fields by the reader's field
    // position.
    ASSERT_EQ(def->fields.size(), fields.size()) << where << ": number of fields";
    for (size_t k = 0; k < fields.size(); ++k) {
      EXPECT_EQ(type_name(def->fields[k].type), std::string(type_name(type_of(fields[k]))))
          << where << " " << describe_field(record, k);
    }
  };
  const testing::RunOutput out = testing::run_case(input, store.get());
  // An empty set means the watcher never fired, for example because the run stopped before its
  // first record.
  EXPECT_FALSE(seen.empty()) << what << ": " << out.message;
  // Sample inputs are read with completes set to false, because some golden cases are meant to
  // stop early with an error. Only the rare-records input must run to the end, so that every
  // record in it is actually read.
  if (completes) {
    EXPECT_EQ(out.status, KORVEN_COMPLETED) << what << ": " << out.message;
  }
  return seen;
}

// Records that no golden case or example reaches, in a small problem of
// their own: a tapered elastic section, a nonlinear section with strands and
// both lists, a user EI set, a restraint, a strut, p-y modification factors
// and a user p-y curve.
const std::string kRareRecords = std::string(KORVEN_SOURCE_DIR) + "/tests/inputs/rare-records.dat";

TEST(FieldTable, AgreesWithEveryRecordTheSampleInputsRead) {
  std::set<std::string> seen;
  const std::vector<std::string> inputs = sample_inputs();
  // A floor on the number of inputs keeps a wrong source directory from turning the loop below
  // into a test that passes on nothing.
  ASSERT_GE(inputs.size(), 10u);
  for (const std::string& path : inputs) {
    const std::string input = testing::read_file(path);
    ASSERT_FALSE(input.empty()) << path;
    const std::set<std::string> s = check_reads(input, path, false);
    seen.insert(s.begin(), s.end());
  }
  const std::set<std::string> s =
      check_reads(testing::read_file(kRareRecords), "rare records", true);
  seen.insert(s.begin(), s.end());
  // The coverage runs the other way too: each record in the table must be read by some sample
  // input. Since seen is a set, the count is either 0 or 1.
  for (const RecordDef& r : record_table()) {
    EXPECT_EQ(seen.count(r.name), 1u) << r.name << " is read by no sample input";
  }
}

// ------------------------------------------------------------ the table itself

// Records that never appear in the same cross section: a name may be shared
// between the two groups, for the same quantity in the same unit.
bool elastic_only(const std::string& r) {
  return r == "XSTOP1" || r == "XSTOP2" || r == "XSCAT" || r == "XSCATNAME";
}
// Checks the prefix: rfind from position 0 only matches at the start, so "NLREBAR" counts as
// nonlinear and "LAYER" does not.
bool nonlinear_only(const std::string& r) { return r.rfind("NL", 0) == 0; }

TEST(FieldTable, RecordNamesAreUniqueAndTheFileOrderIsKept) {
  std::set<std::string> names;
  for (const RecordDef& r : record_table()) {
    EXPECT_TRUE(names.insert(r.name).second) << r.name;
    // find_record must return the table's own entry, not a copy and not a later entry with the
    // same name.
    EXPECT_EQ(find_record(r.name), &r) << r.name;
    EXPECT_NE(std::string(r.title), "") << r.name;
    EXPECT_NE(std::string(r.presence), "") << r.name;
    EXPECT_FALSE(r.fields.empty()) << r.name;
  }
  ASSERT_GE(record_table().size(), 2u);
  EXPECT_EQ(std::string(record_table().front().name), "TITLE");
  EXPECT_EQ(std::string(record_table().back().name), "CONTINUE");
  // Lookups are exact, so a file name and a lower-case word both find nothing.
  EXPECT_EQ(find_record("NAMES.dat"), nullptr);
  EXPECT_EQ(find_record("wall"), nullptr);
}

TEST(FieldTable, NamesAreUniqueWithinAPlace) {
  struct Seen {
    std::string record;
    const FieldDef* field;
  };
  // Maps each place to its field names, and each name to the first record and field that used it
  // in that place.
  std::map<std::string, std::map<std::string, Seen>> places;
  for (const RecordDef& r : record_table()) {
    for (const FieldDef& f : r.fields) {
      const std::string name = f.name;
      // Unnamed fields, such as the "not used" ones, are exempt from the uniqueness check.
      if (name.empty()) continue;
      auto [it, fresh] = places[r.place].emplace(name, Seen{r.name, &f});
      if (fresh) continue;
      const Seen& first = it->second;
      // A repeated name is allowed only when one of the two records is elastic-only and the other
      // nonlinear-only. Even then it must keep the same unit and type.
      const bool apart = (elastic_only(first.record) && nonlinear_only(r.name)) ||
                         (nonlinear_only(first.record) && elastic_only(r.name));
      EXPECT_TRUE(apart) << name << " twice in " << r.place << ": " << first.record << " and "
                         << r.name;
      EXPECT_EQ(first.field->unit, f.unit) << name;
      EXPECT_EQ(first.field->type, f.type) << name;
    }
  }
  // The two ends of a tapered section take the same names.
  const RecordDef* top = find_record("XSTOP1");
  const RecordDef* bottom = find_record("XSBOT1");
  ASSERT_TRUE(top != nullptr && bottom != nullptr);
  ASSERT_EQ(top->fields.size(), bottom->fields.size());
  // The field-by-field comparison relies on the equal size asserted just above.
  for (size_t k = 0; k < top->fields.size(); ++k) {
    EXPECT_EQ(std::string(top->fields[k].name), bottom->fields[k].name);
  }
}

TEST(FieldTable, CountsFallbacksAndOptionsPointAtWhatExists) {
  std::set<std::string> places;
  // Holds every field name used in each place, so that fallbacks can be checked against real
  // names.
  std::map<std::string, std::set<std::string>> names;  // per place
  for (const RecordDef& r : record_table()) {
    places.insert(r.place);
    for (const FieldDef& f : r.fields) names[r.place].insert(f.name);
  }
  for (const RecordDef& r : record_table()) {
    for (size_t k = 0; k < r.fields.size(); ++k) {
      const FieldDef& f = r.fields[k];
      const std::string what = std::string(r.name) + " " + describe_field(r.name, k);
      EXPECT_NE(std::string(f.meaning), "") << what;
      // count_of is a C string, so a non-empty first character means this field counts a list.
      if (f.count_of[0] != '\0') {
        // The list a count describes must exist as a place named after it with "[]" appended.
        EXPECT_EQ(places.count(std::string(f.count_of) + "[]"), 1u)
            << what << " counts " << f.count_of;
        EXPECT_EQ(f.type, FieldType::Int) << what;
        EXPECT_EQ(f.unit, UnitKind::Count) << what;
        EXPECT_GE(f.min, 0.0) << what;
        EXPECT_NE(std::string(f.name), "") << what << ": messages name the count";
        // The words say the limits the named input checks.
        EXPECT_EQ(std::string(f.range), std::to_string(static_cast<int>(f.min)) + " to " +
                                            std::to_string(static_cast<int>(f.max)))
            << what;
      }
      // A fallback must name a field in the same place. A field that falls back must not also
      // carry a default of its own.
      if (f.fallback[0] != '\0') {
        EXPECT_EQ(names[r.place].count(f.fallback), 1u) << what << " falls back to " << f.fallback;
        EXPECT_FALSE(f.has_default) << what;
      }
      if (f.unit == UnitKind::Switch) {
        EXPECT_FALSE(f.options.empty()) << what;
      }
      // Options are whole-number choices, so a Real field must have none.
      if (!f.options.empty()) {
        EXPECT_NE(f.type, FieldType::Real) << what;
      }
      std::set<int> values;
      std::set<std::string> words;
      for (const FieldOption& o : f.options) {
        // Both the values and the words of a field's options must be unique, and each value must
        // lie within the field's min..max.
        EXPECT_TRUE(values.insert(o.value).second) << what << ": value " << o.value;
        EXPECT_TRUE(words.insert(o.word).second) << what << ": word " << o.word;
        EXPECT_NE(std::string(o.meaning), "") << what;
        EXPECT_TRUE(o.value >= f.min && o.value <= f.max) << what << ": option " << o.value;
      }
      EXPECT_LE(f.min, f.max) << what;
      if (f.has_default) {
        EXPECT_TRUE(f.default_value >= f.min && f.default_value <= f.max) << what;
      }
      // A width is given exactly when the field is Text: a Text field has a positive width, and no
      // other type has one.
      EXPECT_EQ(f.type == FieldType::Text, f.width > 0) << what;
      // A tuple is positional: every place in it has a name.
      if (r.tuple) {
        EXPECT_NE(std::string(f.name), "") << what;
      }
    }
    // A fixed-text record is the single-Text-field shape that check_reads expects when the reader
    // fills no fields.
    if (r.fixed_text) {
      ASSERT_EQ(r.fields.size(), 1u) << r.name;
      EXPECT_EQ(r.fields[0].type, FieldType::Text) << r.name;
    }
  }
}

// The field number in the text is k plus 1, and the classic name appears in backticks only when
// the field has one. WALL with k 11 asks for a twelfth field, but WALL takes 11, so the text is
// empty, as it is for a record that does not exist.
TEST(FieldTable, DescribesAFieldByNumberClassicNameAndMeaning) {
  const struct {
    const char* record;
    size_t k;
    const char* words;
  } cases[] = {
      {"WALL", 7, "field 8 `KIT` (iteration limit)"},
      {"WALL", 8, "field 9 (not used)"},
      {"CONTROL", 0, "field 1 `IUNIT` (unit system)"},
      {"UEIPOINT", 1, "field 2 (curvature)"},
      {"TITLE", 0, "field 1 `TITLE` (title of the problem)"},
      {"WALL", 11, ""},
      {"NAMES.dat", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_field(c.record, c.k), c.words) << c.record;
}

TEST(FieldTable, UnitTextsOfEachKind) {
  const struct {
    UnitKind kind;
    const char* english;
    const char* si;
  } cases[] = {
      {UnitKind::None, "", ""},
      {UnitKind::Count, "", ""},
      {UnitKind::Switch, "", ""},
      {UnitKind::Station, "", ""},
      {UnitKind::Length, "in", "m"},
      {UnitKind::Depth, "ft", "m"},
      {UnitKind::SectionLength, "in", "mm"},
      {UnitKind::SurchargeLength, "in", "mm"},
      {UnitKind::Area, "in2", "m2"},
      {UnitKind::SectionArea, "in2", "mm2"},
      {UnitKind::Inertia, "in4", "mm4"},
      {UnitKind::Force, "lb", "kN"},
      {UnitKind::ForcePerLength, "lb/in", "kN/m"},
      {UnitKind::Pressure, "psi", "kPa"},
      {UnitKind::Modulus, "psi", "kPa"},
      {UnitKind::UnitWeight, "pci", "kN/m3"},
      {UnitKind::SubgradeModulus, "pci", "kN/m3"},
      {UnitKind::Moment, "lb-in", "kN-m"},
      {UnitKind::Curvature, "1/in", "1/m"},
      {UnitKind::Angle, "deg", "deg"},
      {UnitKind::Slope, "rad", "rad"},
  };
  std::set<std::string> kind_names;
  for (const auto& c : cases) {
    EXPECT_STREQ(unit_text(c.kind, false), c.english) << unit_kind_name(c.kind);
    EXPECT_STREQ(unit_text(c.kind, true), c.si) << unit_kind_name(c.kind);
    // Also checks that each UnitKind has its own name, since the tests below compare kinds through
    // those names.
    EXPECT_TRUE(kind_names.insert(unit_kind_name(c.kind)).second) << unit_kind_name(c.kind);
  }
}

// Fields whose unit the reader's conversions fix: a wrong kind here would
// make the named input scale them wrongly.
TEST(FieldTable, UnitsOfFieldsTheEngineConverts) {
  const struct {
    const char* record;
    const char* classic;
    UnitKind unit;
  } cases[] = {
      {"WALL", "DX", UnitKind::Length},
      {"WALLSEC", "XTOP", UnitKind::Depth},
      {"TIEBACK", "DEPTH", UnitKind::Depth},
      {"TIEBACK", "ULEN", UnitKind::Depth},
      {"STRUT", "SPACING", UnitKind::Depth},
      {"TIEBACK", "AREA", UnitKind::Area},
      {"XSTOP1", "DEQ", UnitKind::SectionLength},
      {"XSTOP2", "XINER", UnitKind::Inertia},
      {"XSTOP2", "YMOD", UnitKind::Modulus},
      {"SURLOAD", "SX", UnitKind::SurchargeLength},
      {"SURLOAD", "SWIDTH", UnitKind::SurchargeLength},
      {"SURLOAD", "SY", UnitKind::SurchargeLength},
      {"SOILWALL", "HF", UnitKind::Length},
      {"LAYER", "LTOP", UnitKind::Length},
      {"LAYERTOP", "GAM", UnitKind::UnitWeight},
      {"LAYERBOT", "KPYB", UnitKind::SubgradeModulus},
      {"LOADROW", "QLOAD", UnitKind::Force},
      {"LOADROW", "TLOAD", UnitKind::Moment},
      {"RESTRAINT", "SREST", UnitKind::ForcePerLength},
      {"RESTRAINT", "RREST", UnitKind::Moment},
      {"EPPOINT", "PEP", UnitKind::ForcePerLength},
      {"PYPOINT", "Y", UnitKind::Length},
      {"PYPOINT", "P", UnitKind::ForcePerLength},
      {"PYUSER", "STA", UnitKind::Station},
      {"SPECDEF", "SSPEC", UnitKind::Slope},
      {"NLREBAR", "AREB", UnitKind::SectionArea},
  };
  for (const auto& c : cases) {
    const RecordDef* r = find_record(c.record);
    ASSERT_NE(r, nullptr) << c.record;
    // Fields are looked up by classic name, not by position, so reordering a record's fields does
    // not break this check.
    const auto f = std::find_if(r->fields.begin(), r->fields.end(), [&](const FieldDef& s) {
      return std::string(s.classic) == c.classic;
    });
    ASSERT_NE(f, r->fields.end()) << c.record << " " << c.classic;
    EXPECT_EQ(unit_kind_name(f->unit), std::string(unit_kind_name(c.unit)))
        << c.record << " " << c.classic;
  }
}

// ------------------------------------------------------------ the reader's messages

// Storage for one record's fields, laid out as the table gives them.
struct Values {
  std::vector<int> ints;
  std::vector<double> reals;
  std::vector<std::string> texts;
  std::vector<Field> fields;
  explicit Values(const RecordDef& r)
      : ints(r.fields.size()), reals(r.fields.size()), texts(r.fields.size()) {
    for (size_t k = 0; k < r.fields.size(); ++k) {
      switch (r.fields[k].type) {
        case FieldType::Int:
          fields.emplace_back(ints[k]);
          break;
        case FieldType::Real:
          fields.emplace_back(reals[k]);
          break;
        case FieldType::Text:
          fields.emplace_back(texts[k], r.fields[k].width);
          break;
      }
    }
  }
};

// The message a read of the record ends with, after `skip` lines of the text.
std::string read_message(const char* record, const std::string& text, int skip) {
  // An unknown record gives a readable message instead of a null dereference.
  const RecordDef* r = find_record(record);
  if (r == nullptr) return std::string("no record ") + record;
  Values v(*r);
  InputFile in;
  in.open_text(text);
  std::string line;
  for (int k = 0; k < skip; ++k) in.try_read_text(80, line);
  try {
    // A bad value ends the read by throwing RunEnd, whose message is the result. "no error" means
    // the record was read cleanly.
    in.read(record, v.fields);
  } catch (const RunEnd& end) {
    return end.message;
  }
  return "no error";
}

TEST(FieldMessages, NameTheLineRecordAndField) {
  const std::string filler = "A\nB\n";  // two lines before the record
  const struct {
    const char* record;
    std::string text;
    int skip;
    const char* message;
  } cases[] = {
      {"WALL", filler + "20 12.0 1 0.001 0 12 240 300.0 0 0 0\n", 2,
       "line 3, record WALL, field 8 `KIT` (iteration limit): cannot read \"300.0\" as an "
       "integer"},
      // The first line is short: the record goes on, and the message says so.
      {"WALL", filler + "20 12.0 1 0.001 0 12 240 50 0\nx 0\n", 2,
       "line 4, record WALL, field 10 (not used): cannot read \"x\" as an integer (record WALL "
       "takes 11 values; line 3 held 9 of them, so the record went on into line 4)"},
      {"WALL", filler + "20\n\n12.0 1 0.001 0 12 240 50 0 0 abc\n", 2,
       "line 5, record WALL, field 11 `KADJ` (flexural rigidity scaled by WA/DSEC): cannot read "
       "\"abc\" as an integer (record WALL takes 11 values; line 3 held 1 of them, so the record "
       "went on into line 4)"},
      {"XSCAT", filler + "0 one 0 0 0 0 0 0 0\n", 2,
       "line 3, record XSCAT, field 2 (not used): cannot read \"one\" as an integer"},
      {"LAYERTOP", filler + "0.07 1e999 0 0 0 0\n", 2,
       "line 3, record LAYERTOP, field 2 `C` (cohesion or undrained shear strength; rock: "
       "compressive strength): real number \"1e999\" is out of range"},
      {"CONTROL", filler + "1 0*0 0 0 0 0 0 0 0 0 0 0 0 0\n", 2,
       "line 3, record CONTROL, field 2 `NSPEC` (number of specified deflections and slopes): "
       "repeat count in \"0*0\" must be at least 1"},
      {"SOILWALL", filler + "'120' 12 12 0 0 1 0 0 0\n", 2,
       "line 3, record SOILWALL, field 1 `HF` (free height: depth of the excavation line): "
       "cannot read \"'120'\" as a real number"},
      {"UEIPOINT", filler + "1.0E6 1.0E-4x\n", 2,
       "line 3, record UEIPOINT, field 2 (curvature): cannot read \"1.0E-4x\" as a real number"},
      {"PYPOINT", filler + "\n\n2*2e99999\n", 2,
       "line 5, record PYPOINT, field 1 `Y` (deflection): real number \"2e99999\" is out of "
       "range (record PYPOINT takes 2 values; line 3 held 0 of them, so the record went on into "
       "line 4)"},
      // The end of the file names the record and how many values it takes.
      {"LAYERTOP", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n0.07 5 0 0\n", 11,
       "line 12, record LAYERTOP: end of the file before the record was complete; the record "
       "takes 6 values"},
      {"CONTINUE", filler, 2,
       "line 3, record CONTINUE: end of the file before the record was complete; the record "
       "takes 1 value"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_message(c.record, c.text, c.skip), c.message) << c.text;
  }
}

// Checks the engine makes after a record is read name the field the same way.
TEST(FieldMessages, ChecksAfterTheReadNameTheField) {
  const std::string control = "CHECKS\n1 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n";
  const struct {
    std::string input;
    const char* message;
  } cases[] = {
      {control + "20 12.0 1 0.001 0 12 240 300.0 0 0 0\n",
       "line 3, record WALL, field 8 `KIT` (iteration limit): cannot read \"300.0\" as an "
       "integer"},
      {"CHECKS\n3 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n20 12.0 1 0.001 0 12 240 50 0 0 0\n",
       "line 2, record CONTROL, field 1 `IUNIT` (unit system): must be 1 (English) or 2 (SI), "
       "not 3"},
      {control + "0 12.0 1 0.001 0 12 240 50 0 0 0\n",
       "line 3, record WALL, field 1 `NINC` (number of increments along the wall): must be at "
       "least 1, not 0"},
      {control + "20 0.0 1 0.001 0 12 240 50 0 0 0\n",
       "line 3, record WALL, field 2 `DX` (increment length): must be positive"},
      {control + "20 12.0 1\n0.0 0 12 240 50 0 0 0\n",
       "line 4, record WALL, field 4 `TOLDEF` (deflection closure tolerance): must be positive "
       "when the wall is iterated"},
  };
  for (const auto& c : cases) {
    // Unlike read_message, these cases run the whole engine, so the messages come from checks made
    // after the read as well as from the read itself.
    const testing::RunOutput out = testing::run_case(c.input);
    EXPECT_EQ(out.status, KORVEN_INPUT_ERROR) << c.input;
    EXPECT_EQ(out.message, c.message) << c.input;
  }
}

}  // namespace
}  // namespace korven
