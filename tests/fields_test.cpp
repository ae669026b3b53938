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
  std::vector<std::string> paths;
  if (DIR* d = opendir((kSource + "/tests/golden").c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name[0] != '.') paths.push_back(kSource + "/tests/golden/" + name + "/input.dat");
    }
    closedir(d);
  }
  if (DIR* d = opendir((kSource + "/examples").c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0) {
        paths.push_back(kSource + "/examples/" + name);
      }
    }
    closedir(d);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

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

const char* type_name(FieldType t) {
  return t == FieldType::Int ? "integer" : t == FieldType::Real ? "real" : "text";
}

// Runs an input with the read watcher set and checks every record read
// against the table; returns the names of the records read. A run that
// should complete must reach its end, so that no record is left unread.
std::set<std::string> check_reads(const std::string& input, const std::string& what,
                                  bool completes) {
  std::set<std::string> seen;
  auto store = std::make_unique<Store>();
  store->run.input.on_read = [&](std::string_view record, const std::vector<Field>& fields,
                                 int line) {
    const std::string where = what + " line " + std::to_string(line) + " " + std::string(record);
    seen.emplace(record);
    const RecordSpec* spec = find_record(record);
    ASSERT_NE(spec, nullptr) << where << ": not in the field table";
    if (fields.empty()) {
      EXPECT_TRUE(spec->fixed_text) << where << ": a text line, but the table has a record";
      ASSERT_EQ(spec->fields.size(), 1u) << where;
      EXPECT_EQ(spec->fields[0].type, FieldType::Text) << where;
      return;
    }
    EXPECT_FALSE(spec->fixed_text) << where << ": a record, but the table has a text line";
    ASSERT_EQ(spec->fields.size(), fields.size()) << where << ": number of fields";
    for (size_t k = 0; k < fields.size(); ++k) {
      EXPECT_EQ(type_name(spec->fields[k].type), std::string(type_name(type_of(fields[k]))))
          << where << " " << describe_field(record, k);
    }
  };
  const testing::RunOutput out = testing::run_case(input, store.get());
  EXPECT_FALSE(seen.empty()) << what << ": " << out.message;
  if (completes) {
    EXPECT_EQ(out.status, KORVEN_COMPLETED) << what << ": " << out.message;
  }
  return seen;
}

// Records that no golden case or example reaches, in a small problem of
// their own: a tapered elastic section, a nonlinear section with strands and
// both lists, a user EI set, a restraint, a strut, p-y modification factors
// and a user p-y curve.
const char* const kRareRecords =
    "RARE RECORDS\n"
    "1 0 1 2 1 0 0 1 0 1 0 0 0 0 1\n"
    "10 12.0 5.0 0.01 0.0 12.0 120.0 50 0 0 0\n"
    "0.0 10.0 1\n"
    "0 0 3 0\n"
    "TAPERED\n"
    "14.0 0 14.5 14.0 0 0 0.71 0.44\n"
    "0 0 0 999.0 0 0 0 0 29000000 0 0 1\n"
    "12.0 0 12.0 12.0 0 0 0.6 0.4\n"
    "0 0 0 700.0 0 0 0 0 29000000 0 0\n"
    "0 0 0 0 0 0 0 0 0\n"
    "NONE\n"
    "0 0 0 1\n"
    "USER EI\n"
    "12.0 0 0 0 1000 0 0 0 3.0E6\n"
    "10 0 0 12.0 0 0 0 0 0 0 0\n"
    "0 5000 0 0 0 0 0 0 0 0\n"
    "NONE\n"
    "0 0 0 0 0 0 0 0 0 0 0\n"
    "0 0 0 0 0 0 0 0 0 0\n"
    "0 0 2 0 1 0.5 0.15 2 270000 30000 0 0\n"
    "1 0.5 0.15 3.0 3.0\n"
    "1 0 0 0 0\n"
    "7.5\n"
    "0 0 0 1 0 0 0 0 0 0 0\n"
    "0 0 1 1 0 0\n"
    "2.5\n"
    "0\n"
    "0.0\n"
    "0 2\n"
    "0 0\n"
    "1.0E9 1.0E-4\n"
    "0 0\n"
    "0 1\n"
    "0 0\n"
    "0 2\n"
    "0 0\n"
    "1.0E9 1.0E-4\n"
    "1\n"
    "1 0 0 100.0 0 0\n"
    "1\n"
    "10 10 1 1000.0 0\n"
    "5.0 2.0 29.0E6 10.0 0.0 8.0\n"
    "0\n"
    "0.0 1.0 1.0\n"
    "5 2 1.0 1.0\n"
    "0.0 0.0\n"
    "1.0 100.0\n"
    "0\n";

TEST(FieldTable, AgreesWithEveryRecordTheSampleInputsRead) {
  std::set<std::string> seen;
  const std::vector<std::string> inputs = sample_inputs();
  ASSERT_GE(inputs.size(), 10u);
  for (const std::string& path : inputs) {
    const std::string input = testing::read_file(path);
    ASSERT_FALSE(input.empty()) << path;
    const std::set<std::string> s = check_reads(input, path, false);
    seen.insert(s.begin(), s.end());
  }
  const std::set<std::string> s = check_reads(kRareRecords, "rare records", true);
  seen.insert(s.begin(), s.end());
  for (const RecordSpec& r : record_table()) {
    EXPECT_EQ(seen.count(r.name), 1u) << r.name << " is read by no sample input";
  }
}

}  // namespace
}  // namespace korven
