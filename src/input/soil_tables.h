// Soil, surcharge and earth-pressure input of the current problem.
// Tables are stored from entry 0: point, row or layer k is entry k-1.
#pragma once

#include <array>

#include "engine/growing_table.h"

namespace korven {

inline constexpr int kMaxEpPoints = 2000;  // EPPOINT records of a specified diagram
inline constexpr int kMaxPyModRows = 50;   // PYMODROW records
inline constexpr int kMaxSoilLayers = 20;  // soil layers (LAYER records)
inline constexpr int kMaxSurLoads = 50;    // listed surcharge loads (SURLOAD records)
// Layers of a side profile: one per soil layer, a weightless layer above the
// soil, and one split each at the excavation line and at the water table.
inline constexpr int kMaxProfileLayers = kMaxSoilLayers + 3;

// The soil column of one side of the wall, as layers with unit weights that
// vary linearly from top to bottom. Depths below the top of the wall.
struct SideProfile {
  int N = 0;                                     // layers in use
  std::array<double, kMaxProfileLayers> ZTOP{};  // depth of the layer top (in / m)
  std::array<double, kMaxProfileLayers> ZBOT{};  // depth of the layer bottom (in / m)
  std::array<double, kMaxProfileLayers> GTOP{};  // total unit weight at the top (lb/in3 / kN/m3)
  std::array<double, kMaxProfileLayers> GBOT{};  // total unit weight at the bottom (lb/in3 / kN/m3)
  std::array<double, kMaxProfileLayers> WTOP{};  // water unit weight at the top (lb/in3 / kN/m3)
  std::array<double, kMaxProfileLayers> WBOT{};  // water unit weight at the bottom (lb/in3 / kN/m3)
};

struct SoilTables {
  // SOILWALL
  double HF = 0.0;      // free height: depth of the excavation line below the top (in / m)
  double WA = 0.0;      // width of the wall that receives the earth pressure (in / m)
  double WP = 0.0;      // width of the wall that the soil resists, p-y side (in / m)
  double ZWB = 0.0;     // depth of the water table at the backfill side (in / m)
  double ZWE = 0.0;     // depth of the water table at the excavation side (in / m)
  double FMOD = 0.0;    // modification factor of the active earth pressure (-)
  int KWATER = 0;       // water switch of the earth-pressure generator
  double BETA = 0.0;    // slope of the backfill surface (degrees)
  double BETAE = 0.0;   // slope of the excavation ground (degrees)
  double WCUR = 0.0;    // current wall width of the earth-pressure loads (in / m)
  double FTCONV = 0.0;  // 12 (in per ft) or 0.3048 (m per ft) for the earth-pressure generator

  // SURCHARGE: the uniform pressure and the single surcharge
  double QUNI = 0.0;   // uniform surface pressure (psi / kPa)
  double XSUR = 0.0;   // horizontal distance of the surcharge from the wall (in / m)
  double PSUR = 0.0;   // point load (lb / kN)
  double QLSUR = 0.0;  // line load (lb/in / kN/m)
  double QSSUR = 0.0;  // strip pressure (psi / kPa)
  double BSUR = 0.0;   // strip width (in / m)

  // SURLOAD list
  int NSUR = 0;                              // number of listed surcharge loads
  std::array<int, kMaxSurLoads> KSUR{};      // 1 point, 2 line, 3 strip load
  std::array<double, kMaxSurLoads> SLOAD{};  // magnitude (lb, lb/in, psi / kN, kN/m, kPa)
  std::array<double, kMaxSurLoads> SX{};     // distance wall to load, strip: to its middle (in / m)
  std::array<double, kMaxSurLoads> SWIDTH{};  // width of a strip load (in / m)
  std::array<double, kMaxSurLoads> SY{};      // vertical distance (in / m)
  std::array<double, kMaxSurLoads> SFACT{};   // factor on the load (-)

  // LAYERCOUNT
  int NL = 0;         // number of soil layers
  int KCYC = 0;       // loading of the p-y criteria: 0 cyclic, 1 static
  double NCYC = 0.0;  // number of load cycles (-)

  // Soil layers; the values vary linearly from the top to the bottom of a
  // layer. Values a layer's type does not use are stored as 0.
  std::array<int, kMaxSoilLayers> LTYPE{};     // 1 soft clay, 2 stiff clay with free water, 3 stiff
                                               // clay without free water, 4 sand, 5 silt, 6 rock,
                                               // 7 weak rock
  std::array<double, kMaxSoilLayers> LTOP{};   // depth of the layer top below the wall top (in / m)
  std::array<double, kMaxSoilLayers> THICK{};  // thickness LBOT - LTOP (in / m)
  std::array<double, kMaxSoilLayers> GAM{};    // total unit weight, top (lb/in3 / kN/m3)
  std::array<double, kMaxSoilLayers> C{};  // cohesion; rock: compressive strength, top (psi / kPa)
  std::array<double, kMaxSoilLayers> PHI{};  // friction angle, top (degrees)
  std::array<double, kMaxSoilLayers> E50{};  // strain factor, top (-)
  std::array<double, kMaxSoilLayers>
      KPY{};  // initial modulus of subgrade reaction, top (lb/in3 / kN/m3)
  std::array<double, kMaxSoilLayers>
      KOPT{};  // optional earth-pressure coefficient; weak rock: RQD %, top
  std::array<double, kMaxSoilLayers> GAMB{};  // total unit weight, bottom (lb/in3 / kN/m3)
  std::array<double, kMaxSoilLayers> CB{};    // cohesion, bottom (psi / kPa)
  std::array<double, kMaxSoilLayers> PHIB{};  // friction angle, bottom (degrees)
  std::array<double, kMaxSoilLayers> E50B{};  // strain factor, bottom (-)
  std::array<double, kMaxSoilLayers>
      KPYB{};  // modulus of subgrade reaction, bottom (lb/in3 / kN/m3)
  std::array<double, kMaxSoilLayers> KOPTB{};  // seventh value, bottom
  int KCLAY = 0;                               // 1: some layer is a clay (type 1, 2 or 3)
  int KCLAYW = 0;     // 1: some clay layer starts above the wall height HWALL
  double GAMW = 0.0;  // unit weight of water (lb/in3 / kN/m3)

  // Side profiles built from the layers for the p-y generator
  SideProfile PROFB;  // backfill side
  SideProfile PROFE;  // excavation side
  double RWAP = 0.0;  // WA/WP, at least 1; kept from an earlier problem when WP <= 0 (-)

  // Specified active earth pressure (KEP = 1)
  int NEP = 0;                                // number of EPPOINT records
  GrowingTable<double, kMaxEpPoints> ZEP;     // depth of the point below the top (in / m)
  GrowingTable<double, kMaxEpPoints> PEP;     // pressure times wall width, as given (lb/in / kN/m)
  GrowingTable<double, kMaxEpPoints> EPLOAD;  // load per station: PEP*h (lb / kN)

  // p-y modification factors for generated curves
  int KPYMF = 0;                              // 1: built-in close-spacing factor with the rows
  std::array<double, kMaxPyModRows> ZPYMF{};  // depth below the top (in / m)
  std::array<double, kMaxPyModRows> PPYMF{};  // factor on the soil resistance p (-)
  std::array<double, kMaxPyModRows> YPYMF{};  // factor on the deflection y (-)
};

}  // namespace korven
