// OUTPT: the WALL, SURCHARGE and SOIL INFORMATION blocks, the equivalent
// pressure of a sloping backfill, the last listed surcharge in the working
// values, and the stops on a profile the generator cannot use.
#include <cmath>
#include <string>

#include "engine/run_end.h"
#include "engine/store.h"
#include "input/fields.h"
#include "pressure/pressure.h"
#include "pressure/pressure_work.h"

namespace korven {
namespace {

constexpr size_t kBETA = 7;  // position of BETA in SOILWALL, for messages

// A block heading after the given number of empty lines.
void heading(OutFile& f, int empty, const char* title) {
  // Prints the given number of empty lines, then the title between two rows of stars, then one
  // more empty line.
  for (int k = 0; k < empty; ++k) f.print("");
  const std::string stars = "      " + std::string(50, '*');
  f.print("A", {stars});
  f.print("6X,A", {title});
  f.print("A", {stars});
  f.print("");
}

void wall_block(Store& store) {
  const SoilTables& s = store.soil;
  const PressureTables& p = store.pressure;
  const UnitLabels& u = store.control.labels;
  OutFile& f = store.run.report;
  // A unit switch of 1 gives depths in feet and widths in inches; any other value gives metres for
  // both.
  const bool en = store.control.IUNIT == 1;
  const char* depth = en ? " FT" : "  M";
  const char* width = en ? " IN" : "  M";
  heading(f, 3, "*                WALL INFORMATION                *");
  f.print("");
  const char* line = "6X,A,1P,E10.3,A3";
  // Depths go through shown_depth, but WA and WP are printed as they are stored.
  f.print(line, {"FREE HEIGHT OF WALL                    = ", shown_depth(store, s.HF), depth});
  f.print(line, {"WIDTH FOR EARTH PRESSURE, WA           = ", s.WA, width});
  f.print(line, {"WIDTH FOR SOIL RESISTANCE, WP          = ", s.WP, width});
  f.print(line, {"DEPTH TO THE WATER TABLE AT BACKFILL   = ", shown_depth(store, s.ZWB), depth});
  f.print(line, {"DEPTH TO THE WATER TABLE AT EXCAVATION = ", shown_depth(store, s.ZWE), depth});
  f.print("6X,A,1P,E10.3,A4,A1,A2,A2,A1", {"UNIT WEIGHT OF WATER                   = ", p.GAMW,
                                           u.UFOR4, u.USLASH, u.ULEN2, u.UPOW, u.UTHREE});
  f.print("6X,A,1P,E10.3", {"SLOPE OF THE BACKFILL (deg.)           = ", s.BETA});
  f.print("6X,A,1P,E10.3", {"SLOPE OF THE EXCAVATION GROUND (deg.)  = ", s.BETAE});
  f.print("6X,A,1P,E10.3", {"MODIFICATION FOR ACTIVE EARTH PRESSURE = ", s.FMOD});
  f.print("");
  if (store.control.KADJ > 0) f.print("6X,A", {"* ADJUST SECTION PROPERTIES BASED ON WA=WP"});
}

// QEQ: the rise of the backfill surface over the Rankine wedge of the
// retained height, times the unit weight of the first layer.
void equivalent_pressure(Store& store) {
  const SoilTables& s = store.soil;
  PressureTables& p = store.pressure;
  const UnitLabels& u = store.control.labels;
  // Cleared first, so a level backfill, a slope below zero or one that is not a number leaves QEQ
  // at 0, and START then adds no equivalent surcharge.
  p.QEQ = 0.0;
  if (!(s.BETA > 0.0)) return;
  // The friction angle comes from the first sublayer of the profile, while the unit weight and top
  // come from the first input layer; each is 0 when its table is empty.
  const double phi1 = p.NZ > 0 ? p.PHI[0] : 0.0;
  const double g1 = s.NL > 0 ? s.GAM[0] : 0.0;
  const double z1 = s.NL > 0 ? s.LTOP[0] : 0.0;
  // sin(45 - BETA + PHI/2) reaches zero when the slope meets the failure plane. For example, PHI =
  // 30 and BETA = 60 give 45 - 60 + 15 = 0 and stop the run, while BETA = 20 gives sin 40°.
  const double den = std::sin((45.0 - s.BETA + phi1 / 2.0) / kDegree);
  // A slope as steep as the failure plane never meets the wedge: the rise
  // would be infinite (or negative beyond it).
  if (!(den > 1.0e-6)) {
    input_error("record SOILWALL, " + describe_field("SOILWALL", kBETA) +
                ": must be less than 45 + PHI/2 degrees of the first soil layer");
  }
  // Example: BETA = 20, PHI = 30, a unit weight of 120 and HF - LTOP = 10 give 0.364 × 120 × sin
  // 30° × 10 / sin 40° ≈ 340.
  p.QEQ =
      std::tan(s.BETA / kDegree) * g1 * std::sin((45.0 - phi1 / 2.0) / kDegree) * (s.HF - z1) / den;
  OutFile& f = store.run.report;
  f.print("/,6X,'EQUIVALENT SURFACE PRESSURE  =',1P,E10.3,A4,A1,A2,A2,A1",
          {p.QEQ, u.UFOR4, u.USLASH, u.ULEN2, u.UPOW, u.UTWO});
  f.print("6X,A", {"DUE TO SLOPE OF BACKFILL"});
  f.print("6X,A", {"STARTS AT EXCAVATION LINE"});
}

void surcharge_list(Store& store) {
  const SoilTables& s = store.soil;
  PressureTables& p = store.pressure;
  const UnitLabels& u = store.control.labels;
  OutFile& f = store.run.report;
  for (int i = 0; i < s.NSUR; ++i) {
    const int type = s.KSUR[i];
    // Kinds other than 1, 2 or 3 are neither printed nor written to the working values.
    if (type < 1 || type > 3) continue;
    f.print("/,6X,'SURCHARGE LOADING NO.        = ',I10", {i + 1});
    // Each kind sets its own working value and zeroes the other load values, so the working set
    // always describes a single kind. BS is changed only by a strip load.
    if (type == 1) {
      p.PS = s.SLOAD[i];
      p.XS = s.SX[i];
      p.QL = p.QSTR = 0.0;
      f.print("6X,'POINT LOAD                   = ',E10.3,A4", {s.SLOAD[i], u.UFOR4});
    } else if (type == 2) {
      p.QL = s.SLOAD[i];
      p.XS = s.SX[i];
      p.PS = p.QSTR = 0.0;
      f.print("6X,'LINE LOAD                    = ',E10.3,A4,A1,A2",
              {s.SLOAD[i], u.UFOR4, u.USLASH, u.ULEN2});
    } else {
      p.QSTR = s.SLOAD[i];
      p.BS = s.SWIDTH[i];
      p.XS = s.SX[i];
      p.PS = p.QL = 0.0;
      f.print("6X,'STRIP LOAD                   = ',E10.3,A4,A1,A2,A2,A1",
              {s.SLOAD[i], u.UFOR4, u.USLASH, u.ULEN2, u.UPOW, u.UTWO});
      f.print("6X,'WIDTH OF THE STRIP LOAD      = ',E10.3,A3", {s.SWIDTH[i], u.ULEN3});
    }
    f.print("6X,'HORIZONTAL DISTANCE BETWEEN  = ',E10.3,A3", {s.SX[i], u.ULEN3});
    f.print(type == 3 ? "6X,'WALL AND MIDDLE OF STRIP WIDTH          '"
                      : "6X,'THE WALL AND SURCHARGE         '");
    f.print("6X,'VERTICAL DISTANCE BETWEEN    = ',E10.3,A3", {s.SY[i], u.ULEN3});
    f.print("6X,'THE WALL AND SURCHARGE         '");
    f.print("6X,'FACTOR FOR SURCHARGE LOAD    = ',E10.3", {s.SFACT[i]});
    f.print("");
  }
}

void soil_block(Store& store) {
  const PressureTables& p = store.pressure;
  OutFile& f = store.run.report;
  heading(f, 2, "*                SOIL INFORMATION                *");
  f.print("");
  f.print("7X,A", {"         TOTAL   COHESION/       TOTAL UNIT"});
  f.print("7X,A", {"LAYER  THICKNESS STRENGTH    PHI   WEIGHT   DRAINED  ZTOP"});
  if (store.control.IUNIT == 1) {
    f.print("7X,'NO.',6X,'FT',8X,'PSI',7X,'DEG',5X,'PCI',5X,'T OR F',3X,'FT'");
  } else {
    f.print("7X,'NO.',6X,' M',8X,'kPa',7X,'DEG',3X,'kN/M^3',4X,'T OR F',3X,' M'");
  }
  // One row for each sublayer of the profile, not for each input layer, so a layer cut by the
  // excavation line or the water table shows up as several rows.
  for (int i = 0; i < p.NZ; ++i) {
    f.print("7X,I3,F9.1,F10.1,F10.1,F9.3,5X,L1,F10.2",
            {i + 1, shown_depth(store, p.TH[i]), p.C[i], p.PHI[i], p.GAM[i], bool(p.DRAINED[i]),
             shown_depth(store, p.ZTOP[i])});
  }
}

}  // namespace

void OUTPT(Store& store) {
  const SoilTables& s = store.soil;
  const UnitLabels& u = store.control.labels;
  const PressureTables& p = store.pressure;
  OutFile& f = store.run.report;
  wall_block(store);
  heading(f, 2, "*              SURCHARGE INFORMATION             *");
  f.print("/,6X,'UNIFORM SURFACE PRESSURE     =',1P,E10.3,A4,A1,A2,A2,A1",
          {s.QUNI, u.UFOR4, u.USLASH, u.ULEN2, u.UPOW, u.UTWO});
  // Must run before START, which reads QEQ to build the overburden and the uniform surcharge.
  equivalent_pressure(store);
  surcharge_list(store);
  soil_block(store);
  // The stops come only after every block is printed. IEXC stays below 1 when no sublayer top lies
  // within kTol of HF, and OVERFLOW is set by PROFIL when the sublayer count passes kMaxSublayers.
  // If both hold, code 1 is the one reported.
  if (p.IEXC < 1) stop_code("1");
  if (p.OVERFLOW) stop_code("2");
}

}  // namespace korven
