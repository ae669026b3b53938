#include "model/deck.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "engine/run_end.h"
#include "engine/station_array.h"
#include "input/control_tables.h"
#include "input/freeformat.h"
#include "input/row_tables.h"
#include "input/soil_tables.h"
#include "sections/section_tables.h"
#include "solver/py_table.h"

namespace korven::model {
namespace {

size_t field_index(const RecordDef& def, const char* field) {
  for (size_t k = 0; k < def.fields.size(); ++k) {
    const FieldDef& f = def.fields[k];
    if (std::strcmp(f.classic, field) == 0 || std::strcmp(f.name, field) == 0) return k;
  }
  return def.fields.size();
}

const RecordDef& def_of(const char* name) {
  const RecordDef* def = find_record(name);
  if (def == nullptr) throw std::logic_error(std::string("record not in the field table: ") + name);
  return *def;
}

// The reader stops at a count beyond its tables: nothing after it is read.
struct Stop {};

// Walks one deck: the record sequence and the values a field held last, by
// record name and field, as the reader's tables keep them.
class Walker {
 public:
  explicit Walker(RecordSource& source) : source_(source) {}

  Deck run() {
    Deck deck;
    while (source_.more_problems()) {
      deck.problems.emplace_back();
      problem_ = &deck.problems.back();
      bool more = false;
      try {
        more = problem();
      } catch (const Stop&) {
        more = false;
      } catch (const EndOfInput&) {
        more = false;
        const size_t n = deck.problems.size();
        deck.ended_early = problem_->records.empty()
                               ? "the file ends where problem " + std::to_string(n) +
                                     " should start (the continuation code of problem " +
                                     std::to_string(n - 1) + " asks for another)"
                               : "the file ends inside problem " + std::to_string(n) +
                                     ", after record " + problem_->records.back().def->name;
        if (problem_->records.empty()) deck.problems.pop_back();
      }
      source_.end_problem();
      if (!more) break;
    }
    return deck;
  }

 private:
  // Reads the next record into the problem and resolves its values.
  const DeckRecord& read(const char* name, std::vector<int> where = {}) {
    const RecordDef& def = def_of(name);
    DeckRecord r;
    r.def = &def;
    r.where = std::move(where);
    r.values.assign(def.fields.size(), DeckValue{});
    source_.next(def, r.where, r);
    std::vector<DeckValue>& last = last_[&def];
    last.resize(def.fields.size());
    for (size_t k = 0; k < def.fields.size(); ++k) {
      DeckValue& v = r.values[k];
      if (v.given) {
        last[k].number = v.number;
        last[k].text = v.text;
      } else {
        v.number = last[k].number;
        v.text = last[k].text;
      }
    }
    problem_->records.push_back(std::move(r));
    return problem_->records.back();
  }

  // A count the reader checks against its table: beyond it the run stops.
  static int count(double n, int limit) {
    if (n > limit) throw Stop{};
    return n > 0 ? static_cast<int>(n) : 0;
  }

  // One problem; false when the run ends after it.
  bool problem() {
    read("TITLE");
    const DeckRecord control = read("CONTROL");
    const int nspec = static_cast<int>(control.number("NSPEC"));
    const int nwsec = static_cast<int>(control.number("NWSEC"));
    const int nxsec = static_cast<int>(control.number("NXSEC"));
    const int npymf = static_cast<int>(control.number("NPYMF"));
    const int kep = static_cast<int>(control.number("KEP"));
    const int kpygen = static_cast<int>(control.number("KPYGEN"));
    const int nupy = static_cast<int>(control.number("NUPY"));
    const int nstage = static_cast<int>(control.number("NSTAGE"));
    const int neiset = static_cast<int>(control.number("NEISET"));
    const int ntie = static_cast<int>(control.number("NTIE"));
    const int nwale = static_cast<int>(control.number("NWALE"));
    const int nstrut = static_cast<int>(control.number("NSTRUT"));

    const DeckRecord& wall = read("WALL");
    if (wall.number("KIT") < 0 || nspec < 0) return false;
    for (int i = 0, n = count(nspec, kMaxSpecPoints); i < n; ++i) read("SPECDEF", {i});
    if (nwsec > 0) {
      for (int i = 0, n = count(nwsec, kMaxWallSections); i < n; ++i) read("WALLSEC", {i});
    }

    // Cross sections, then the user EI sets and each section's EI table.
    const int nsec = count(nxsec, kMaxSections);
    for (int i = 0; i < nsec; ++i) section(i);
    if (neiset > 0) {
      const int nset = count(neiset, kMaxEiSets);
      read("UEIHEAD");
      for (int s = 0; s < nset; ++s) {
        read("UEITHRUST", {s});
        const int n = count(read("UEICOUNT", {s}).values[1].number, kMaxSetPoints);
        for (int p = 0; p < n; ++p) read("UEIPOINT", {s, p});
      }
    }
    for (int i = 0; i < nsec; ++i) {
      const int levels = count(read("GEIHEAD", {i}).values[1].number, kMaxLevels);
      for (int l = 0; l < levels; ++l) {
        read("GEITHRUST", {i, l});
        const int n = count(read("GEICOUNT", {i, l}).values[1].number, kMaxCurvePoints);
        for (int p = 0; p < n; ++p) read("GEIPOINT", {i, l, p});
      }
    }

    // Loads and supports.
    const int nrow = count(read("LOADCOUNT").values[0].number, kMaxLoadRows);
    for (int k = 0; k < nrow; ++k) read("LOADROW", {k});
    const double nrest = read("RESTCOUNT").values[0].number;
    if (nrest > kMaxRestraintRows || ntie > kMaxSupports || nstrut > kMaxSupports - ntie) {
      throw Stop{};
    }
    for (int k = 0; k < nrest; ++k) read("RESTRAINT", {k});
    for (int k = 0; k < ntie; ++k) read("TIEBACK", {k});
    for (int k = 0; k < nstrut; ++k) read("STRUT", {k});
    if (nwale > 0) {
      const int n = count(read("WALECOUNT").values[0].number, kMaxWaleRecords);
      for (int k = 0; k < n; ++k) read("WALEREC", {k});
    }
    if (npymf > 0) {
      const int n = count(npymf, kMaxPyModRows);
      read("PYMODFLAG");
      for (int k = 0; k < n; ++k) read("PYMODROW", {k});
    }

    // Earth pressure and soil.
    if (kep == 1) {
      const int n = count(read("EPCOUNT").values[0].number, kMaxEpPoints);
      for (int k = 0; k < n; ++k) read("EPPOINT", {k});
    }
    if (kep >= 2 || kpygen == 2) {
      read("SOILWALL");
      read("SURCHARGE");
      const int nsur = count(read("SURCOUNT").values[0].number, kMaxSurLoads);
      for (int k = 0; k < nsur; ++k) read("SURLOAD", {k});
      const int nl = count(read("LAYERCOUNT").values[0].number, kMaxSoilLayers);
      for (int i = 0; i < nl; ++i) {
        read("LAYER", {i});
        read("LAYERTOP", {i});
        read("LAYERBOT", {i});
      }
    }

    // User p-y curves: alone, or beside generated ones (not under soil
    // movement, whose springs the count then stands for).
    const bool user = nupy > 0 && ((kpygen == 2 && kep != 4) || kpygen < 2);
    if (user) {
      // The reader's limit is the table's: more curves than it holds stop the run.
      const int n = count(nupy, kMaxPyCurves);
      for (int i = 0; i < n; ++i) {
        const int npts = static_cast<int>(read("PYUSER", {i}).values[1].number);
        if (npts > kMaxPyPoints) throw Stop{};
        for (int k = 0; k < npts; ++k) read("PYPOINT", {i, k});
      }
    }

    const double kcont = read("CONTINUE").values[0].number;
    return !(kcont == nstage || kcont == 0);
  }

  void section(int i) {
    const DeckRecord& head = read("XSHEAD", {i});
    const bool nonlinear = head.number("KNONL") != 0;
    read("XSNAME", {i});
    if (nonlinear) {
      read("NLPROPS", {i});
      read("NLGEOM", {i});
      read("NLMAT", {i});
      read("NLSTEELNAME", {i});
      const int nrebar = count(read("NLREBAR", {i}).values[4].number, kMaxBars);
      read("NLTRANS", {i});
      for (int k = 0; k < nrebar; ++k) read("REBARPT", {i, k});
      const int nstrand = count(read("NLSTRAND", {i}).values[4].number, kMaxBars);
      for (int k = 0; k < nstrand; ++k) read("STRANDPT", {i, k});
      const int nauxa = count(read("NLAUXA", {i}).values[0].number, kMaxBars);
      for (int k = 0; k < nauxa; ++k) read("AUXAVAL", {i, k});
      read("NLOPT", {i});
      const DeckRecord& hard = read("NLHARD", {i});
      const double nauxb = hard.values[2].number;
      if (nauxb > 0 && hard.values[3].number > 0) {
        const int n = count(nauxb, kMaxBars);
        for (int k = 0; k < n; ++k) read("AUXBVAL", {i, k});
      }
      return;
    }
    read("XSTOP1", {i});
    const double ktaper = read("XSTOP2", {i}).values.back().number;
    if (ktaper > 0) {
      read("XSBOT1", {i});
      read("XSBOT2", {i});
    }
    read("XSCAT", {i});
    read("XSCATNAME", {i});
  }

  RecordSource& source_;
  DeckProblem* problem_ = nullptr;
  // The value each field of each record held last (0 and "" before any).
  std::unordered_map<const RecordDef*, std::vector<DeckValue>> last_;
};

// True when the text is UTF-8: the named forms hold nothing else.
bool valid_utf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      code = (code << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and code points past the last are not UTF-8.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    i += n + 1;
  }
  return true;
}

// Drops the blanks that end a text: spaces, and the carriage returns of a
// line that ends in more than one (the reader takes off only the last).
void trim(std::string& text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
}

// Refuses a text of a record that the named forms could not hold.
void check_text(const RecordDef& def, const std::string& text, int line) {
  const char* why = nullptr;
  if (!valid_utf8(text)) {
    why = "the text is not UTF-8; save the file as UTF-8 (plain ASCII is UTF-8 too)";
  } else if (text.find('\r') != std::string::npos) {
    why = "the text holds a carriage return; a text is one line";
  }
  if (why != nullptr) {
    throw InputFaultError{InputFault{line, "", std::string("record ") + def.name + ": " + why}};
  }
}

// The records of a classic file, read with the engine's own reader.
class ClassicSource : public RecordSource {
 public:
  explicit ClassicSource(const std::string& text) { in_.open_text(text); }

  // A file whose last problem asks for another but ends there ends the deck.
  bool more_problems() override { return !in_.at_end(); }

  void next(const RecordDef& def, const std::vector<int>&, DeckRecord& out) override {
    // The file ends where the reader stopped: records it never reached are
    // not part of the deck.
    if (in_.at_end()) throw EndOfInput{};
    try {
      if (def.fixed_text) {
        const int width = def.fields.empty() ? 80 : def.fields[0].width;
        std::string text = in_.read_text(def.name, width);
        trim(text);
        out.line = in_.line_number();
        check_text(def, text, out.line);
        out.values[0].given = true;
        out.values[0].text = std::move(text);
        return;
      }
      // The read's targets, kept from record to record; the fields point
      // into them, so they are sized before the fields are made.
      std::vector<int>& ints = ints_;
      std::vector<double>& reals = reals_;
      std::vector<std::string>& texts = texts_;
      ints.assign(def.fields.size(), 0);
      reals.assign(def.fields.size(), 0.0);
      texts.resize(def.fields.size());
      fields_.clear();
      for (size_t k = 0; k < def.fields.size(); ++k) {
        const FieldDef& f = def.fields[k];
        if (f.type == FieldType::Int) {
          fields_.emplace_back(ints[k]);
        } else if (f.type == FieldType::Real) {
          fields_.emplace_back(reals[k]);
        } else {
          fields_.emplace_back(texts[k], f.width);
        }
      }
      ReadInfo& info = info_;
      in_.read(def.name, fields_, &info);
      out.line = info.first_line;
      for (size_t k = 0; k < def.fields.size(); ++k) {
        DeckValue& v = out.values[k];
        v.given = info.given[k];
        if (!v.given) continue;
        const FieldDef& f = def.fields[k];
        if (f.type == FieldType::Int) {
          v.number = ints[k];
        } else if (f.type == FieldType::Real) {
          v.number = reals[k];
        } else {
          v.text = texts[k];
          trim(v.text);
          check_text(def, v.text, out.line);
        }
      }
    } catch (const RunEnd& end) {
      // The reader's message names the line and the field already.
      throw InputFaultError{InputFault{0, "", end.message}};
    }
  }

 private:
  InputFile in_;
  std::vector<int> ints_;           // integer targets of the record being read
  std::vector<double> reals_;       // real targets
  std::vector<std::string> texts_;  // text targets
  std::vector<Field> fields_;       // the fields over them
  ReadInfo info_;                   // what the read found
};

// Shortest text that reads back to the same double.
std::string real_text(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  // A real written without a point or exponent reads as the same real;
  // keep a point for the reader's eye.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

}  // namespace

double DeckRecord::number(const char* field) const {
  const size_t k = field_index(*def, field);
  if (k >= values.size()) throw std::logic_error(std::string("no field ") + field);
  return values[k].number;
}

bool DeckRecord::given(const char* field) const {
  const size_t k = field_index(*def, field);
  return k < values.size() && values[k].given;
}

const DeckRecord* DeckProblem::find(const char* record) const {
  for (const DeckRecord& r : records) {
    if (std::strcmp(r.def->name, record) == 0) return &r;
  }
  return nullptr;
}

std::vector<const DeckRecord*> DeckProblem::all(const char* record) const {
  std::vector<const DeckRecord*> out;
  for (const DeckRecord& r : records) {
    if (std::strcmp(r.def->name, record) == 0) out.push_back(&r);
  }
  return out;
}

Deck walk(RecordSource& source) { return Walker(source).run(); }

Deck read_classic(const std::string& text) {
  ClassicSource source(text);
  Deck deck = walk(source);
  // The reader's run needs at least a title; a deck without a problem
  // cannot be written in any named form either.
  if (deck.problems.empty() || deck.problems[0].records.empty()) {
    throw InputFaultError{InputFault{1, "", "the file is empty: it holds no problem"}};
  }
  return deck;
}

bool has_design_values(const Deck& deck) {
  for (const DeckProblem& p : deck.problems) {
    for (const std::vector<double>& values : p.design) {
      if (!values.empty()) return true;
    }
  }
  return false;
}

std::string write_classic(const Deck& deck) {
  std::string out;
  for (const DeckProblem& p : deck.problems) {
    for (const DeckRecord& r : p.records) {
      if (r.def->fixed_text) {
        out += r.values[0].text;
        out += '\n';
        continue;
      }
      // Values left out become nulls: a comma for each, and a slash for a
      // run of them at the end.
      size_t last = r.values.size();
      while (last > 0 && !r.values[last - 1].given) --last;
      std::string line;
      for (size_t k = 0; k < last; ++k) {
        const DeckValue& v = r.values[k];
        if (k > 0) line += v.given && r.values[k - 1].given ? " " : ",";
        if (!v.given) continue;
        const FieldDef& f = r.def->fields[k];
        if (f.type == FieldType::Int) {
          line += std::to_string(static_cast<long long>(v.number));
        } else if (f.type == FieldType::Real) {
          line += real_text(v.number);
        } else {
          // A quote inside a quoted text is written twice.
          std::string quoted;
          for (const char c : v.text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
          line += '\'' + quoted + '\'';
        }
      }
      if (last < r.values.size()) line += last == 0 ? "/" : " /";
      out += line;
      out += '\n';
    }
  }
  return out;
}

}  // namespace korven::model
