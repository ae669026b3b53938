// Tables of the earth-pressure generator: the sublayer profile with its
// stresses and coefficients, the resultants of each sublayer, the working
// surcharge values and the values the apparent diagrams and soil springs
// take from the depth-step table. Sublayers are stored from entry 0:
// sublayer i is entry i-1 (ZTOP has one entry more, the bottom of the last).
// The depth-step table itself lives in the working arrays of the problem
// (RunState::work), one array per column, row r at entry r-1.
#pragma once

#include <array>

#include "input/soil_tables.h"

namespace korven {

// A profile is cut at the excavation line and the backfill water table, so
// it can hold two sublayers more than the soil has layers; more than
// kMaxSublayers of them end the run with stop code "2".
inline constexpr int kMaxSublayers = 20;
inline constexpr int kProfileCapacity = kMaxSoilLayers + 3;

// Columns of the depth-step table (the 13 of a file row, then the working
// columns the generator keeps beside them).
enum EpColumn : int {
  kDEPTH = 0,   // depth of the step below the top (in / m)
  kPTOT = 1,    // total pressure; after the read-back: load (force per length, then per station)
  kPSOIL = 2,   // active with water, without surcharges
  kPSURT = 3,   // surcharge pressures
  kPPAS = 4,    // passive with water and listed surcharges
  kPREST = 5,   // at-rest with water and listed surcharges
  kPGROSS = 6,  // active without cohesion, less PQUNI
  kPWNET = 7,   // net water pressure, backfill less excavation side
  kPQUNI = 8,   // share of the uniform surcharge
  kPQS = 9,     // lateral pressure of the listed surcharges
  kPAPP = 10,   // apparent diagram
  kPLOAD = 11,  // pressure that loads the wall
  kPCOH = 12,   // cohesion term, not positive
  kEpFileColumns = 13,
  kAUSED = 13,  // net active pressure of the step (the tension rule's Aused), for FACT
  kEpWorkColumns = 20,
};

struct PressureTables {
  // Sublayer profile (PROFIL)
  int NZ = 0;             // sublayers in use
  int IEXC = 0;           // sublayer (1-based) whose top lies at HF; 0 when none
  int IWT = 0;            // sublayer (1-based) whose top lies at ZWB; 0 when none
  bool OVERFLOW = false;  // the profile needs more than kMaxSublayers sublayers
  std::array<double, kProfileCapacity + 1> ZTOP{};  // depth of the sublayer top (in / m)
  std::array<double, kProfileCapacity> TH{};        // thickness (in / m)
  std::array<double, kProfileCapacity> C{};         // cohesion (psi / kPa)
  std::array<double, kProfileCapacity> PHI{};       // friction angle (degrees)
  std::array<double, kProfileCapacity> GAM{};       // total unit weight (lb/in3 / kN/m3)
  std::array<double, kProfileCapacity> KOPT{};      // optional earth coefficient (-)
  std::array<double, kProfileCapacity> FMOD{};      // active-pressure modification (-)
  std::array<bool, kProfileCapacity> DRAINED{};     // type 4 or more, or KOPT given
  std::array<bool, kProfileCapacity> BELOWW{};      // top at or below ZWB

  // Stresses and coefficients (START)
  double GAMW = 0.0;  // unit weight of water (lb/in3 / kN/m3)
  double QEQ = 0.0;   // equivalent pressure of a sloping backfill (psi / kPa)
  std::array<double, kProfileCapacity> SIGV{};  // vertical stress at the top; effective after START
  std::array<double, kProfileCapacity> QS{};    // vertical surcharge stress at the top (psi / kPa)
  std::array<double, kProfileCapacity> KA{};    // active coefficient (-)
  std::array<double, kProfileCapacity> SQKA{};  // its square root; 0 when KOPT replaces KA (-)
  std::array<double, kProfileCapacity> KP{};    // passive coefficient (-)
  std::array<double, kProfileCapacity> SQKP{};  // its square root (-)
  std::array<double, kProfileCapacity> K0{};    // at-rest coefficient (-)

  // Resultants of each sublayer (FORCES), per unit width of wall
  std::array<double, kProfileCapacity> PA1{};  // rectangular part with surcharges (lb/in / kN/m)
  std::array<double, kProfileCapacity> PA2{};  // triangular part (lb/in / kN/m)
  std::array<double, kProfileCapacity> PA3{};  // cohesion reduction, not positive (lb/in / kN/m)
  std::array<double, kProfileCapacity>
      PA4{};  // compressed part of a sublayer in tension (lb/in / kN/m)
  std::array<double, kProfileCapacity> Z1{};  // depth of PA1 and PA3 (in / m)
  std::array<double, kProfileCapacity> Z2{};  // depth of PA2 (in / m)
  std::array<double, kProfileCapacity> Z3{};  // depth of PA4 (in / m)
  std::array<double, kProfileCapacity> HC{};  // height of the compressed part (in / m)
  std::array<double, kProfileCapacity>
      PW1{};  // water force, rectangular part, negative (lb/in / kN/m)
  std::array<double, kProfileCapacity>
      PW2{};  // water force, triangular part, negative (lb/in / kN/m)

  // Working surcharge values (SURCHARGE record, then the last listed load)
  double XS = 0.0;    // horizontal distance of the load from the wall (in / m)
  double PS = 0.0;    // point load (lb / kN)
  double QL = 0.0;    // line load (lb/in / kN/m)
  double QSTR = 0.0;  // strip pressure (psi / kPa)
  double BS = 0.0;    // strip width (in / m)
  double QSUR = 0.0;  // lateral pressure of the listed loads at the last depth asked (psi / kPa)

  // Depth-step table (BULK) and what the apparent diagrams take from it
  int NCAP = 0;       // capacity of the depth-step columns (rows)
  int NR = 0;         // rows of the table, the top row included
  int JX = 0;         // row (1-based) of the last step above the excavation line; 0 when none
  double FTOT = 0.0;  // PTOT summed over the steps above the excavation line (lb/in / kN/m)
  double FACT = 0.0;  // net active pressure summed likewise (lb/in / kN/m)

  // Soil-movement springs (KEP = 4)
  double KSPRING = 0.0;  // layer modulus of the last spring station, whole number (lb/in3 / kN/m3)
};

}  // namespace korven
