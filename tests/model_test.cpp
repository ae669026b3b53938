// The named model: every golden case and example converts from its classic
// records to TOML and JSON and back, and the engine gives byte for byte the
// same report, plot data and monitoring file for every form; the record
// sequence the converter walks is the one the reader takes; faults in a
// named input name the file, line and key; korven check warns on values
// typed in the wrong unit and stays quiet on every case we ship.
#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/store.h"
#include "gtest/gtest.h"
#include "korven.h"
#include "model/check.h"
#include "model/deck.h"
#include "model/load.h"
#include "model/named.h"
#include "model/templates.h"
#include "model/toml_io.h"
#include "run_case.h"

namespace korven::testing {
namespace {

using model::Deck;
using model::InputForm;

// Every classic input we ship: the golden cases and the examples.
std::vector<std::pair<std::string, std::string>> shipped_inputs() {
  // Builds the list as (name, path) pairs. Each golden directory whose input.dat reads as
  // non-empty is named after the directory. Each examples file ending in .dat becomes "example-"
  // plus its stem. The rare-records input is added last.
  std::vector<std::pair<std::string, std::string>> out;
  const std::string golden = std::string(KORVEN_SOURCE_DIR) + "/tests/golden";
  if (DIR* d = opendir(golden.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      const std::string path = golden + "/" + name + "/input.dat";
      // Leading dots skip "." and ".." as well as hidden entries; a golden directory with no
      // readable input is left out rather than failing here.
      if (name[0] != '.' && !read_file(path).empty()) out.emplace_back(name, path);
    }
    closedir(d);
  }
  const std::string examples = std::string(KORVEN_SOURCE_DIR) + "/examples";
  if (DIR* d = opendir(examples.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // The length must exceed 4, so a file named just ".dat" is skipped. For example, "wall.dat"
      // becomes "example-wall".
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0) {
        out.emplace_back("example-" + name.substr(0, name.size() - 4), examples + "/" + name);
      }
    }
    closedir(d);
  }
  // The records no shipped case reaches.
  out.emplace_back("rare-records",
                   std::string(KORVEN_SOURCE_DIR) + "/tests/inputs/rare-records.dat");
  // readdir gives no fixed order, so sorting by name makes the order of cases, and of failures,
  // the same on every machine.
  std::sort(out.begin(), out.end());
  return out;
}

// All five parts must match, not just the report; `what` labels which form's round trip differed.
void expect_same_run(const RunOutput& a, const RunOutput& b, const std::string& what) {
  EXPECT_EQ(a.report, b.report) << what << ": report";
  EXPECT_EQ(a.plot, b.plot) << what << ": plot data";
  EXPECT_EQ(a.monitor, b.monitor) << what << ": monitoring";
  EXPECT_EQ(a.status, b.status) << what;
  EXPECT_EQ(a.message, b.message) << what;
}

TEST(NamedModel, EveryShippedInputConvertsBothWaysToTheSameOutputs) {
  const auto inputs = shipped_inputs();
  // Guards against a wrong KORVEN_SOURCE_DIR, under which the loop below would find nothing and
  // pass without checking anything.
  ASSERT_GE(inputs.size(), 10u);
  for (const auto& [name, path] : inputs) {
    SCOPED_TRACE(name);
    const std::string text = read_file(path);
    // The run of the untouched classic text is the reference that every converted form must
    // reproduce byte for byte.
    const RunOutput original = run_case(text);
    Deck deck;
    ASSERT_NO_THROW(deck = model::parse_input(text, InputForm::Classic, path));
    // Classic is included too, so classic parse and render must themselves be lossless.
    for (InputForm form : {InputForm::Classic, InputForm::Toml, InputForm::Json}) {
      const std::string converted = model::render(deck, form);
      Deck back;
      try {
        back = model::parse_input(converted, form, "converted");
      } catch (const model::LoadError& e) {
        ADD_FAILURE() << e.what() << "\n" << converted;
        continue;
      }
      // Each form is rendered back to classic before running, since run_case takes classic text;
      // this checks the deck survives the trip.
      const std::string classic = model::render(back, InputForm::Classic);
      expect_same_run(original, run_case(classic),
                      form == InputForm::Toml   ? "toml"
                      : form == InputForm::Json ? "json"
                                                : "dat");
    }
  }
}

TEST(NamedModel, TheConverterWalksTheRecordsTheReaderTakes) {
  for (const auto& [name, path] : shipped_inputs()) {
    SCOPED_TRACE(name);
    const std::string text = read_file(path);
    std::vector<std::pair<std::string, int>> read;
    auto store = std::make_unique<Store>();
    // The reader's hook logs each record's name and line in the order the engine reads them.
    store->run.input.on_read = [&](std::string_view record, const std::vector<Field>&, int line) {
      read.emplace_back(std::string(record), line);
    };
    // The run's outputs are discarded; only the records logged by the hook are compared.
    run_case(text, store.get());
    const Deck deck = model::parse_input(text, InputForm::Classic, path);
    std::vector<std::pair<std::string, int>> walked;
    for (const auto& p : deck.problems) {
      // Records are flattened across all problems in order, matching the reader's single pass
      // through the file.
      for (const auto& r : p.records) walked.emplace_back(r.def->name, r.line);
    }
    // The reader stops at the first fault of a run; up to there the two agree.
    ASSERT_LE(read.size(), walked.size());
    for (size_t k = 0; k < read.size(); ++k) {
      ASSERT_EQ(read[k], walked[k]) << "record " << k;
    }
  }
}

// A bad named input gives one message naming the file, line and key.
TEST(NamedModel, FaultsNameTheFileLineAndKey) {
  // Each case: a classic golden converted to TOML, one edit, the message's parts.
  const std::string golden =
      std::string(KORVEN_SOURCE_DIR) + "/tests/golden/generated-anchored/input.dat";
  const Deck deck = model::parse_input(read_file(golden), InputForm::Classic, "g.dat");
  const std::string toml = model::render(deck, InputForm::Toml);
  auto replace = [](std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    if (at == std::string::npos) return std::string();
    return s.replace(at, from.size(), to);
  };
  // Each edit inserts one fault after a section header. A trailing "#" turns the rest of the
  // original line into a comment, so the old value does not linger. The last case puts a count at
  // the top that disagrees with the records.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {replace(toml, "\n[wall]\n", "\n[wall]\nwall_colour = 3\n"),
       {"wall.toml:", "wall.wall_colour", "unknown key"}},
      {replace(toml, "\n[wall]\nincrements = ", "\n[wall]\nincrements = \"many\"\n#"),
       {"wall.toml:", "wall.increments"}},
      {replace(toml, "\n[soil]\n", "\n[soil]\nfree_height = \"120 pcf\"\n#"),
       {"wall.toml:", "soil.free_height", "unit weight"}},
      {replace(toml, "\n[wall]\nincrements = ", "\n[wall]\nincrements_ = "),
       {"wall.toml:", "wall.increments"}},
      {"tie_back_count = 3\n" + toml, {"wall.toml:", "tie_back_count", "contradicts"}},
  };
  for (const auto& [text, parts] : cases) {
    ASSERT_FALSE(text.empty()) << "the edit did not apply; the TOML is\n" << toml;
    try {
      // Reading must throw. The file name given here must appear in the message, which checks that
      // the name passed in is the one reported.
      model::parse_input(text, InputForm::Toml, "wall.toml");
      ADD_FAILURE() << "no fault for\n" << text;
    } catch (const model::LoadError& e) {
      for (const std::string& part : parts) {
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos)
            << e.what() << " lacks " << part;
      }
    }
  }
}

// Inputs that once broke the loader or a conversion (found by fuzz_named):
// each is refused with a LoadError that says why, or converts to every form
// and back to the same classic records.
TEST(NamedModel, InputsThatOnceFailedAreRefusedOrConvertBack) {
  // Minimal classic problem: the echo is the title line, then these control and wall records. The
  // TOML text below is the named form these cases start from.
  const std::string control = "2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0\n";
  const std::string wall = "24 0.25 0.05 1.0D-4 2.0 1.0 6.0 30 0 0 0\n";
  const std::string echo = "WALL ECHO\n" + control + wall;
  const std::string toml =
      "title = \"WALL ECHO\"\nunits = \"si\"\nearth_pressure = \"none\"\npy_curves = \"user\"\n"
      "hinges = \"below-top-support\"\nspecified_count = -1\ntie_back_count = 1\n"
      "[wall]\nincrements = 24\nincrement_length = 0.25\ndeflection_limit = 0.05\n"
      "tolerance = 1e-4\nwidth_change_depth = 2.0\nreference_width = 1.0\nheight = 6.0\n"
      "iteration_limit = 30\n";
  // A whole problem whose continuation code is a null.
  std::string sand_kept =
      read_file(std::string(KORVEN_SOURCE_DIR) + "/tests/golden/sand/input.dat");
  // Trailing newlines go first, along with the final character of the last line. The next step
  // cuts back to the newline before that line, dropping it entirely, and a "/" line takes its
  // place.
  sand_kept.resize(sand_kept.find_last_not_of('\n'));
  sand_kept.resize(sand_kept.rfind('\n'));
  sand_kept += "\n/\n";
  // Its catalogue record's last field is not used: the named forms write it as 0.
  sand_kept.replace(sand_kept.find(" 1 2 0\nPZ27"), 4, " 1 0");
  // The same, with the last bottom value of its layer -0.0 beside a top value of 0.0.
  std::string sand_negative_zero = sand_kept;
  // Only the last " 0.0" at a line end is changed, giving the -0.0 beside 0.0 that the case name
  // describes.
  sand_negative_zero.replace(sand_negative_zero.rfind(" 0.0\n"), 5, " -0.0\n");
  struct Case {
    const char* what;
    InputForm form;
    std::string text;
    const char* refused;  // part of the message; nullptr: it converts back
  };
  // Cases that should be refused give a fragment of the expected message; nullptr cases must
  // round-trip. For example, 69 ASCII bytes followed by a two-byte character make 71 bytes.
  // Cutting those at 70 splits the character. The substr offset 18 is the length of
  // "tie_back_count = 1".
  const std::vector<Case> cases = {
      {"an empty classic file", InputForm::Classic, "", "empty"},
      {"a title not in UTF-8", InputForm::Classic, "WALL \xE9 ECHO\n" + control + wall,
       "not UTF-8"},
      {"a title cut inside a UTF-8 character", InputForm::Classic,
       std::string(69, 'A') + "\xC3\xA9\n" + control + wall, "not UTF-8"},
      {"a title in UTF-8", InputForm::Classic,
       "WALL \xC3\x89 ECHO \xC2\xA7 \xEF\xB9\x90\n" + control + wall, nullptr},
      {"the classic wall echo", InputForm::Classic, echo, nullptr},
      {"a title ending in carriage returns", InputForm::Classic,
       "WALL ECHO \r\r\r\n" + control + wall, nullptr},
      {"a title holding a carriage return", InputForm::Classic, "WALL\rECHO\n" + control + wall,
       "carriage return"},
      {"a continuation code left out", InputForm::Classic, sand_kept, nullptr},
      {"a bottom value of -0.0 beside a top value of 0.0", InputForm::Classic, sand_negative_zero,
       nullptr},
      {"a title holding DEL", InputForm::Classic, "WALL\x7F ECHO\n" + control + wall, nullptr},
      {"a unit sign after a number", InputForm::Toml, toml + "[xx]\nx = 100kN\xC2\xB7m\n",
       "beyond ASCII"},
      {"a key with a superscript", InputForm::Toml, "py_curve_in\xC2\xB2s = 1\n" + toml,
       "beyond ASCII"},
      {"a section sign after a line-ending backslash", InputForm::Toml,
       "s = \"\"\"\\\n\xC2\xA7\"\"\"\n", "beyond ASCII"},
      {"a number beyond a double in JSON", InputForm::Json, "{\"title\": 1e400}", "not valid JSON"},
      {"a quote after a number, then a middle dot", InputForm::Toml,
       "x = 230\"kN\xC2\xB7m\"\n" + toml, "beyond ASCII"},
      {"a title longer than the classic record keeps", InputForm::Toml,
       "title = \"" + std::string(71, 'T') + "\"\n" + toml.substr(toml.find('\n') + 1),
       "at most 70"},
      {"a title as long as the classic record keeps", InputForm::Toml,
       "title = \"" + std::string(70, 'T') + "\"\n" + toml.substr(toml.find('\n') + 1), nullptr},
      {"a quoted key with a superscript after a bare value", InputForm::Toml,
       "[wall]\nincrements = 80{\"probin\xC2\xB2lem\":[{\"title\":\"SOFT\n", "column"},
      {"a title beyond ASCII in a literal text", InputForm::Toml,
       "title = 'B\xC3\x96SCHUNG'\n" + toml.substr(toml.find('\n') + 1), "double-quoted"},
      {"a title beyond ASCII in a basic text", InputForm::Toml,
       "title = \"B\xC3\x96SCHUNG \xF0\x9F\x98\x80\"\n" + toml.substr(toml.find('\n') + 1),
       nullptr},
      {"a count beyond an integer", InputForm::Toml,
       toml.substr(0, toml.find("tie_back_count = 1")) + "tie_back_count = 4294967297" +
           toml.substr(toml.find("tie_back_count = 1") + 18),
       "fits an integer"},
      {"a continuation code beyond an integer", InputForm::Toml,
       "continue_code = -9223372036854775807\n" +
           model::render(model::parse_input(read_file(std::string(KORVEN_SOURCE_DIR) +
                                                      "/tests/golden/sand/input.dat"),
                                            InputForm::Classic, "sand"),
                         InputForm::Toml),
       "fits an integer"},
      {"non-ASCII texts in quotes and comments", InputForm::Toml,
       "# \xC2\xA7 \xEF\xB9\x90\n" + toml.substr(0, 10) + "\xC2\xA7 \xEF\xB9\x90" + toml.substr(10),
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Deck deck;
    try {
      // Every case is read under the same file name, "in".
      deck = model::parse_input(c.text, c.form, "in");
    } catch (const model::LoadError& e) {
      // A refusal is wrong for a case meant to convert back, and otherwise must carry the expected
      // fragment.
      if (c.refused == nullptr) {
        ADD_FAILURE() << e.what();
      } else {
        EXPECT_NE(std::string(e.what()).find(c.refused), std::string::npos) << e.what();
      }
      continue;
    }
    // A case meant to be refused that reads cleanly stops the whole test.
    ASSERT_EQ(c.refused, nullptr) << "read without a fault";
    // The classic rendering of the first read is the reference that every form must come back to.
    const std::string classic = model::render(deck, InputForm::Classic);
    for (InputForm form : {InputForm::Classic, InputForm::Toml, InputForm::Json}) {
      const std::string written = model::render(deck, form);
      try {
        // Each form is written, read back and re-rendered as classic, then compared as text, so
        // any lost or altered value shows.
        EXPECT_EQ(model::render(model::parse_input(written, form, "back"), InputForm::Classic),
                  classic)
            << written;
      } catch (const model::LoadError& e) {
        ADD_FAILURE() << e.what() << "\n" << written;
      }
    }
  }
}

TEST(NamedModel, ValuesWithUnitsAreConvertedIntoTheFieldsUnit) {
  const std::string golden =
      std::string(KORVEN_SOURCE_DIR) + "/tests/golden/generated-anchored/input.dat";
  Deck deck = model::parse_input(read_file(golden), InputForm::Classic, "g.dat");
  nlohmann::ordered_json named = model::to_named(deck);
  // HF is read in the deck's inches, as the trailing comment notes.
  const double hf = deck.problems[0].find("SOILWALL")->number("HF");  // in
  // The value is written in feet with a unit suffix, so from_named must convert it to inches by
  // multiplying by 12.
  named["soil"]["free_height"] = std::to_string(hf / 12.0) + " ft";
  const Deck back = model::from_named(named);
  EXPECT_NEAR(back.problems[0].find("SOILWALL")->number("HF"), hf, 1e-9 * hf);
}

TEST(Check, QuietOnEveryShippedInput) {
  for (const auto& [name, path] : shipped_inputs()) {
    const Deck deck = model::parse_input(read_file(path), InputForm::Classic, path);
    const model::CheckReport report = model::check_deck(deck);
    // The error-stop case ends where its run stops, inside its first problem.
    const size_t expected = name == "specdef-error-stop" ? 1 : 0;
    EXPECT_EQ(report.warnings.size(), expected) << name << "\n" << model::warning_lines(report);
    // A summary is produced even when there are no warnings.
    EXPECT_FALSE(report.summary.empty()) << name;
  }
}

// Each implausible value, set into a golden deck, gives its warning at its field.
TEST(Check, WarnsWhereAValueLooksTypedInTheWrongUnit) {
  const std::string golden =
      std::string(KORVEN_SOURCE_DIR) + "/tests/golden/generated-anchored/input.dat";
  const Deck base = model::parse_input(read_file(golden), InputForm::Classic, "g.dat");
  const auto& p = base.problems[0];
  // Wall length is NINC times DX in the deck's unit. For example, 40 increments of 12.0 give 480,
  // so wall / 12 * 0.6 gives 24. That value is plausible in feet but far too short in inches.
  const double wall = p.find("WALL")->number("NINC") * p.find("WALL")->number("DX");
  struct Case {
    const char* record;
    const char* field;
    double value;
    const char* expect;
  };
  const std::vector<Case> cases = {
      {"SOILWALL", "HF", wall / 12.0 * 0.6, "looks like feet"},
      {"SOILWALL", "ZWB", wall / 12.0 * 0.3, "looks like feet"},
      {"SOILWALL", "ZWB", wall / 12.0 * 0.3, "water table"},
      {"SOILWALL", "HF", wall * 2, "below the wall tip"},
      {"LAYERTOP", "GAM", 120.0, "looks like pcf"},
      {"LAYERTOP", "PHI", 65.0, "outside 0 to 50"},
      {"TIEBACK", "DEPTH", wall / 12.0 * 0.95, "below the excavation"},
      {"TIEBACK", "DEPTH", wall * 0.9, "looks like inches"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " " + c.field);
    // Each case starts from a fresh copy of the base, so edits never pile up across cases.
    Deck deck = base;
    bool set = false;
    for (auto& r : deck.problems[0].records) {
      // Only the first record of that name that holds the field is changed; the break stops before
      // later records of the same name.
      if (std::strcmp(r.def->name, c.record) != 0) continue;
      for (size_t k = 0; k < r.def->fields.size(); ++k) {
        if (std::strcmp(r.def->fields[k].classic, c.field) == 0) {
          r.values[k].number = c.value;
          set = true;
        }
      }
      if (set) break;
    }
    // Fails if the golden deck lacks the record or field, which would otherwise leave the deck
    // unchanged and test nothing.
    ASSERT_TRUE(set);
    const model::CheckReport report = model::check_deck(deck);
    const std::string lines = model::warning_lines(report);
    EXPECT_NE(lines.find(c.expect), std::string::npos) << lines;
    // The warning must name the field as well as give the reason.
    EXPECT_NE(lines.find(c.field), std::string::npos) << lines;
  }
  // Soil that stops above the tip.
  Deck deck = base;
  // The third value of every LAYER record is capped at 0.7 of the wall length, so the soil ends
  // above the tip.
  for (auto& r : deck.problems[0].records) {
    if (std::strcmp(r.def->name, "LAYER") == 0)
      r.values[2].number = std::min(r.values[2].number, wall * 0.7);
  }
  EXPECT_NE(model::warning_lines(model::check_deck(deck)).find("soil ends"), std::string::npos);
}

// Every template reads, passes the check without a warning and runs to
// completion; typed in the wrong unit, a value of it is flagged.
TEST(Templates, EachRunsToCompletionAndChecksClean) {
  // Exactly four kinds; with both unit systems that makes eight template runs.
  ASSERT_EQ(model::template_kinds().size(), 4u);
  for (const std::string& kind : model::template_kinds()) {
    for (bool si : {false, true}) {
      SCOPED_TRACE(kind + (si ? " si" : " english"));
      const std::string toml = model::template_toml(kind, si);
      Deck deck;
      try {
        deck = model::parse_input(toml, InputForm::Toml, kind + ".toml");
      } catch (const model::LoadError& e) {
        // FAIL ends the test at the first unreadable template, since nothing below can run without
        // a deck.
        FAIL() << e.what() << "\n" << toml;
      }
      const model::CheckReport report = model::check_deck(deck);
      EXPECT_TRUE(report.warnings.empty()) << model::warning_lines(report);
      // The deck is rendered to classic text because run_case takes classic input.
      const RunOutput run = run_case(model::render(deck, InputForm::Classic));
      EXPECT_EQ(run.status, KORVEN_COMPLETED) << run.message;
      EXPECT_NE(run.report.find("ANALYSIS COMPLETED"), std::string::npos);
      // A completed run must also stay within the deflection limit.
      EXPECT_EQ(run.report.find("DEFLECTION EXCEEDED"), std::string::npos);
    }
  }
}

TEST(Templates, ADepthInTheWrongUnitIsFlaggedNotAnsweredSilently) {
  // The SI anchored template gives the height in metres, so 6000.0 reads as millimetres.
  std::string toml = model::template_toml("anchored", true);
  // The excavation depth typed in millimetres where metres belong.
  const std::string from = "free_height = 6.0";
  const size_t at = toml.find(from);
  // Stops the test if the template no longer holds this exact text, since otherwise nothing would
  // be edited.
  ASSERT_NE(at, std::string::npos);
  toml.replace(at, from.size(), "free_height = 6000.0");
  // The edited value still reads without error; only the check flags it.
  const Deck deck = model::parse_input(toml, InputForm::Toml, "wall.toml");
  const std::string lines = model::warning_lines(model::check_deck(deck));
  // The warning must name the file and the named key, and suggest the unit that seems to have been
  // used.
  EXPECT_NE(lines.find("wall.toml:"), std::string::npos) << lines;
  EXPECT_NE(lines.find("soil.free_height"), std::string::npos) << lines;
  EXPECT_NE(lines.find("millimetres"), std::string::npos) << lines;
}

}  // namespace
}  // namespace korven::testing
