// PYGEN: the p-y layers, the soil echo, the p-y curve file head and the
// criteria layer by layer.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/run_end.h"
#include "engine/store.h"
#include "input/not_finite.h"
#include "pycurves/pycurves.h"
#include "pycurves/pygen_work.h"

namespace korven {
namespace {

constexpr double kEndOffsetSi = 0.010000000149011612;  // m
constexpr double kEndOffsetEn = double(0.1f);          // in
constexpr double kTruncTol = double(1e-08f);

// Soil type the criteria use: codes outside 2..7 are soft clay.
int criterion_type(int ltype) { return ltype >= 2 && ltype <= 7 ? ltype : 1; }

const char* type_text(int ltype) {
  switch (criterion_type(ltype)) {
    case 2:
      return "THE SOIL IS A STIFF CLAY WITH FREE WATER      ";
    case 3:
      return "THE SOIL IS A STIFF CLAY WITHOUT FREE WATER   ";
    case 4:
      return "THE SOIL IS A SAND";
    case 5:
      return "THE SOIL IS A SILT";
    case 6:
      return "THE LAYER IS ROCK";
    case 7:
      return "THE LAYER IS WEAK ROCK";
    default:
      return "THE SOIL IS A SOFT CLAY";
  }
}

double lerp(double top, double bot, double t) { return top + (bot - top) * t; }

// Depth X below the top of the wall as the soil echo prints it.
double shown_depth(const Store& store, double d) {
  const double X = d + store.soil.HF;
  return store.control.IUNIT == 1 ? X / 12.0 : X;
}

void write_soil_echo(Store& store, const PyLayers& L) {
  const SoilTables& s = store.soil;
  const UnitLabels& u = store.control.labels;
  OutFile& f = store.run.report;
  const std::string stars = "      " + std::string(50, '*');
  f.print("/,/,A", {stars});
  f.print("A", {"      *        SOIL LAYERS AND STRENGTH DATA           *"});
  f.print("A", {stars});
  f.print("");
  f.print("/,9X,'X AT THE SURFACE OF EXCAVATION SIDE     = ',F10.2,A3",
          {store.control.IUNIT == 1 ? s.HF / 12.0 : s.HF, u.UDEP});
  f.print("/,9X,I1,' LAYER(S) OF SOIL'", {L.NPYL});
  for (int n = 0; n < L.NPYL; ++n) {
    f.print("/,9X,'LAYER',I3", {n + 1});
    f.print("9X,A", {type_text(L.LTPY[n])});
    if (criterion_type(L.LTPY[n]) < 6 && s.KCYC == 0) f.print("9X,'              CYCLIC MODEL'");
  }
  f.print("/,/,9X,'DISTRIBUTION OF EFFECTIVE UNIT WEIGHT WITH DEPTH'");
  f.print("27X,I2,' POINTS'", {L.NWD});
  f.print("");
  f.print("16X,'X,',A2,3X,'WEIGHT,',A3,A1,A2,A2,A1",
          {u.UDEPL, u.UFOR3, u.USLASH, u.ULEN2, u.UPOW, u.UTHREE});
  for (int k = 0; k < L.NWD; ++k) {
    f.print("5X,F15.4,1P,E15.4", {shown_depth(store, L.WDZ[k]), L.WDG[k]});
  }
  f.print("/,/,9X,'DISTRIBUTION OF STRENGTH PARAMETERS WITH DEPTH'");
  f.print("27X,I2,' POINTS'", {L.NSD});
  f.print("");
  f.print(
      "16X,'X,',A2,5X,'C,',A3,A1,A2,A2,A1,6X,'PHI,DEGREE ',6X,'E50',3X,3X,'KPY,',A3,A1,A2,A2,A1,"
      "2X",
      {u.UDEPL, u.UFOR3, u.USLASH, u.ULEN2, u.UPOW, u.UTWO, u.UFOR3, u.USLASH, u.ULEN2, u.UPOW,
       u.UTHREE});
  for (int k = 0; k < L.NSD; ++k) {
    f.print("5X,F15.2,2X,1P,E13.4,2X,0P,F13.3,1P,E15.4,2X,1P,E13.4",
            {shown_depth(store, L.SDZ[k]), L.SDC[k], L.SDPHI[k] * 180.0 / kPiSingle, L.SDE50[k],
             L.KPYTOP[k / 2]});
  }
}

// Record 1 and the user curves of the table, with their multipliers
// already applied (the table holds them so until the read-back).
void write_file_head(Store& store, const PyLayers& L, OutFile& file) {
  const int nupy = std::max(store.control.NUPY, 0);
  const PyTable& py = store.py;
  file.print_free({L.NPY + nupy});
  for (int i = 0; i < nupy; ++i) {
    file.print_free({py.STA[i], py.NPTS[i]});
    for (int k = 0; k < py.NPTS[i]; ++k) file.print_free({k + 1, py.PP[i][k], py.YP[i][k]});
  }
}

void write_pymod_block(Store& store) {
  const SoilTables& s = store.soil;
  OutFile& f = store.run.report;
  f.print("/,9X,'REDUCTION FACTORS FOR CLOSELY-SPACED WALL ELEMENTS'");
  f.print("A", {std::string(40, ' ')});
  f.print("7X,'      DEPTH     P-FACTOR     Y-FACTOR        '");
  f.print("");
  for (int k = 0; k < store.control.NPYMF; ++k) {
    f.print("12X,F7.2,4X,F6.2,6X,F6.2", {s.ZPYMF[k], s.PPYMF[k], s.YPYMF[k]});
  }
}

// Each p-y layer in order, top to bottom: the equivalent depth of a layer
// uses the resistance of the layers above it.
// The criterion routine of each soil type (index 1..7).
using Criterion = void (*)(Store&, PyLayers&, OutFile&, int, int, int);
const Criterion kCriteria[8] = {
    nullptr,  // unused: codes outside 2..7 are soft clay
    SOFTCL,   // 1 soft clay
    STIFFW,   // 2 stiff clay with free water
    STIFFD,   // 3 stiff clay without free water
    SAND,     // 4 sand
    SILT,     // 5 silt
    ROCK,     // 6 rock
    WEAKRK,   // 7 weak rock
};

void PYLAYR(Store& store, PyLayers& L, OutFile& file) {
  for (int n = 0; n < L.NPYL; ++n) {
    const int first = kCurvesPerLayer * n;
    const int last = first + kCurvesPerLayer - 1;
    L.PUSUM[n] = 0.0;
    kCriteria[criterion_type(L.LTPY[n])](store, L, file, n, first, last);
  }
}

}  // namespace

PyLayers PYLAYERS(Store& store) {
  const ControlTables& c = store.control;
  const SoilTables& s = store.soil;
  PyLayers L;
  const double hf = s.HF;
  const double J = c.NINC * c.DX + 2.0 * c.DX - hf;
  const double gamw = gam_water(c.IUNIT);
  const double delta = c.IUNIT == 1 ? kEndOffsetEn : kEndOffsetSi;
  if (!(J > 0.0)) {
    input_error(
        "generated p-y curves: the excavation line (HF) lies more than two increments below the "
        "tip of the wall");
  }
  double xb = s.NL > 0 ? s.LTOP[0] : 0.0;
  double w = 0.0;
  int nlayers = 0;  // soil layers reaching below the excavation line
  bool cut = false;
  for (int i = 0; i < s.NL; ++i) {
    xb += s.THICK[i];
    double thick = s.THICK[i];
    if (nlayers == 0) {
      if (xb <= hf) continue;
      thick = xb - hf;
    }
    ++nlayers;
    const double zt = w;
    w += thick;
    // Weight points of the layer, over its full thickness.
    double zA = zt, gA = s.GAM[i], zB = w, gB = s.GAM[i];
    if (zt + hf >= s.ZWB) gA -= gamw;
    if (s.ZWB > zt + hf && s.ZWB < w + hf) {
      zB = s.ZWB - hf;
    } else if (w + hf > s.ZWB) {
      gB -= gamw;
    }
    L.WDZ[L.NWD] = zA;
    L.WDG[L.NWD++] = gA;
    L.WDZ[L.NWD] = zB;
    L.WDG[L.NWD++] = gB;
    if (cut) continue;

    const int n = L.NPYL++;
    L.ZT[n] = zt;
    L.ZB[n] = w;
    L.LTPY[n] = s.LTYPE[i];
    L.LSOIL[n] = i;
    L.KPYTOP[n] = s.KPY[i];
    const int t = 2 * n, b = 2 * n + 1;
    L.SDZ[t] = zt;
    L.SDC[t] = s.C[i];
    L.SDPHI[t] = s.PHI[i];
    L.SDE50[t] = s.E50[i];
    L.SDKPY[t] = s.KPY[i];
    L.SDKOPT[t] = s.KOPT[i];
    L.SDZ[b] = w;
    L.SDC[b] = s.CB[i];
    L.SDPHI[b] = s.PHIB[i];
    L.SDE50[b] = s.E50B[i];
    L.SDKPY[b] = s.KPY[i];
    L.SDKOPT[b] = s.KOPTB[i];
    if (J < w + kTruncTol) {
      // Cut two increments below the tip, with the values interpolated there.
      const double f = thick > 0.0 ? (J - zt) / thick : 0.0;
      L.ZB[n] = J;
      L.SDZ[b] = J;
      L.SDC[b] = lerp(s.C[i], s.CB[i], f);
      L.SDPHI[b] = lerp(s.PHI[i], s.PHIB[i], f);
      L.SDE50[b] = lerp(s.E50[i], s.E50B[i], f);
      L.SDKOPT[b] = lerp(s.KOPT[i], s.KOPTB[i], f);
      L.SDKPY[b] = lerp(s.KPY[i], s.KPYB[i], f);
      cut = true;
    }
    const double top = L.ZT[n], bot = L.ZB[n], h = bot - top;
    double* d = &L.DPY[kCurvesPerLayer * n];
    d[0] = top + delta;
    d[1] = top + h / 4.0;
    d[2] = top + h / 2.0;
    d[3] = top + 3.0 * h / 4.0;
    d[4] = bot - delta;
    if (delta >= h / 4.0) {
      d[0] = (top + d[1]) / 2.0;
      d[4] = (d[3] + bot) / 2.0;
    }
  }
  L.NPY = kCurvesPerLayer * L.NPYL;
  L.NSD = 2 * L.NPYL;
  if (L.NWD > 0 && L.NSD > 0 && L.WDZ[L.NWD - 1] < L.SDZ[L.NSD - 1]) {
    const double g = L.WDG[L.NWD - 1] - gamw;
    const double z1 = L.WDZ[L.NWD - 1];
    L.WDZ[L.NWD] = z1;
    L.WDG[L.NWD++] = g;
    L.WDZ[L.NWD] = L.SDZ[L.NSD - 1];
    L.WDG[L.NWD++] = g;
  }
  for (int k = 0; k < L.NSD; ++k) L.SDPHI[k] *= kPiSingle / 180.0;
  return L;
}

void PYGEN(Store& store) {
  SoilTables& s = store.soil;
  const ControlTables& c = store.control;
  // Without a resisting width every curve would be 0/0.
  if (!(s.WP > 0.0)) {
    input_error("generated p-y curves need a positive wall width WP (SOILWALL)");
  }
  if (s.KCYC == 0 && s.NCYC < 1.0e-6) s.NCYC = 100.0;
  PyLayers L = PYLAYERS(store);
  // The overburden down the whole profile and the strengths of its layers
  // in one sum: every criterion takes its values from them, and its echo
  // prints averages of them before any curve is made.
  double sum = 0.0;
  for (int k = 0; k + 1 < L.NWD; ++k) {
    sum += 0.5 * (L.WDG[k] + L.WDG[k + 1]) * (L.WDZ[k + 1] - L.WDZ[k]);
  }
  for (int k = 0; k < L.NSD; ++k) sum += L.SDZ[k] + L.SDC[k] + L.SDE50[k] + L.SDKPY[k];
  // The overburden of either side down its whole profile, of which the
  // echoes print mean weights.
  for (const SideProfile* side : {&s.PROFB, &s.PROFE}) {
    for (int k = 0; k < side->N && k < kMaxProfileLayers; ++k) {
      sum += 0.5 * (side->GTOP[k] + side->GBOT[k]) * (side->ZBOT[k] - side->ZTOP[k]);
    }
  }
  if (!std::isfinite(sum)) {
    not_finite_end(ground_values(c, s),
                   "the overburden or the strength of the soil of the p-y curves is not a finite "
                   "number");
  }
  OutFile file;
  if (!file.open(store.run.py_path, store.run.target(OutputKind::Py))) {
    input_error("cannot create the p-y curve file '" + store.run.py_path + "'");
  }
  console(store, ConsoleText::Note, " READ SOIL DATA....\n");
  write_soil_echo(store, L);
  write_file_head(store, L, file);
  if (c.NPYMF > 0) write_pymod_block(store);
  store.run.report.print("/,/,8X,'P-Y CURVES DATA'");
  store.run.report.print("");
  if (s.WP > 0.0) s.RWAP = std::max(s.WA / s.WP, 1.0);
  PYLAYR(store, L, file);
  if (!file.close()) input_error(file.write_failure("p-y curve file"));
}

}  // namespace korven
