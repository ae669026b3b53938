/*
 * Parses station results tables back out of report text and checks that they balance.
 * station_tables looks for each table's header line, reads the units line after it to set the
 * depth-to-length factor, skips the dashes, and then reads rows of nine numbers until a line fails
 * to parse. equilibrium adds a fictitious station beyond each end that carries the end moment as
 * M/h. It then sums the net forces and their moments about the top, and compares each sum with the
 * sum of the magnitudes of its terms.
 */
#include "report_reading.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace korven::testing {

std::vector<StationTable> station_tables(const std::string& report) {
  std::vector<StationTable> tables;
  std::istringstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("   STA I      X         DEFL.", 0) != 0) continue;
    StationTable table;
    std::getline(in, line);  // units: the depth in FT or M
    // Depths print in feet and moments in lb-in, so a station spacing in feet times 12 gives h in
    // inches, which matches the moment units.
    if (line.find(" FT ") != std::string::npos) table.length_per_depth = 12.0;
    std::getline(in, line);  // dashes
    while (std::getline(in, line)) {
      std::istringstream w(line);
      StationRow r;
      // The first line that does not yield all nine numbers, such as a blank line or the next
      // heading, ends the table.
      if (!(w >> r.sta >> r.x >> r.defl >> r.slope >> r.moment >> r.shear >> r.soil >> r.net >>
            r.ei)) {
        break;
      }
      table.rows.push_back(r);
    }
    tables.push_back(table);
  }
  return tables;
}

std::string equilibrium(const StationTable& table) {
  std::vector<StationRow> rows = table.rows;
  if (rows.size() >= 2) {
    // The spacing comes from the first two rows. For example, with dx = 0.5 ft in English units, h
    // = 6 in, and an end moment of 1200 lb-in becomes a net force of 200 at x = first depth − 0.5.
    const double dx = rows[1].x - rows[0].x;
    const double h = dx * table.length_per_depth;
    StationRow above, below;
    above.x = rows.front().x - dx;
    above.net = rows.front().moment / h;
    below.x = rows.back().x + dx;
    below.net = rows.back().moment / h;
    rows.insert(rows.begin(), above);
    rows.push_back(below);
  }
  double force = 0, force_scale = 0, moment = 0, moment_scale = 0;
  for (const auto& r : rows) {
    force += r.net;
    force_scale += std::fabs(r.net);
    moment += r.net * r.x;
    moment_scale += std::fabs(r.net * r.x);
  }
  std::ostringstream s;
  // The tolerance is relative to the summed magnitudes, so a table of all zeros gives 0 > 0, which
  // is false and adds no message.
  if (std::fabs(force) > 5e-4 * force_scale) {
    s << "sum of the net forces " << force << " against " << force_scale << "; ";
  }
  // The printed depths carry four digits too.
  if (std::fabs(moment) > 1e-3 * moment_scale) {
    s << "sum of their moments about the top " << moment << " against " << moment_scale;
  }
  return s.str();
}

}  // namespace korven::testing
