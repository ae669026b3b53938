/*
 * Builds the ProblemSummary of the current problem from the store as it stands at a ProblemEvent.
 * summarize_problem sets number, line, title and unit system at every event and stops there unless
 * the event is Solved. Only then does it add the ending message, iteration count, largest
 * deflection, moment and shear with their depths, support forces, ground depths and wall sections.
 * Each count from the control tables is clamped before it indexes a table.
 */
#include "engine/summary.h"

#include <algorithm>
#include <cmath>

#include "engine/store.h"
#include "report/header.h"

namespace korven {
namespace {

std::string trim(const std::string& s) {
  // Strips only spaces and newlines from both ends: "  AB \n" gives "AB", and an all-blank text
  // gives "".
  const size_t b = s.find_first_not_of(" \n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \n") - b + 1);
}

// The station of the largest magnitude among stations 0..NINC; the first
// one on a tie, as a reader of the station table would find it.
Extreme extreme(const StationArray<double>& values, const StationArray<double>& depth, int ninc) {
  int best = 0;
  for (int j = 1; j <= ninc; ++j) {
    // Strict > keeps the first station on a tie, so -5 at station 2 and 5 at station 4 yield
    // station 2 and the signed value -5.
    if (std::fabs(values[j]) > std::fabs(values[best])) best = j;
  }
  return {values[best], depth[best]};
}

// The message the RESULTS block wrote, in the engine's own words.
std::string ending_text(const Store& store) {
  const ResultTables& r = store.results;
  // Only an iterated problem reports these, and an exceeded deflection is named even when the
  // iteration also failed to close.
  if (store.control.KIT != 0 && r.NEXCEEDED > 0) {
    return "MAX ALLOWABLE DEFLECTION EXCEEDED AT " + std::to_string(r.NEXCEEDED) + " STATIONS";
  }
  if (store.control.KIT != 0 && r.NOTCLOSED > 0) {
    return "MAXIMUM NUMBER OF ITERATIONS REACHED, SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE";
  }
  return kAnalysisCompleted;
}

}  // namespace

ProblemSummary summarize_problem(const Store& store, ProblemEvent event) {
  const ControlTables& c = store.control;
  const ResultTables& r = store.results;
  ProblemSummary s;
  s.number = store.run.nprob;
  s.line = trim(problem_line(store));
  s.title = trim(c.TITLE);
  s.iunit = c.IUNIT;
  if (event != ProblemEvent::Solved) return s;

  s.solved = true;
  s.results = r.KEXCEED == 0;
  s.ending = ending_text(store);
  s.iterations = c.KIT == 0 ? 0 : r.NITER;
  const int ninc = std::clamp(c.NINC, 0, kLastStation);
  s.deflection = extreme(r.DEFL, r.DEPTH, ninc);
  s.moment = extreme(r.XMOM, r.DEPTH, ninc);
  s.shear = extreme(r.SHEAR, r.DEPTH, ninc);
  const int ntie = std::clamp(c.NTIE, 0, kMaxSupports);
  // Struts get only the room left after the tie backs; with ntie 2, entry k 2 becomes strut number
  // 1.
  const int nstrut = std::clamp(c.NSTRUT, 0, kMaxSupports - ntie);
  for (int k = 0; k < ntie + nstrut; ++k) {
    const Support& sup = store.rows.sup[k];
    const bool strut = k >= ntie;
    s.supports.push_back({strut, strut ? k - ntie + 1 : k + 1, sup.DEPTH, sup.FSUP});
  }
  s.length = c.NINC * c.DX;
  s.ground = c.KEP >= 2 || c.KPYGEN == 2;
  s.excavation = store.soil.HF;
  s.water_back = store.soil.ZWB;
  s.water_front = store.soil.ZWE;
  const int nsec = std::clamp(c.NWSEC, 0, kMaxWallSections);
  for (int k = 0; k < nsec; ++k) s.sections.push_back({c.XTOP[k], c.XBOT[k], c.ISECT[k]});
  return s;
}

}  // namespace korven
