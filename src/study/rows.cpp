// The rows of a slice of a study's variants as JSON lines, and a whole
// table put back together from slices run apart (on other machines, in
// other processes): the same rows as one run of the whole study.
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "results/text.h"
#include "study/study.h"

namespace korven::study {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// The results in the order the line holds them, by name.
struct Scalar {
  const char* name;               // key of the line
  double VariantResult::*member;  // where it goes
};

constexpr Scalar kScalars[] = {{"max_deflection", &VariantResult::max_deflection},
                               {"max_deflection_depth", &VariantResult::max_deflection_depth},
                               {"top_deflection", &VariantResult::top_deflection},
                               {"toe_deflection", &VariantResult::toe_deflection},
                               {"max_moment", &VariantResult::max_moment},
                               {"max_moment_depth", &VariantResult::max_moment_depth},
                               {"max_shear", &VariantResult::max_shear},
                               {"max_shear_depth", &VariantResult::max_shear_depth}};

std::string hex_text(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::string from_hex(const std::string& hex, const std::string& where) {
  const auto digit = [&](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw StudyError(where + ": ending_bytes holds '" + std::string(1, c) + "'");
  };
  if (hex.size() % 2 != 0) throw StudyError(where + ": ending_bytes of an odd length");
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    bytes += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  }
  return bytes;
}

}  // namespace

// Writes one JSON object per row, each ending in a newline. `first` is the zero-based index of
// rows[0] in the study, and the line holds a one-based number: with first = 10, rows[0] is written
// as variant 11. Keys keep the order they are set in here, since ordered_json keeps insertion
// order.
std::string rows_text(const std::vector<VariantResult>& rows, size_t first) {
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) {
    const VariantResult& r = rows[i];
    json line;
    line["variant"] = first + i + 1;
    line["values"] = r.values;
    // An ending that is not valid UTF-8 (an input's own bytes quoted in an
    // error) goes as its bytes in hexadecimal, so that it comes back whole.
    if (results::valid_utf8(r.ending) == r.ending) {
      line["ending"] = r.ending;
    } else {
      line["ending_bytes"] = hex_text(r.ending);
    }
    line["completed"] = r.completed;
    line["results"] = r.results;
    line["iterations"] = r.iterations;
    for (const Scalar& s : kScalars) line[s.name] = r.*(s.member);
    json supports = json::array();
    for (const SupportSummary& s : r.supports) {
      supports.push_back(
          {{"strut", s.strut}, {"number", s.number}, {"depth", s.depth}, {"force", s.force}});
    }
    line["supports"] = std::move(supports);
    // Numbers are written as their shortest text that reads back the same.
    text += line.dump(-1, ' ', false, json::error_handler_t::replace);
    text += '\n';
  }
  return text;
}

// Reads the lines written by rows_text into `rows`, keyed by their one-based variant number.
// Several slices can therefore be read into the same map, one call per slice. Line numbers in
// errors count blank lines too, so they match the source named by `origin`.
void read_rows(const std::string& text, const std::string& origin,
               std::map<size_t, VariantResult>* rows) {
  std::istringstream in(text);
  std::string line;
  size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    const std::string where = origin + ":" + std::to_string(number);
    // With exceptions turned off, bad JSON gives a discarded value instead of throwing.
    const json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw StudyError(where + ": not a row of a study");
    try {
      VariantResult r;
      const size_t variant = j.at("variant").get<size_t>();
      r.values = j.at("values").get<std::vector<Value>>();
      r.ending = j.contains("ending_bytes")
                     ? from_hex(j.at("ending_bytes").get<std::string>(), where)
                     : j.at("ending").get<std::string>();
      r.completed = j.at("completed").get<bool>();
      r.results = j.at("results").get<bool>();
      r.iterations = j.at("iterations").get<int>();
      // Every key of kScalars must be present. A missing key or a value of the wrong type throws a
      // json exception, which the catch below rewraps with the line's place.
      for (const Scalar& s : kScalars) r.*(s.member) = j.at(s.name).get<double>();
      for (const json& s : j.at("supports")) {
        SupportSummary k;
        k.strut = s.at("strut").get<bool>();
        k.number = s.at("number").get<int>();
        k.depth = s.at("depth").get<double>();
        k.force = s.at("force").get<double>();
        r.supports.push_back(k);
      }
      // rows_text never writes 0, because it adds 1 to every index.
      if (variant == 0) throw StudyError(where + ": variants are numbered from 1");
      // emplace keeps the first row it sees. Two slices whose ranges overlap therefore stop the
      // read here instead of one row overwriting the other.
      if (!rows->emplace(variant, std::move(r)).second) {
        throw StudyError(where + ": variant " + std::to_string(variant) + " appears twice");
      }
    } catch (const json::exception& e) {
      throw StudyError(where + ": not a row of a study (" + e.what() + ")");
    }
  }
}

// Needs exactly the variants 1..N of the study, and moves each row out of `rows` in order. A
// search is refused because each of its steps depends on the results before it.
std::vector<VariantResult> merged_rows(const Study& study, std::map<size_t, VariantResult>&& rows) {
  if (study.kind == StudyKind::Search) {
    throw StudyError("a search runs its steps one after another: run it whole");
  }
  std::vector<VariantResult> out;
  out.reserve(study.variants.size());
  for (size_t i = 1; i <= study.variants.size(); ++i) {
    const auto it = rows.find(i);
    if (it == rows.end()) {
      throw StudyError("no row of variant " + std::to_string(i) + " of " +
                       std::to_string(study.variants.size()));
    }
    out.push_back(std::move(it->second));
  }
  // Every number from 1 to N was found, so any extra key must be larger than N, and rbegin is the
  // largest. For a study of 5 with rows 1..6, the error names variant 6.
  if (rows.size() > study.variants.size()) {
    throw StudyError("a row of variant " + std::to_string(rows.rbegin()->first) +
                     ", but the study has " + std::to_string(study.variants.size()));
  }
  return out;
}

// Turns "3..7" into {2, 5}: a zero-based first index and a count. A single number "4" gives {3,
// 1}.
VariantRange parse_range(const std::string& text, size_t variants) {
  const size_t dots = text.find("..");
  const auto number = [&](const std::string& s, size_t* n) {
    // Only digits, at most 12 of them, so stoull sees neither a sign nor spaces and cannot
    // overflow.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 12) {
      return false;
    }
    *n = std::stoull(s);
    return true;
  };
  size_t a = 0, b = 0;
  const bool ok = dots == std::string::npos
                      ? number(text, &a) && number(text, &b)
                      : number(text.substr(0, dots), &a) && number(text.substr(dots + 2), &b);
  if (!ok || a < 1 || b < a) {
    throw StudyError("--variants " + text + ": give FIRST..LAST, numbered from 1, FIRST <= LAST");
  }
  if (b > variants) {
    throw StudyError("--variants " + text + ": the study has " + std::to_string(variants) +
                     " variants");
  }
  return {a - 1, b - a + 1};
}

json variants_json(const Study& study) {
  json j;
  j["study"] = study.file.string();
  j["base"] = study.base.string();
  // Any kind other than sweep and Monte Carlo is written as search.
  j["kind"] = study.kind == StudyKind::Sweep        ? "sweep"
              : study.kind == StudyKind::MonteCarlo ? "monte_carlo"
                                                    : "search";
  json keys = json::array();
  for (const StudyKey& k : study.keys) keys.push_back(k.path);
  j["keys"] = std::move(keys);
  j["count"] = study.variants.size();
  j["variants"] = study.variants;
  return j;
}

}  // namespace korven::study
