#include "model/limits.h"

#include <cmath>
#include <cstdio>

#include "input/row_tables.h"

namespace korven::model {
namespace {

std::string count_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

std::string field_name(const FieldDef& f) { return *f.classic != '\0' ? f.classic : f.name; }

}  // namespace

std::string over_limit(const Deck& deck) {
  for (const DeckProblem& problem : deck.problems) {
    for (const DeckRecord& r : problem.records) {
      if (r.def == nullptr) continue;
      double supports = 0;  // tie backs and struts the record counts
      for (size_t k = 0; k < r.def->fields.size() && k < r.values.size(); ++k) {
        const FieldDef& f = r.def->fields[k];
        const double v = r.values[k].number;
        if (f.unit == UnitKind::Count && std::isfinite(f.max) && v > f.max) {
          return field_name(f) + " = " + count_text(v) + "; at most " + count_text(f.max);
        }
        if (field_name(f) == "NTIE" || field_name(f) == "NSTRUT") supports += v;
      }
      // Tie backs and struts share one table: each count may be within its
      // own limit and both together still too many.
      if (supports > kMaxSupports) {
        return "NTIE + NSTRUT = " + count_text(supports) + "; at most " + count_text(kMaxSupports);
      }
    }
  }
  return "";
}

}  // namespace korven::model
