/*
 * Walks every problem of a deck and builds two things from it: a plain summary, written line by
 * line, and warnings for values that look typed in the wrong unit or that lie outside the wall.
 * `run` calls `problem` for each index. `problem` sets the shared state `si_`, `wall_` and `hf_`,
 * which the soil, surcharge, support and cross-section checks then read. The soil step sets `hf_`,
 * and it runs before the support step so that support depths can be compared with the excavation
 * line. `check_deck` adds a warning for a file that ended early, and `warning_lines` prints the
 * warnings.
 */
#include "model/check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace korven::model {
namespace {

// Soils and rock weigh between these (total unit weight).
constexpr double kLightestSoilPcf = 60.0;
constexpr double kHeaviestSoilPcf = 175.0;
constexpr double kLightestSoilSi = 9.0;   // kN/m3
constexpr double kHeaviestSoilSi = 27.5;  // kN/m3
// Converts pci to pcf: 0.07 pci times 1728 gives about 121 pcf.
constexpr double kCubicInchesPerFoot = 1728.0;
// A depth in inches that is less than a tenth of the wall reads, as feet,
// within the wall: it was most likely typed in feet.
constexpr double kFeetShare = 0.1;
// A cross-section dimension or surcharge distance in millimetres below this
// is most likely in metres.
constexpr double kSmallestMillimetres = 10.0;
// Upper bound on friction angle; it is applied only to layers of type 4 or 5.
constexpr double kLargestFrictionAngle = 50.0;  // deg

// Matches only the classic field name; an unknown name falls back to field 0.
size_t index_of(const DeckRecord& r, const char* classic) {
  for (size_t k = 0; k < r.def->fields.size(); ++k) {
    if (std::strcmp(r.def->fields[k].classic, classic) == 0) return k;
  }
  return 0;
}

// For example, `fixed(3.14159, 2)` gives "3.14".
std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string sig(double v) {
  // A value beyond a double once converted is shown by its size alone: the
  // run record and the terminal never hold "inf".
  if (!std::isfinite(v)) return v > 0 ? "more than 1e308" : "less than -1e308";
  char buf[64];
  // Four significant digits: 123456 prints as "1.235e+05".
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

// The field's number is truncated to an int and looked up among its options. With no matching
// option the digits are shown, so 7 gives "7".
std::string word_of(const DeckRecord& r, const char* classic) {
  const size_t k = index_of(r, classic);
  const FieldDef& f = r.def->fields[k];
  const int v = static_cast<int>(r.values[k].number);
  for (const FieldOption& o : f.options) {
    if (o.value == v) return o.word;
  }
  return std::to_string(v);
}

class Checker {
 public:
  explicit Checker(const Deck& deck) : deck_(deck) {}

  // `report_` is moved out, so each Checker gives one report.
  CheckReport run() {
    for (size_t p = 0; p < deck_.problems.size(); ++p) problem(p);
    return std::move(report_);
  }

 private:
  // A length along the wall (in | m) in ft or m.
  std::string length(double v) const {
    // English lengths are held in inches and shown in feet: 120 in shows as "10.00 ft".
    return si_ ? fixed(v, 2) + " m" : fixed(v / 12.0, 2) + " ft";
  }
  // A depth of a section or support (ft | m).
  std::string depth(double v) const { return fixed(v, 2) + (si_ ? " m" : " ft"); }
  // A depth of a section or support in the wall's length unit.
  double depth_in_length(double v) const { return si_ ? v : v * 12.0; }

  void line(const std::string& text) { report_.summary += text + "\n"; }

  // The problem number is stored 1-based, and the location comes from the field's index in the
  // record.
  void warn(const DeckRecord& r, const char* field, const std::string& message) {
    report_.warnings.push_back(
        {problem_ + 1, locate(deck_, r, index_of(r, field), problem_), message});
  }

  void problem(size_t p) {
    problem_ = p;
    const DeckProblem& prob = deck_.problems[p];
    const DeckRecord* title = prob.find("TITLE");
    const DeckRecord* control = prob.find("CONTROL");
    const DeckRecord* wall = prob.find("WALL");
    // A problem lacking CONTROL or WALL gets neither a summary nor any warnings.
    if (control == nullptr || wall == nullptr) return;
    si_ = control->number("IUNIT") == 2;
    line("problem " + std::to_string(p + 1) + ": " + (title ? title->values[0].text : "") + " (" +
         (si_ ? "SI units" : "English units") + ")");
    // For example, 100 increments of 4.8 in give a wall of 480 in.
    wall_ = wall->number("NINC") * wall->number("DX");
    line("  wall: " + length(wall_) + " long, " + std::to_string(int(wall->number("NINC"))) +
         " increments of " + sig(wall->number("DX")) + (si_ ? " m" : " in") + "; height " +
         length(wall->number("HWALL")));
    line("  earth pressure: " + word_of(*control, "KEP") +
         "; p-y curves: " + word_of(*control, "KPYGEN"));

    const DeckRecord* soilwall = prob.find("SOILWALL");
    // Reset here so a problem without SOILWALL does not compare its supports with the previous
    // problem's excavation line.
    hf_ = -1;
    if (soilwall != nullptr) soil(prob, *soilwall);
    for (const DeckRecord* r : prob.all("SURLOAD")) surcharge(*r);
    // Numbering restarts for each kind: tie backs, struts and cross sections.
    int n = 0;
    for (const DeckRecord* r : prob.all("TIEBACK")) support(*r, "tie back", ++n);
    n = 0;
    for (const DeckRecord* r : prob.all("STRUT")) support(*r, "strut", ++n);
    n = 0;
    for (const DeckRecord* r : prob.all("XSNAME")) {
      line("  cross section " + std::to_string(++n) + ": " + r->values[0].text);
    }
    if (si_) {
      for (const DeckRecord* r : prob.all("XSTOP1")) {
        for (const char* f : {"DEQ", "BEXT", "HEXT"}) {
          const double v = r->number(f);
          // SI section dimensions are in mm, so 0.6 is flagged with the hint that it means 600 mm.
          if (v > 0 && v < kSmallestMillimetres) {
            warn(*r, f,
                 "a cross-section dimension of " + sig(v) +
                     " mm looks like metres; cross-section dimensions are in mm (" + sig(v) +
                     " m is " + sig(v * 1000) + " mm)");
          }
        }
      }
    }
  }

  void soil(const DeckProblem& prob, const DeckRecord& sw) {
    hf_ = sw.number("HF");
    line("  excavation: " + length(hf_) + " below the wall top; embedment " + length(wall_ - hf_));
    if (hf_ > wall_) {
      warn(sw, "HF",
           "the free height " + length(hf_) + " lies below the wall tip at " + length(wall_) +
               (si_ && hf_ > 100 * wall_ ? "; it looks like millimetres" : ""));
    } else {
      feet_in_inches(sw, "HF", "free height");
    }
    const std::vector<const DeckRecord*> layers = prob.all("LAYER");
    for (const char* f : {"ZWB", "ZWE"}) {
      const double z = sw.number(f);
      // The third letter of the field name picks the side.
      const char* side = f[2] == 'B' ? "backfill" : "excavation";
      line(std::string("  water table, ") + side + " side: " + length(z));
      // Shipped problems put the water table deep below the tip to say
      // "no water"; only one that reads as millimetres is a slip.
      if (z > wall_) {
        line(std::string("    below the wall tip: no water acts on the wall from the ") + side +
             " side");
      }
      // Only an SI value this far down is warned. An English deep water table only gets the
      // summary note.
      if (si_ && z > 100 * wall_) {
        warn(sw, f,
             std::string("the ") + side + "-side water table at " + length(z) +
                 " lies far below the wall tip at " + length(wall_) +
                 "; it looks like millimetres (this value is in metres)");
      } else if (z <= wall_) {
        feet_in_inches(sw, f, std::string(side) + "-side water table");
      }
    }
    const std::vector<const DeckRecord*> tops = prob.all("LAYERTOP");
    const std::vector<const DeckRecord*> bots = prob.all("LAYERBOT");
    double deepest = 0;
    const DeckRecord* last = nullptr;
    // The loop stops at the shortest of the three lists, so a layer without its top or bottom
    // record is skipped.
    for (size_t i = 0; i < layers.size() && i < tops.size() && i < bots.size(); ++i) {
      const DeckRecord& l = *layers[i];
      const int type = static_cast<int>(l.number("LTYPE"));
      line("  layer " + std::to_string(i + 1) + ": " + word_of(l, "LTYPE") + " from " +
           length(l.number("LTOP")) + " to " + length(l.number("LBOT")) + ", unit weight " +
           unit_weight(tops[i]->number("GAM")) +
           (type == 4 || type == 5 ? ", friction angle " + sig(tops[i]->number("PHI")) + " deg"
                                   : "") +
           (type != 4 ? ", cohesion " + sig(tops[i]->number("C")) + (si_ ? " kPa" : " psi") : ""));
      // Because of `>=`, the last layer reaching the deepest bottom is the one the warning points
      // at.
      if (l.number("LBOT") >= deepest) {
        deepest = l.number("LBOT");
        last = &l;
      }
      // Unit weight is checked at both the top and the bottom of the layer. The angle is checked
      // only for sand or silt.
      for (const DeckRecord* r : {tops[i], bots[i]}) {
        const char* gam = r == tops[i] ? "GAM" : "GAMB";
        const char* phi = r == tops[i] ? "PHI" : "PHIB";
        weight(*r, gam);
        const double angle = r->number(phi);
        if ((type == 4 || type == 5) && (angle < 0 || angle > kLargestFrictionAngle)) {
          warn(*r, phi,
               "a friction angle of " + sig(angle) +
                   " deg is outside 0 to 50 degrees; friction angles are in degrees");
        }
      }
    }
    // The relative tolerance keeps rounding in NINC x DX from raising a warning.
    if (last != nullptr && deepest < wall_ * (1 - 1e-9)) {
      std::string message = "the soil ends at " + length(deepest) + ", above the wall tip at " +
                            length(wall_) + "; the wall below has no soil to hold it";
      // For example, with a 480 in wall and soil ending at 40: 40 < 48 and 480 > 240, so a feet
      // hint is added.
      if (!si_ && deepest < kFeetShare * wall_ && deepest * 12 > 0.5 * wall_) {
        message += "; the layer depths look like feet (they are in inches)";
      }
      warn(*last, "LBOT", message);
    }
  }

  std::string unit_weight(double v) const {
    return si_ ? sig(v) + " kN/m3" : sig(v * kCubicInchesPerFoot) + " pcf";
  }

  void weight(const DeckRecord& r, const char* field) {
    const double v = r.number(field);
    // pcf matters only in English units; the 0 in SI is never read.
    const double pcf = si_ ? 0 : v * kCubicInchesPerFoot;
    if (si_ ? (v >= kLightestSoilSi && v <= kHeaviestSoilSi)
            : (pcf >= kLightestSoilPcf && pcf <= kHeaviestSoilPcf)) {
      return;
    }
    std::string message;
    if (si_) {
      message = "a unit weight of " + sig(v) + " kN/m3 is outside the range of soils (" +
                sig(kLightestSoilSi) + " to " + sig(kHeaviestSoilSi) + " kN/m3)";
      // SI values from 900 to 3025 read as kg/m3, for example 1900.
      if (v >= kLightestSoilSi * 100 && v <= kHeaviestSoilSi * 110) {
        message += "; it looks like a density in kg/m3";
      }
    } else {
      message = "a unit weight of " + sig(v) + " pci (" + sig(pcf) +
                " pcf) is outside the range of soils (" + sig(kLightestSoilPcf) + " to " +
                sig(kHeaviestSoilPcf) + " pcf)";
      // An English value that already lies in the pcf range was likely typed in pcf. For example,
      // 120 becomes a suggestion of 0.06944 pci.
      if (v >= kLightestSoilPcf && v <= kHeaviestSoilPcf) {
        message += "; it looks like pcf: unit weights are in pci (" + sig(v) + " pcf is " +
                   sig(v / kCubicInchesPerFoot) + " pci)";
      } else if (v >= kLightestSoilSi && v <= kHeaviestSoilSi) {
        message += "; it looks like kN/m3: this problem is in English units";
      }
    }
    warn(r, field, message);
  }

  // An inch field holding a value that only makes sense in feet.
  void feet_in_inches(const DeckRecord& r, const char* field, const std::string& what) {
    const double v = r.number(field);
    // Warns only in English units, for a positive value under a tenth of the wall whose reading in
    // feet still fits the wall. `!(v > 0)` also rejects NaN. For example, with a 480 in wall and
    // HF 20: 20 < 48 and 240 <= 480, so it warns.
    if (si_ || !(v > 0) || v >= kFeetShare * wall_ || v * 12 > wall_) return;
    warn(r, field,
         "a " + what + " of " + sig(v) + " in (" + fixed(v / 12, 2) +
             " ft) looks like feet: this value is in inches (" + sig(v) + " ft is " + sig(v * 12) +
             " in)");
  }

  void surcharge(const DeckRecord& r) {
    // Only SI surcharge distances are checked: mm values between 0 and 10 are flagged.
    if (!si_) return;
    for (const char* f : {"SX", "SWIDTH"}) {
      const double v = r.number(f);
      if (v > 0 && v < kSmallestMillimetres) {
        warn(r, f,
             "a surcharge distance of " + sig(v) +
                 " mm looks like metres; surcharge distances are in mm (" + sig(v) + " m is " +
                 sig(v * 1000) + " mm)");
      }
    }
  }

  void support(const DeckRecord& r, const char* kind, int n) {
    const double d = r.number("DEPTH");
    line(std::string("  ") + kind + " " + std::to_string(n) + " at " + depth(d) + ", " +
         sig(r.number("ANGLE")) + " deg, spacing " + depth(r.number("SPACING")));
    // Support depths are in ft or m, while `wall_` and `hf_` are in the length unit, so the depth
    // is converted first. For example, 15 ft becomes 180 in.
    const double z = depth_in_length(d);
    if (z > wall_) {
      std::string message = std::string("the ") + kind + " at " + depth(d) +
                            " lies below the wall tip at " + length(wall_);
      // For example, with a 480 in wall and a depth of 100: 1200 in lies past the tip, while 100
      // <= 480, so an inches hint is added.
      if (!si_ && d <= wall_) message += "; it looks like inches: support depths are in feet";
      warn(r, "DEPTH", message);
    } else if (hf_ >= 0 && z > hf_) {
      warn(r, "DEPTH",
           std::string("the ") + kind + " at " + depth(d) + " lies below the excavation line at " +
               length(hf_));
    }
    const double angle = r.number("ANGLE");
    // Angles beyond plus or minus 90 degrees are flagged.
    if (angle < -90 || angle > 90) {
      warn(r, "ANGLE",
           "an inclination of " + sig(angle) +
               " deg is steeper than vertical; angles are in degrees");
    }
  }

  const Deck& deck_;
  CheckReport report_;
  size_t problem_ = 0;  // index of the problem being checked
  bool si_ = false;     // the problem is in SI units
  double wall_ = 0;     // wall length NINC x DX (in | m)
  double hf_ = -1;      // free height (in | m); negative without soil records
};

}  // namespace

CheckReport check_deck(const Deck& deck) {
  CheckReport report = Checker(deck).run();
  // The early-end warning takes as its problem number the count of problems kept, and the deck's
  // name as its location.
  if (!deck.ended_early.empty()) {
    report.warnings.push_back(
        {deck.problems.size(), deck.name,
         deck.ended_early + "; a run that gets there stops with an input error"});
  }
  return report;
}

std::string warning_lines(const CheckReport& report) {
  std::string out;
  for (const CheckWarning& w : report.warnings) {
    // One line per warning, in the report's order.
    out += "warning: " + w.where + ": " + w.message + "\n";
  }
  return out;
}

}  // namespace korven::model
