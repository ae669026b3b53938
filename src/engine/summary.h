// What a caller in the same process learns of each problem while a run goes
// on: the ending, the largest results with their depths, the support forces
// and the depths that locate the wall in its ground.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace korven {
struct Store;

// The ending of a problem whose solution closed within every limit, in the
// engine's own words.
inline constexpr const char* kAnalysisCompleted = "ANALYSIS COMPLETED";

// The moments of a problem at which the run driver tells its observer.
enum class ProblemEvent {
  Started,      // the problem line is written; nothing of the problem is solved yet
  Loaded,       // the earth pressure is on the stations, its plot-data block written
  CurvesBuilt,  // the p-y curve table is built, its plot-data block written
  Solved,       // the RESULTS block is written
  Ended,        // the problem is over: its CONTINUE record is read, or the run ended inside it
};

// Called by the run driver with the store as it stands at each event.
using ProblemObserver = std::function<void(ProblemEvent, const Store&)>;

// The force of one tie back or strut after the last solve.
struct SupportSummary {
  bool strut = false;  // false: a tie back
  int number = 0;      // 1.. among the tie backs or among the struts
  double depth = 0.0;  // depth as entered (ft / m)
  double force = 0.0;  // force of one support (lb / kN)
};

// One WALLSEC record.
struct WallSectionSummary {
  double top = 0.0;     // top below the wall top (ft / m)
  double bottom = 0.0;  // bottom below the wall top (ft / m)
  int section = 0;      // cross section, 1..NXSEC
};

// The largest magnitude of one result along the wall and where it occurs.
struct Extreme {
  double value = 0.0;  // signed value at the station of the largest magnitude
  double depth = 0.0;  // depth of that station (in / m)
};

struct ProblemSummary {
  int number = 0;                        // problem counter of the run, from 1
  std::string line;                      // problem line of the report, without its margins
  std::string title;                     // TITLE of the problem, without trailing blanks
  int iunit = 1;                         // unit system: 1 English, 2 SI
  bool solved = false;                   // the RESULTS block was written
  bool results = false;                  // the station and support tables were written
  std::string ending;                    // the completion or failure message, without asterisks
  int iterations = 0;                    // iteration count as the report prints it
  Extreme deflection;                    // deflection (in / m)
  Extreme moment;                        // bending moment (in-lb / kN-m)
  Extreme shear;                         // shear (lb / kN)
  std::vector<SupportSummary> supports;  // tie backs, then struts
  double length = 0.0;                   // wall length NINC*h (in / m)
  bool ground = false;       // the problem read the soil records: the depths below are its own
  double excavation = 0.0;   // depth of the excavation line HF (in / m)
  double water_back = 0.0;   // water table at the backfill side (in / m)
  double water_front = 0.0;  // water table at the excavation side (in / m)
  std::vector<WallSectionSummary> sections;  // WALLSEC records
};

// The summary of the current problem as the store holds it. Meaningful
// fields depend on the event: at Started only number, line, title and the
// unit system are set.
ProblemSummary summarize_problem(const Store& store, ProblemEvent event);

}  // namespace korven
