// The input reference written from the field table: the checked-in
// docs/input.md, the Markdown's shape, one record in the terminal, the
// lookup by name and place, and the korven reference command.
#include "model/reference.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "input/fields.h"

namespace korven::model {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// getline drops each '\n', and a final newline adds no empty last element, so text with or without
// one gives the same lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Every "[]" is removed wherever it occurs, so "a[].b[]" becomes "a.b".
std::string without_list_marks(std::string place) {
  for (size_t i; (i = place.find("[]")) != std::string::npos;) place.erase(i, 2);
  return place;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(InputReference, CheckedInDocumentIsTheGeneratedOne) {
  const std::string path = std::string(KORVEN_SOURCE_DIR) + "/docs/input.md";
  const std::vector<std::string> file = lines_of(read_file(path));
  const std::vector<std::string> made = lines_of(reference_markdown());
  size_t k = 0;
  while (k < file.size() && k < made.size() && file[k] == made[k]) ++k;
  EXPECT_TRUE(k == file.size() && k == made.size())
      << "docs/input.md differs from the reference the program writes, first at line " << k + 1
      << ":\n  file: " << (k < file.size() ? file[k] : "(end)")
      << "\n  made: " << (k < made.size() ? made[k] : "(end)")
      << "\nWrite it again with: cmake --build build/dev --target input_reference"
         "\n(which runs: korven reference --markdown > docs/input.md)";
}

TEST(InputReference, MarkdownHasEveryRecordInFileOrderWithAllItsFields) {
  const std::string md = reference_markdown();
  const std::vector<RecordDef>& table = record_table();
  ASSERT_FALSE(table.empty());
  size_t at = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    const RecordDef& r = table[i];
    SCOPED_TRACE(r.name);
    // The search starts just past the previous record's heading, so a record placed out of table
    // order is not found.
    const size_t start = md.find("\n### " + std::string(r.name) + "\n", at);
    ASSERT_NE(start, std::string::npos) << "missing or out of file order";
    EXPECT_TRUE(has(md, "](#" + lower(r.name) + ")")) << "not in the index";
    // A section runs up to the next line that starts with '#'. If there is none, end is npos and
    // substr takes the rest of the text.
    const size_t end = md.find("\n#", start + 1);
    const std::string section = md.substr(start, end - start);
    EXPECT_TRUE(has(section, r.presence));
    for (const FieldDef& f : r.fields) {
      // An empty string means the field has no name of that kind, so nothing is looked for.
      if (*f.classic) {
        EXPECT_TRUE(has(section, "`" + std::string(f.classic) + "`")) << f.classic;
      }
      if (*f.name) {
        EXPECT_TRUE(has(section, "`" + std::string(f.name) + "`")) << f.name;
      }
      EXPECT_TRUE(has(section, f.meaning)) << f.meaning;
      for (const FieldOption& o : f.options) {
        EXPECT_TRUE(has(
            section, "| " + std::to_string(o.value) + " | `" + o.word + "` | " + o.meaning + " |"))
            << o.word;
      }
    }
    at = start + 1;
  }
}

// Every row of a Markdown table has as many cells as its head: a '|' in a
// meaning or range must not open a column of its own.
TEST(InputReference, MarkdownTablesKeepTheirColumns) {
  // columns is reset by any line that is not a table row. The first row of each table sets it, and
  // every later row must match. A bar escaped as "\|" is not counted, so "| a | b\|c |" has 3
  // bars.
  size_t columns = 0;
  size_t tables = 0;
  for (const std::string& line : lines_of(reference_markdown())) {
    if (line.empty() || line[0] != '|') {
      columns = 0;
      continue;
    }
    size_t bars = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '|' && (i == 0 || line[i - 1] != '\\')) ++bars;
    }
    if (columns == 0) {
      columns = bars;
      ++tables;
    }
    EXPECT_EQ(bars, columns) << line;
  }
  // Each record must contribute at least one table.
  EXPECT_GE(tables, record_table().size());
}

TEST(InputReference, TextShowsOneRecordWhateverTheCaseOfItsName) {
  for (const RecordDef& r : record_table()) {
    SCOPED_TRACE(r.name);
    // The exact name, its lowercase form and a lowercase form with a leading blank must all find
    // the record. The text must start with "NAME: title" and a newline.
    for (const std::string& asked : {std::string(r.name), lower(r.name), " " + lower(r.name)}) {
      const std::string text = reference_text(asked);
      EXPECT_EQ(text.rfind(std::string(r.name) + ": " + r.title + "\n", 0), 0u) << text;
      for (const FieldDef& f : r.fields) {
        if (*f.classic) {
          EXPECT_TRUE(has(text, f.classic));
        }
        if (*f.name) {
          EXPECT_TRUE(has(text, f.name));
        }
        for (const FieldOption& o : f.options) EXPECT_TRUE(has(text, o.word));
      }
      // Terminal text may indent lines with blanks, so the check looks at the first non-blank
      // character.
      for (const std::string& line : lines_of(text)) {
        const size_t first = line.find_first_not_of(' ');
        EXPECT_FALSE(first != std::string::npos && line[first] == '|')
            << "a Markdown table in the terminal text: " << line;
      }
    }
  }
}

// A place that is also a record's name ("wall") shows that record.
TEST(InputReference, TextFindsTheRecordsOfAPlaceOfTheNamedInput) {
  size_t places = 0;
  for (const RecordDef& r : record_table()) {
    const std::string place = without_list_marks(r.place);
    // Places that are empty, or that look up a record of their own, are skipped. The rest must
    // show the record that lives at that place.
    if (place.empty() || find_record(place) != nullptr) continue;
    ++places;
    const std::string text = reference_text(place);
    EXPECT_TRUE(has(text, std::string(r.name) + ": " + r.title)) << r.place;
    EXPECT_EQ(reference_text(r.place), text) << "the list marks may be written";
    EXPECT_EQ(reference_text(upper(place)), text) << "any case";
  }
  // This guards against the loop above skipping every record and passing without checking
  // anything.
  EXPECT_GT(places, 0u);
}

TEST(InputReference, TextIndexListsEveryRecordInFileOrder) {
  // An empty name gives the index. Each record appears on its own line, indented by two blanks and
  // followed by a blank, and later records appear further down.
  const std::string index = reference_text("");
  size_t at = 0;
  for (const RecordDef& r : record_table()) {
    const size_t k = index.find("\n  " + std::string(r.name) + " ", at);
    ASSERT_NE(k, std::string::npos) << r.name;
    at = k + 1;
  }
}

TEST(InputReference, AnUnknownNameListsTheCloseOnes) {
  const struct {
    const char* asked;  // what the user typed
    const char* close;  // a record the message must name; "" for none
  } cases[] = {
      {"WAL", "WALL"},         {"wal", "WALL"},  {"CONTRL", "CONTROL"},
      {"control2", "CONTROL"}, {"zzzzzzzz", ""},
  };
  // An unknown name must throw ReferenceError and must not return text. The message lists close
  // names only when one of the cases expects a close record.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    try {
      reference_text(c.asked);
      ADD_FAILURE() << "found";
    } catch (const ReferenceError& e) {
      const std::string m = e.what();
      EXPECT_TRUE(has(m, "no record \"" + std::string(c.asked) + "\"")) << m;
      if (*c.close) {
        EXPECT_TRUE(has(m, "close names:")) << m;
        EXPECT_TRUE(has(m, std::string(" ") + c.close)) << m;
      } else {
        EXPECT_FALSE(has(m, "close names")) << m;
      }
    }
  }
}

TEST(InputReference, Command) {
  using korven::testing::korven_cli;
  // Each command must print exactly what the library functions return. A record name given
  // together with --markdown is rejected with exit code 2, as is an unknown name.
  const auto wall = korven_cli("reference wall", "2>/dev/null");
  EXPECT_EQ(wall.code, 0);
  EXPECT_EQ(wall.out, reference_text("WALL"));

  const auto index = korven_cli("reference", "2>/dev/null");
  EXPECT_EQ(index.code, 0);
  EXPECT_EQ(index.out, reference_text(""));

  const auto md = korven_cli("reference --markdown", "2>/dev/null");
  EXPECT_EQ(md.code, 0);
  EXPECT_EQ(md.out, reference_markdown());

  const auto unknown = korven_cli("reference NOSUCHRECORD");
  EXPECT_EQ(unknown.code, 2);
  EXPECT_TRUE(has(unknown.out, "korven: no record \"NOSUCHRECORD\"")) << unknown.out;

  const auto both = korven_cli("reference WALL --markdown");
  EXPECT_EQ(both.code, 2);

  const auto help = korven_cli("--help");
  EXPECT_TRUE(has(help.out, "korven reference [RECORD] [--markdown]")) << help.out;
}

}  // namespace
}  // namespace korven::model
