// Control and wall tables: the CONTROL, WALL, SPECDEF and WALLSEC records of
// the current problem, with the values derived from them.
#pragma once

#include <array>
#include <string>

#include "report/units.h"

namespace korven {

inline constexpr int kMaxSpecPoints = 20;     // SPECDEF points
inline constexpr int kMaxWallSections = 100;  // WALLSEC records
inline constexpr int kMaxIterations = 9999;   // KIT: the monitoring line numbers iterations in I4

struct ControlTables {
  std::string TITLE;  // title of the current problem, 70 characters

  // CONTROL record
  int IUNIT = 0;   // unit system: 1 English, 2 SI
  int NSPEC = 0;   // number of SPECDEF records
  int NWSEC = 0;   // number of WALLSEC records
  int NXSEC = 0;   // number of cross sections
  int NPYMF = 0;   // number of p-y modification factors
  int KEP = 0;     // earth-pressure option: 0, 1 none generated; 2..6 generated
  int KPYGEN = 0;  // 2: generate p-y curves from the soil data
  int NUPY = 0;    // number of user p-y curves
  int NSTAGE = 0;  // number of construction stages; 0 or 1: no staging
  int NEISET = 0;  // number of user nonlinear EI sets
  int NTIE = 0;    // number of tie backs
  int KHINGE = 0;  // 1: zero moment at the tie backs below the top one
  int NWALE = 0;   // number of wales
  int KWALE = 0;   // 1: wales simply supported between their supports
  int NSTRUT = 0;  // number of struts and rakers

  // WALL record
  int NINC = 0;         // increments along the wall; stations 0..NINC
  double DX = 0.0;      // increment length h (in / m)
  double DEFMAX = 0.0;  // maximum allowable deflection (in / m)
  double TOLDEF = 0.0;  // deflection closure tolerance (in / m)
  double ZWIDTH = 0.0;  // depth below the top splitting the widths WA and WP (in / m)
  double WREF = 0.0;    // reference width the station loads refer to (in / m)
  double HWALL = 0.0;   // height of the wall as given (in / m)
  int KIT = 0;          // iteration limit; 0: none printed; negative ends the run
  int KWALL9 = 0;       // ninth WALL value, read and not used
  int KWALL10 = 0;      // tenth WALL value, read and not used
  int KADJ = 0;         // 1: scale EI by WA/DSEC after each solve

  // Values derived from WALL for the solver
  int NSTA4 = 0;        // NINC+4
  int NSTA5 = 0;        // NINC+5
  int NSTA7 = 0;        // NINC+7: entries of the per-station tables
  double DX2 = 0.0;     // 2h (in / m)
  double DXSQ = 0.0;    // h squared (in^2 / m^2)
  double DXCUBE = 0.0;  // h cubed (in^3 / m^3)

  // SPECDEF points, in station order
  std::array<int, kMaxSpecPoints> SPCASE{};    // 1 deflection, 2 slope, 3+ both
  std::array<int, kMaxSpecPoints> STA{};       // station of the point
  std::array<double, kMaxSpecPoints> YSPEC{};  // specified deflection (in / m)
  std::array<double, kMaxSpecPoints> SSPEC{};  // specified slope (rad)

  // WALLSEC records
  std::array<double, kMaxWallSections> XTOP{};  // top of the wall section (ft / m below the top)
  std::array<double, kMaxWallSections> XBOT{};  // bottom of the wall section (ft / m)
  std::array<int, kMaxWallSections> ISECT{};    // cross section of the wall section, 1..NXSEC

  UnitLabels labels;  // unit labels of the current problem's unit system
};

}  // namespace korven
