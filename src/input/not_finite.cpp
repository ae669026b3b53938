/*
 * Gathers the input values that a computed pressure, load or curve is made of, and ends the run
 * naming the one most likely behind a result that is not finite. ground_values and
 * surcharge_load_values list the candidates, each tagged with its record name, record number and
 * 0-based field index. not_finite_end picks the value farthest from 1 and builds the message from
 * describe_field and value_text. depth_text formats a depth for the same kind of message.
 */
#include "input/not_finite.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "engine/run_end.h"
#include "input/control_tables.h"
#include "input/fields.h"
#include "input/soil_tables.h"

namespace korven {
namespace {

// The shortest text that reads back as v, the exponent without its plus:
// "1e160", "-1.7e308", "5e-324".
std::string value_text(double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string text(buf, r.ptr);
  const size_t plus = text.find("e+");
  // Drops the '+' after 'e', so std::to_chars' "1e+160" becomes "1e160"; negative exponents keep
  // their '-'.
  if (plus != std::string::npos) text.erase(plus + 1, 1);
  return text;
}

// How far from 1 a value lies, in orders of magnitude; 0 for a zero.
double remoteness(double v) { return v == 0.0 ? 0.0 : std::fabs(std::log10(std::fabs(v))); }

}  // namespace

std::vector<InputValue> ground_values(const ControlTables& c, const SoilTables& s) {
  std::vector<InputValue> out;
  out.push_back({"WALL", 0, 1, c.DX});
  const double wall[] = {s.HF, s.WA, s.WP, s.ZWB, s.ZWE, s.FMOD};
  for (size_t k = 0; k < std::size(wall); ++k) out.push_back({"SOILWALL", 0, k, wall[k]});
  // BETA and BETAE are fields 7 and 8 of SOILWALL; field 6, KWATER, is not a candidate.
  out.push_back({"SOILWALL", 0, 7, s.BETA});
  out.push_back({"SOILWALL", 0, 8, s.BETAE});
  const double sur[] = {s.QUNI, s.XSUR, s.PSUR, s.QLSUR, s.QSSUR, s.BSUR};
  for (size_t k = 0; k < std::size(sur); ++k) out.push_back({"SURCHARGE", 0, k, sur[k]});
  for (int i = 0; i < s.NL && i < kMaxSoilLayers; ++i) {
    const auto u = static_cast<size_t>(i);
    out.push_back({"LAYER", i + 1, 1, s.LTOP[u]});
    // The bottom depth is rebuilt as top plus thickness, the value that LAYER gives as its third
    // field.
    out.push_back({"LAYER", i + 1, 2, s.LTOP[u] + s.THICK[u]});
    const double top[] = {s.GAM[u], s.C[u], s.PHI[u], s.E50[u], s.KPY[u], s.KOPT[u]};
    const double bot[] = {s.GAMB[u], s.CB[u], s.PHIB[u], s.E50B[u], s.KPYB[u], s.KOPTB[u]};
    for (size_t k = 0; k < std::size(top); ++k) out.push_back({"LAYERTOP", i + 1, k, top[k]});
    for (size_t k = 0; k < std::size(bot); ++k) out.push_back({"LAYERBOT", i + 1, k, bot[k]});
  }
  return out;
}

std::vector<InputValue> surcharge_load_values(const SoilTables& s, int k, int iunit) {
  const auto u = static_cast<size_t>(k);
  // SI distances are read in mm and kept in m.
  const double mm = iunit != 1 ? 1000.0 : 1.0;
  return {{"SURLOAD", k + 1, 1, s.SLOAD[u]},
          {"SURLOAD", k + 1, 2, s.SX[u] * mm},
          {"SURLOAD", k + 1, 3, s.SWIDTH[u] * mm},
          {"SURLOAD", k + 1, 4, s.SY[u] * mm},
          {"SURLOAD", k + 1, 5, s.SFACT[u]}};
}

void not_finite_end(const std::vector<InputValue>& candidates, const std::string& what) {
  const InputValue* worst = nullptr;
  for (const InputValue& v : candidates) {
    // A value of 0, 1 or -1 scores 0 and is never chosen; a tie keeps the earlier candidate. For
    // example, 1e160 scores 160 and 5e-324 scores about 323.3, so 5e-324 is named.
    if (remoteness(v.value) > 0.0 &&
        (worst == nullptr || remoteness(v.value) > remoteness(worst->value))) {
      worst = &v;
    }
  }
  if (worst == nullptr)
    input_error(what + "; a value of the input is beyond what the engine can compute");
  std::string record = "record " + worst->record;
  // Records without a number (number 0), such as SOILWALL, get no number after their name.
  if (worst->number > 0) record += " " + std::to_string(worst->number);
  input_error(record + ", " + describe_field(worst->record, worst->field) + ": " + what +
              "; the value " + value_text(worst->value) + " is beyond what the engine can compute");
}

std::string depth_text(double depth, int iunit) {
  char buf[40];
  // With iunit 1 the depth is held in inches and shown in feet: 150 gives "12.5 ft".
  std::snprintf(buf, sizeof buf, "%.4g", iunit == 1 ? depth / 12.0 : depth);
  return std::string(buf) + (iunit == 1 ? " ft" : " m");
}

}  // namespace korven
