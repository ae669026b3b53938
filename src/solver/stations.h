// The station model: clearing, DISTRIB and EISTA.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace korven {
struct Store;

// One table row: a range of stations and the values it adds to the
// per-station arrays, in the order EI, Q, S, T, R, P (P tension positive).
struct TableRow {
  int from = 0;               // first station of the row's range
  int to = 0;                 // last station of the row's range
  int contd = 0;              // 1: opens or continues a continued range
  std::array<double, 6> v{};  // EI, Q, S, T, R, P
  std::string record;         // what the row came from, for error messages
};

// Spreads a sequence of table rows over the stations, one row at a time, so
// that a reader can echo each row before it is spread. A continued range runs
// from the FROM of its first row to the TO of each following row, the values
// varying linearly; a range left open at the end of the sequence spreads
// nothing.
class Distributor {
 public:
  // Adds one row. Ends the run when the range to spread runs backwards
  // (STATIONS NOT IN ORDER) or lies outside stations -3..NINC+3.
  void add(Store& store, const TableRow& row);
  // Starts a new sequence: an open range is dropped.
  void reset() { prev_contd_ = 0; }

 private:
  int prev_contd_ = 0;          // continued flag of the previous row
  int f0_ = 0;                  // start station of the open range
  std::array<double, 6> v0_{};  // values at the start of the open range
};

// Spreads one sequence of table rows over the stations.
void DISTRIB(Store& store, const std::vector<TableRow>& rows);

// Clears the per-station arrays at the start of a problem.
void clear_stations(Store& store);

// Writes EI for stations 0..NINC from the wall sections and cross sections,
// using the deflections in Y; after_solve applies the width adjustment.
void EISTA(Store& store, bool after_solve);

// The hinge model: when KHINGE is 1, zero rigidity at the station of every
// tie back but the first and every strut but the first. Called after every
// EISTA that follows a solve.
void apply_hinges(Store& store);

// Ends the run (NON-ZERO TABLE 4 DATA BEYOND END) when EI, Q, S, T, R or P
// of station NINC+1, or EI, T, R or P of station NINC+2, is not zero: the
// difference equations read exactly these entries beyond the tip.
void check_beyond_end(Store& store);

// Cross section (1-based) of wall section i (1-based); ends the run when the
// wall section names no defined cross section.
int wall_cross_section(const Store& store, int i);

// Rigidity of cross section isect (1-based) at the top of a wall section:
// E*I of an elastic section, the initial secant M2/phi2 of a nonlinear one
// (0 when its table has fewer than two points).
double section_ei_top(const Store& store, int isect);

}  // namespace korven
