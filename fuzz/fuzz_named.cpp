// Feeds arbitrary text to the input loader as TOML, as JSON and as classic
// records. Each must either give a deck or refuse the text with a LoadError;
// any other exception is a fault of the loader. Every deck it gives must
// survive conversion: written as classic records and read back, it is the
// same record sequence with the same given flags and the same values (reals
// bit for bit); written as TOML or JSON and read back, it writes the same
// classic records (a deck cut inside a problem, by the end of its file or a
// count beyond the reader's table: the same ones up to the cut). A value the classic form cannot
// hold must have been refused when the deck was read, never written. (A classic file may hold
// values out of their fields' ranges, which the run itself judges: written
// in a named form, they must be refused when read.)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/deck.h"
#include "model/load.h"

namespace {

using korven::model::Deck;
using korven::model::DeckRecord;
using korven::model::DeckValue;
using korven::model::InputForm;
using korven::model::LoadError;

const char* form_name(InputForm form) {
  switch (form) {
    case InputForm::Classic:
      return "classic";
    case InputForm::Toml:
      return "toml";
    case InputForm::Json:
      return "json";
  }
  return "?";
}

// Stops the run with the texts that show the fault.
[[noreturn]] void fail(const char* what, const std::string& first, const std::string& second) {
  std::fprintf(stderr, "%s\n--- first ---\n%s\n--- second ---\n%s\n", what, first.c_str(),
               second.c_str());
  __builtin_trap();
}

bool same_value(const DeckValue& a, const DeckValue& b) {
  return a.given == b.given && std::memcmp(&a.number, &b.number, sizeof a.number) == 0 &&
         a.text == b.text;
}

bool same_record(const DeckRecord& a, const DeckRecord& b) {
  if (a.def != b.def || a.where != b.where || a.values.size() != b.values.size()) return false;
  for (size_t k = 0; k < a.values.size(); ++k) {
    if (!same_value(a.values[k], b.values[k])) return false;
  }
  return true;
}

// Where two decks first differ ("" when they are the same), for the report.
std::string difference(const Deck& a, const Deck& b) {
  if (a.problems.size() != b.problems.size()) return "the number of problems";
  for (size_t p = 0; p < a.problems.size(); ++p) {
    const auto& ra = a.problems[p].records;
    const auto& rb = b.problems[p].records;
    if (ra.size() != rb.size()) return "the number of records of problem " + std::to_string(p);
    for (size_t r = 0; r < ra.size(); ++r) {
      if (same_record(ra[r], rb[r])) continue;
      std::string out =
          "problem " + std::to_string(p) + ", record " + std::to_string(r) + " " + ra[r].def->name;
      for (size_t k = 0; k < ra[r].values.size() && k < rb[r].values.size(); ++k) {
        const DeckValue& x = ra[r].values[k];
        const DeckValue& y = rb[r].values[k];
        if (same_value(x, y)) continue;
        char buf[160];
        std::snprintf(buf, sizeof buf, ", field %zu: given %d %d, number %a %a", k, x.given,
                      y.given, x.number, y.number);
        out += buf;
        out += ", text '" + x.text + "' '" + y.text + "'";
        break;
      }
      return out;
    }
  }
  return "";
}

// Reads a text this loader wrote itself: refusing it is a fault.
Deck read_back(const std::string& text, InputForm form, const std::string& source) {
  try {
    return korven::model::parse_input(text, form, "written");
  } catch (const LoadError& e) {
    std::fprintf(stderr, "written as %s and refused: %s\n", form_name(form), e.what());
    fail("a written deck does not read back", source, text);
  }
}

// True when the deck ends inside its last problem: its classic file ends
// there, or a count beyond the reader's table stops the reader there. A
// named input has no such end, so its reader completes that problem (or
// refuses it for a missing value or a count that contradicts its list).
// (A problem may end after WALL: its iteration limit or point count says
// so in any form.) An end of the file is told by one more line, a record of
// nulls: the deck then takes it as its next record.
bool cut_inside_a_problem(const Deck& deck, const std::string& classic) {
  if (deck.problems.empty() || deck.problems.back().records.empty()) return true;
  const char* last = deck.problems.back().records.back().def->name;
  if (std::strcmp(last, "CONTINUE") != 0 && std::strcmp(last, "WALL") != 0) return true;
  Deck longer;
  try {
    longer = korven::model::parse_input(classic + "/\n", InputForm::Classic, "longer");
  } catch (const LoadError&) {
    return true;  // it read the line, and found it wanting
  }
  return longer.problems.size() == deck.problems.size() &&
         longer.problems.back().records.size() > deck.problems.back().records.size();
}

// The deck as the named forms keep it: a field that is read and not used
// has no key, and comes back as a plain 0 whatever the classic file held;
// a count is the length of its list, given even where the classic file
// kept it with a null. (The continuation code has no name either; it is a
// key of its own.)
Deck as_named(Deck deck) {
  for (auto& problem : deck.problems) {
    for (DeckRecord& r : problem.records) {
      if (r.def->tuple || std::strcmp(r.def->name, "CONTINUE") == 0) continue;
      for (size_t k = 0; k < r.values.size(); ++k) {
        const korven::FieldDef& f = r.def->fields[k];
        if (f.name[0] == '\0') r.values[k] = DeckValue{true, 0.0, ""};
        if (f.count_of[0] != '\0') r.values[k].given = true;
      }
    }
  }
  return deck;
}

// True when the deck holds a value outside the range of its field: the
// classic reader leaves those to the run, the named input refuses them.
bool out_of_range(const Deck& deck) {
  for (const auto& problem : deck.problems) {
    for (const DeckRecord& r : problem.records) {
      for (size_t k = 0; k < r.values.size(); ++k) {
        const korven::FieldDef& f = r.def->fields[k];
        const DeckValue& v = r.values[k];
        if (f.type == korven::FieldType::Text || f.count_of[0] != '\0' || !v.given) continue;
        if ((f.name[0] != '\0' || r.def->tuple) && (v.number < f.min || v.number > f.max)) {
          return true;
        }
      }
    }
  }
  return false;
}

void check_conversions(const Deck& deck, const std::string& source) {
  const std::string written = korven::model::render(deck, InputForm::Classic);
  const Deck again = read_back(written, InputForm::Classic, source);
  if (const std::string d = difference(deck, again); !d.empty()) {
    fail(("classic records read back to another deck: " + d).c_str(), source,
         written + "\n--- read back, written again ---\n" +
             korven::model::render(again, InputForm::Classic));
  }
  const std::string classic = korven::model::render(as_named(deck), InputForm::Classic);
  const bool cut = cut_inside_a_problem(deck, written);
  const bool refused = out_of_range(deck);
  for (const InputForm form : {InputForm::Toml, InputForm::Json}) {
    const std::string named = korven::model::render(deck, form);
    if (refused) {
      try {
        korven::model::parse_input(named, form, "written");
      } catch (const LoadError&) {
        continue;
      }
      fail("a value out of range was read back", classic, named);
    }
    if (cut) {
      // Up to the end of the classic file, the records are the same.
      try {
        const std::string back = korven::model::render(
            korven::model::parse_input(named, form, "written"), InputForm::Classic);
        if (back.compare(0, classic.size(), classic) != 0) {
          fail("a cut deck read back to other records", classic,
               named + "\n--- its classic records ---\n" + back);
        }
      } catch (const LoadError&) {
      }
      continue;
    }
    const std::string back =
        korven::model::render(read_back(named, form, source), InputForm::Classic);
    if (back != classic) {
      fail(form == InputForm::Toml ? "TOML read back to other records"
                                   : "JSON read back to other records",
           classic, named + "\n--- its classic records ---\n" + back);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Every form on every input: a seed of one form is a near miss of the
  // others, and a refusal costs little.
  for (const InputForm form : {InputForm::Toml, InputForm::Json, InputForm::Classic}) {
    Deck deck;
    try {
      deck = korven::model::parse_input(text, form, "fuzz");
    } catch (const LoadError&) {
      continue;
    }
    check_conversions(deck, text);
  }
  return 0;
}
