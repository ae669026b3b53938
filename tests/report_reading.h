// Reads results back from the printed report, so that checks on them do not
// depend on the code that computed them.
#pragma once

#include <string>
#include <vector>

namespace korven::testing {

// One line of a station results table, as printed.
struct StationRow {
  int sta = 0;        // station number
  double x = 0;       // depth of the station (ft / m)
  double defl = 0;    // deflection (in / m)
  double slope = 0;   // slope (rad)
  double moment = 0;  // bending moment (lb-in / kN-m)
  double shear = 0;   // shear (lb / kN)
  double soil = 0;    // soil reaction (lb/in / kN/m)
  double net = 0;     // net force of the station: loads, soil and supports there (lb / kN)
  double ei = 0;      // flexural rigidity (lb-in**2 / kN-m**2)
};

// A station results table of one problem.
struct StationTable {
  double length_per_depth = 1;  // 12 in English units (depths in ft, moments in lb-in), else 1
  std::vector<StationRow> rows;
};

// The station results tables of a report, one per problem that printed one.
std::vector<StationTable> station_tables(const std::string& report);

// Global equilibrium of a solved wall: the net station forces add up to zero,
// and so do their moments about the top. A moment left at an end of the wall
// (a specified slope there) is a couple of the support: its net force acts
// at the fictitious station beyond that end, M/h, as the difference
// equations have it. Each printed value is rounded to four digits, so the
// residual may reach half a unit of the fourth digit of every term. Empty
// when the table balances, else what does not.
std::string equilibrium(const StationTable& table);

}  // namespace korven::testing
