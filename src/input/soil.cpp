#include "input/soil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/constants.h"
#include "engine/run_end.h"
#include "engine/store.h"
#include "input/fields.h"
#include "input/not_finite.h"
#include "pressure/pressure.h"
#include "pycurves/pycurves.h"
#include "solver/stations.h"

namespace korven {
namespace {

std::string layer_name(int i) { return "soil layer " + std::to_string(i + 1) + " (LAYER)"; }

// Sets to 0, top and bottom alike, the values that the layer's type does not use.
void normalise_layer(SoilTables& s, int i) {
  auto zero = [&](std::array<double, kMaxSoilLayers>& top,
                  std::array<double, kMaxSoilLayers>& bot) {
    top[i] = 0.0;
    bot[i] = 0.0;
  };
  switch (s.LTYPE[i]) {
    case 1:
    case 3:
      zero(s.PHI, s.PHIB);
      zero(s.KPY, s.KPYB);
      break;
    case 2:
    case 7:
      zero(s.PHI, s.PHIB);
      break;
    case 4:
      zero(s.C, s.CB);
      zero(s.E50, s.E50B);
      break;
    case 6:
      zero(s.PHI, s.PHIB);
      zero(s.E50, s.E50B);
      zero(s.KPY, s.KPYB);
      break;
    default:
      break;
  }
}

// SOILWALL, SURCHARGE, the SURLOAD list, LAYERCOUNT and the three records of
// each layer, with the values derived from them.
void read_soil_records(Store& store) {
  const ControlTables& c = store.control;
  SoilTables& s = store.soil;
  InputFile& in = store.run.input;
  const bool si = c.IUNIT != 1;

  in.read("SOILWALL", {s.HF, s.WA, s.WP, s.ZWB, s.ZWE, s.FMOD, s.KWATER, s.BETA, s.BETAE});
  // A ground slope is an angle of less than a right angle either way; the
  // slope formulas take its sine, cosine and tangent.
  for (const auto& [slope, field] : {std::pair<double, size_t>{s.BETA, 7}, {s.BETAE, 8}}) {
    if (!(std::fabs(slope) < 90.0)) {
      char value[32];
      std::snprintf(value, sizeof value, "%g", slope);
      input_error("line " + std::to_string(in.line_number()) + ", record SOILWALL, " +
                  describe_field("SOILWALL", field) +
                  ": a ground slope lies between -90 and 90 degrees, not " + value);
    }
  }
  s.WCUR = s.WA;
  s.FTCONV = one_foot(c.IUNIT);
  in.read("SURCHARGE", {s.QUNI, s.XSUR, s.PSUR, s.QLSUR, s.QSSUR, s.BSUR});

  int nsur = 0;
  in.read("SURCOUNT", {nsur});
  if (nsur > kMaxSurLoads) error_stop(kTooMuchData);
  s.NSUR = std::max(nsur, 0);
  for (int k = 0; k < s.NSUR; ++k) {
    in.read("SURLOAD", {s.KSUR[k], s.SLOAD[k], s.SX[k], s.SWIDTH[k], s.SY[k], s.SFACT[k]});
    if (si) {
      s.SX[k] /= 1000.0;
      s.SWIDTH[k] /= 1000.0;
      s.SY[k] /= 1000.0;
    }
  }

  int nl = 0;
  in.read("LAYERCOUNT", {nl, s.KCYC, s.NCYC});
  if (nl > kMaxSoilLayers) error_stop(kTooMuchData);
  s.NL = std::max(nl, 0);
  s.KCLAY = 0;
  s.KCLAYW = 0;
  for (int i = 0; i < s.NL; ++i) {
    double lbot = s.LTOP[i] + s.THICK[i];
    in.read("LAYER", {s.LTYPE[i], s.LTOP[i], lbot});
    in.read("LAYERTOP", {s.GAM[i], s.C[i], s.PHI[i], s.E50[i], s.KPY[i], s.KOPT[i]});
    in.read("LAYERBOT", {s.GAMB[i], s.CB[i], s.PHIB[i], s.E50B[i], s.KPYB[i], s.KOPTB[i]});
    // A layer must have a thickness: the generators walk the layers by it.
    if (!(lbot > s.LTOP[i])) {
      input_error(layer_name(i) + ": its bottom must lie below its top");
    }
    s.THICK[i] = lbot - s.LTOP[i];
    normalise_layer(s, i);
    // Negative weights or strengths have no meaning in either generator.
    for (double v : {s.GAM[i], s.C[i], s.PHI[i], s.E50[i], s.KPY[i], s.GAMB[i], s.CB[i], s.PHIB[i],
                     s.E50B[i], s.KPYB[i]}) {
      if (v < 0.0) {
        input_error(layer_name(i) +
                    ": unit weight, strength, friction angle, E50 and KPY must not be negative");
      }
    }
    if (s.LTYPE[i] >= 1 && s.LTYPE[i] <= 3) {
      s.KCLAY = 1;
      if (s.LTOP[i] < c.HWALL) s.KCLAYW = 1;
    }
  }
  s.GAMW = gam_water(c.IUNIT);
  build_side_profiles(store);
}

// Echo of the specified diagram; each point's pressure becomes a load per
// station (pressure times h).
void read_specified_points(Store& store) {
  const ControlTables& c = store.control;
  const UnitLabels& u = c.labels;
  SoilTables& soil = store.soil;
  OutFile& f = store.run.report;
  InputFile& in = store.run.input;
  f.print("/,/,A", {"      " + std::string(50, '*')});
  f.print("A", {"      *        SPECIFIED ACTIVE EARTH PRESSURE         *"});
  f.print("A", {"      " + std::string(50, '*')});
  f.print("/,/,A", {"        " + std::string(" DEPTH         ACTIVE EARTH PRESSURE")});
  f.print("8X,1X,A3,17X,A4,A1,A2", {u.ULEN3, u.UFOR4, u.USLASH, u.ULEN2});
  f.print("A", {"        --------       ------------------------"});
  int nep = 0;
  in.read("EPCOUNT", {nep});
  if (nep > kMaxEpPoints) error_stop(kTooMuchData);
  soil.NEP = std::max(nep, 0);
  for (int k = 0; k < soil.NEP; ++k) {
    in.read("EPPOINT", {soil.ZEP[k], soil.PEP[k]});
    f.print("5X,1P,E12.5,8X,1P,E12.5", {soil.ZEP[k], soil.PEP[k]});
    if (k > 0 && soil.ZEP[k] < soil.ZEP[k - 1]) {
      input_error("record EPPOINT " + std::to_string(k + 1) +
                  ": the points of the specified pressure must be given in increasing depth");
    }
    soil.EPLOAD[k] = soil.PEP[k] * c.DX;
    // The load on a station is the pressure times the increment.
    if (!std::isfinite(soil.EPLOAD[k])) {
      not_finite_end({{"EPPOINT", k + 1, 1, soil.PEP[k]}, {"WALL", 0, 1, c.DX}},
                     "the load of this point of the specified pressure is not a finite number");
    }
  }
}

// The earth-pressure block of the plot-data file for the specified points:
// the pressure already includes the wall width; the generated-pressure
// columns that the specified diagram does not have are 0.
void write_specified_plot(Store& store) {
  const SoilTables& soil = store.soil;
  const double h = store.control.DX;
  OutFile& plot = store.run.plot;
  const bool sur = soil.NSUR > 0 && !store.run.work.empty();
  plot.print_free({soil.NEP, 1});
  for (int k = 0; k < soil.NEP; ++k) {
    const double p = soil.EPLOAD[k] / h;
    const double pqs = sur ? store.run.work[kPQS][static_cast<size_t>(k)] : 0.0;
    plot.print("10(2X,E12.5)", {soil.ZEP[k], p, p, 0.0, 0.0, 0.0, pqs, 0.0, 0.0});
  }
}

// Adds the specified loads to the stations 1..m-1, m = NINT(last depth/h)+1:
// each station takes the load interpolated at its depth between the two
// points around it; below the last point it repeats the load of the station
// above; above the first point it takes none.
void load_specified_points(Store& store) {
  const SoilTables& soil = store.soil;
  const ControlTables& c = store.control;
  const int n = soil.NEP;
  if (n <= 0) return;
  const double h = c.DX;
  const double mlast = std::round(soil.ZEP[n - 1] / h);
  const int last = std::min(c.NINC + 3, kLastStation);
  const int jmax = mlast >= last ? last : static_cast<int>(std::max(mlast, 0.0));
  double prev = 0.0;
  for (int j = 1; j <= jmax; ++j) {
    const double d = j * h;
    double load = prev;
    if (d < soil.ZEP[0]) {
      load = 0.0;
    } else {
      // A point within 1.0E-6 h below the station depth counts as at it:
      // j h may land a rounding past a point (29 x 0.1 > 2.9).
      const double need = d - double(1.0e-6f) * h;
      for (int r = 1; r < n; ++r) {
        if (soil.ZEP[r] >= need) {
          const double dz = soil.ZEP[r] - soil.ZEP[r - 1];
          load = dz > 0.0 ? soil.EPLOAD[r - 1] +
                                (soil.EPLOAD[r] - soil.EPLOAD[r - 1]) * (d - soil.ZEP[r - 1]) / dz
                          : soil.EPLOAD[r];
          break;
        }
      }
    }
    store.stations.Q[j] += load;
    prev = load;
  }
}

}  // namespace

void read_earth_pressure(Store& store) {
  const ControlTables& c = store.control;
  if (c.KEP == 0) store.run.plot.print_free({0});
  if (c.KEP == 1) read_specified_points(store);
  // Surcharges of an earlier problem are not applied to a problem that does
  // not read the soil records.
  if (c.KEP >= 2 || c.KPYGEN == 2) {
    read_soil_records(store);
  } else if (c.KEP == 1) {
    store.soil.NSUR = 0;
  }
  // The width adjustment scales EI by WA after every solve: without a wall
  // width from the soil records the wall would lose all its rigidity.
  if (c.KADJ == 1 && !(store.soil.WA > 0.0)) {
    input_error(
        "width adjustment (KADJ = 1) needs the wall width WA of the soil records, which this "
        "problem and the earlier ones do not give");
  }
  if (c.KEP == 1) {
    if (store.soil.NSUR > 0) load_specified_surcharges(store);
    write_specified_plot(store);
    load_specified_points(store);
  }
  if (c.KEP >= 2) {
    EPRESS(store);
    load_generated_pressure(store);
  }
  check_beyond_end(store);
}

}  // namespace korven
