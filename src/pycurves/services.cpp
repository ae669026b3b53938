// Services the soil criteria share: side profiles and their integrals,
// strength values at depth, p- and y-multipliers, and the curve output.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/constants.h"
#include "engine/run_end.h"
#include "engine/store.h"
#include "input/not_finite.h"
#include "pycurves/pycurves.h"
#include "pycurves/pygen_work.h"
#include "report/format.h"

namespace korven {
namespace {

constexpr double kTiny = 1.0e-20;

// Splits layer k of the profile at depth z (strictly inside it); the unit
// weights at z follow the linear variation of the layer.
void split_at(SideProfile& p, int k, double z) {
  if (p.N >= kMaxProfileLayers) error_stop(kTooMuchData);
  for (int m = p.N; m > k + 1; --m) {
    p.ZTOP[m] = p.ZTOP[m - 1];
    p.ZBOT[m] = p.ZBOT[m - 1];
    p.GTOP[m] = p.GTOP[m - 1];
    p.GBOT[m] = p.GBOT[m - 1];
    p.WTOP[m] = p.WTOP[m - 1];
    p.WBOT[m] = p.WBOT[m - 1];
  }
  ++p.N;
  const double t = (z - p.ZTOP[k]) / (p.ZBOT[k] - p.ZTOP[k]);
  const double g = p.GTOP[k] + (p.GBOT[k] - p.GTOP[k]) * t;
  const double w = p.WTOP[k] + (p.WBOT[k] - p.WTOP[k]) * t;
  const int u = k + 1;
  p.ZTOP[u] = z;
  p.ZBOT[u] = p.ZBOT[k];
  p.GTOP[u] = g;
  p.GBOT[u] = p.GBOT[k];
  p.WTOP[u] = w;
  p.WBOT[u] = p.WBOT[k];
  p.ZBOT[k] = z;
  p.GBOT[k] = g;
  p.WBOT[k] = w;
}

// Splits the profile at z when a layer holds it strictly inside.
void split_profile(SideProfile& p, double z) {
  for (int k = 0; k < p.N; ++k) {
    if (z > p.ZTOP[k] && z < p.ZBOT[k]) {
      split_at(p, k, z);
      return;
    }
  }
}

// Water weights are 0 above the water table.
void dry_above(SideProfile& p, double zw) {
  split_profile(p, zw);
  for (int k = 0; k < p.N; ++k) {
    if (p.ZBOT[k] <= zw) p.WTOP[k] = p.WBOT[k] = 0.0;
  }
}

double eff_top(const SideProfile& p, int k) { return p.GTOP[k] - p.WTOP[k]; }
double eff_bot(const SideProfile& p, int k) { return p.GBOT[k] - p.WBOT[k]; }

[[noreturn]] void beyond_profile(Store& store, double X) {
  OutFile& f = store.run.report;
  f.print("");
  f.print("29X,'**** WARNING ****'");
  f.print("5X,'THE VALUE OF X =',E9.2,'IS BEYOND THE EXTENT OF'", {X});
  f.print("5X,'THE INPUT CURVE FOR UNIT WEIGHT'");
  stop_code("4");
}

struct Integral {
  double S = 0.0;  // effective weight integrated from the start to X
  double L = 0.0;  // length integrated
};

// Integrates the effective unit weight of a profile from the first layer
// whose bottom lies below `start` down to X. A gap between two layers holds
// no soil: it adds length but no weight, so that the mean times the depth
// stays the overburden. A point at or above the next layer's top (in a gap,
// or above the soil altogether) ends the walk there: no layer adds a part
// "down to" a point above itself.
Integral integrate(Store& store, const SideProfile& p, double start, double X) {
  Integral r;
  double reached = start;  // depth down to which the walk has come
  for (int k = 0; k < p.N; ++k) {
    if (!(p.ZBOT[k] > start)) continue;
    const double zt = p.ZTOP[k], zb = p.ZBOT[k];
    if (!(X > zt)) {
      if (X > reached) r.L += X - reached;
      return r;
    }
    if (zt > reached) r.L += zt - reached;
    if (zb < X) {
      r.S += (zb - zt) * 0.5 * (eff_top(p, k) + eff_bot(p, k));
      r.L += zb - zt;
      reached = zb;
      continue;
    }
    const double t = zb > zt ? (X - zt) / (zb - zt) : 0.0;
    const double ex = eff_top(p, k) + (eff_bot(p, k) - eff_top(p, k)) * t;
    r.S += (X - zt) * 0.5 * (eff_top(p, k) + ex);
    r.L += X - zt;
    return r;
  }
  beyond_profile(store, X);
}

Integral backfill(Store& store, double x) {
  const SoilTables& s = store.soil;
  const SideProfile& p = s.PROFB;
  const double ltop = s.NL > 0 ? s.LTOP[0] : 0.0;
  const double X = x + ltop;
  if (p.N == 0 || !(X > p.ZTOP[0])) return {};
  return integrate(store, p, ltop, X);
}

Integral excavation(Store& store, double x) {
  const SoilTables& s = store.soil;
  const SideProfile& p = s.PROFE;
  const double X = x + s.HF;
  if (p.N == 0 || !(X > p.ZTOP[0]) || !(X > s.HF)) return {};
  return integrate(store, p, s.HF, X);
}

double mean(const Integral& r) { return r.L > 0.0 ? r.S / r.L : 0.0; }

[[noreturn]] void beyond_strength(const Store& store, Strength col, double D) {
  const bool c = col == Strength::C;
  for (int k = 0; k < 2; ++k) {
    console(store, ConsoleText::Note, "                             **** WARNING ****\n");
    console(store, ConsoleText::Note,
            format(c ? "5X,'THE VALUE OF X =',D9.1,'IS BEYOND THE EXTENT OF'"
                     : "5X,'THE VALUE OF X =',D9.1,' IS BEYOND THE EXTENT OF'",
                   {D}));
    console(store, ConsoleText::Note,
            c ? "     THE INPUT STRENGTH CURVE\n" : "     THE INPUT PHI CURVE\n");
  }
  stop_code(c ? "1" : "");
}

// Table lookup with the layer-boundary rule of the strength distribution.
// Returns false when D lies below the last point.
template <typename Z, typename V>
bool lookup(int n, const Z& z, const V& v, bool cohesion, double D, double& out) {
  for (int i = 1; i < n; ++i) {
    if (!(D <= z[i])) continue;
    if (D < z[i]) {
      const double dz = z[i] - z[i - 1];
      out = dz > 0.0 ? v[i - 1] + (v[i] - v[i - 1]) * (D - z[i - 1]) / dz : v[i];
    } else if (i == n - 1 || z[i + 1] != z[i]) {
      out = v[i];
    } else if (cohesion) {
      out = v[i + 1] >= kTiny ? v[i + 1] : v[i];
    } else if (v[i] >= kTiny && v[i + 1] >= kTiny) {
      out = 0.5 * (v[i] + v[i + 1]);
    } else {
      out = v[i + 1] >= kTiny ? v[i + 1] : v[i];
    }
    return true;
  }
  if (n == 1 && D == z[0]) {
    out = v[0];
    return true;
  }
  return false;
}

// Row value of the p-y modification table at X, 1 outside it.
template <typename V>
double pymod_table(const Store& store, const V& v, double X) {
  const SoilTables& s = store.soil;
  const int n = store.control.NPYMF;
  if (n < 2 || n > kMaxPyModRows || X < s.ZPYMF[0] || X > s.ZPYMF[n - 1]) return 1.0;
  double t = 1.0;
  // Two rows at the same depth: the later row holds from that depth on.
  for (int i = 1; i < n; ++i) {
    if (!(X <= s.ZPYMF[i])) continue;
    if (X < s.ZPYMF[i]) {
      const double dz = s.ZPYMF[i] - s.ZPYMF[i - 1];
      t = dz > 0.0 ? v[i - 1] + (v[i] - v[i - 1]) * (X - s.ZPYMF[i - 1]) / dz : v[i];
    } else {
      t = (i < n - 1 && s.ZPYMF[i + 1] == s.ZPYMF[i]) ? v[i + 1] : v[i];
    }
    return t;
  }
  return t;
}

}  // namespace

void build_side_profiles(Store& store) {
  SoilTables& s = store.soil;
  for (SideProfile* p : {&s.PROFB, &s.PROFE}) {
    SideProfile& q = *p;
    q.N = 0;
    if (s.NL > 0 && s.LTOP[0] > 0.0) {
      q.ZTOP[0] = 0.0;
      q.ZBOT[0] = s.LTOP[0];
      q.GTOP[0] = q.GBOT[0] = q.WTOP[0] = q.WBOT[0] = 0.0;
      q.N = 1;
    }
    for (int i = 0; i < s.NL; ++i) {
      const int k = q.N++;
      q.ZTOP[k] = s.LTOP[i];
      q.ZBOT[k] = s.LTOP[i] + s.THICK[i];
      q.GTOP[k] = s.GAM[i];
      q.GBOT[k] = s.GAMB[i];
      q.WTOP[k] = q.WBOT[k] = s.GAMW;
    }
  }
  SideProfile& e = s.PROFE;
  split_profile(e, s.HF);
  for (int k = 0; k < e.N; ++k) {
    if (e.ZBOT[k] <= s.HF) e.GTOP[k] = e.GBOT[k] = e.WTOP[k] = e.WBOT[k] = 0.0;
  }
  dry_above(s.PROFB, s.ZWB);
  dry_above(e, s.ZWE);
}

double strength_at(const Store& store, const PyLayers& L, Strength col, double D) {
  const auto* v = &L.SDC;
  switch (col) {
    case Strength::C:
      v = &L.SDC;
      break;
    case Strength::PHI:
      v = &L.SDPHI;
      break;
    case Strength::E50:
      v = &L.SDE50;
      break;
    case Strength::KPY:
      v = &L.SDKPY;
      break;
    case Strength::KOPT:
      v = &L.SDKOPT;
      break;
  }
  double out = 0.0;
  if (!lookup(L.NSD, L.SDZ, *v, col == Strength::C, D, out)) beyond_strength(store, col, D);
  return out;
}

double GAMBAK(Store& store, double x) { return mean(backfill(store, x)); }
double GAMEXC(Store& store, double x) { return mean(excavation(store, x)); }
double SIGEXC(Store& store, double x) { return excavation(store, x).S; }
double SIGBAK(Store& store, double x) {
  const SoilTables& s = store.soil;
  const double X = x + (s.NL > 0 ? s.LTOP[0] : 0.0);
  if (s.PROFB.N == 0 || !(X > s.PROFB.ZTOP[0])) return 0.0;
  return s.QUNI + backfill(store, x).S;
}

double PFACT(const Store& store, double X) {
  const SoilTables& s = store.soil;
  const double r = s.WP > 0.0 ? s.WA / s.WP : 0.0;
  double fs = 1.0;
  if (r >= kContinuous && r < 3.75 && X >= s.HF) {
    fs = double(0.64f) * std::pow(r, double(0.34f));
  }
  if (store.control.NPYMF <= 0) return fs;
  const double f = s.KPYMF == 1 ? fs : 1.0;
  return f * pymod_table(store, s.PPYMF, X);
}

double YFACT(const Store& store, double X) {
  if (store.control.NPYMF <= 0) return 1.0;
  return pymod_table(store, store.soil.YPYMF, X);
}

void write_side_points(Store& store, OutFile& file, const SideCurve& c, double X,
                       PointLine file_line) {
  write_side_points(store, file, c, X, file_line, "1X,20X,2F20.3");
}

namespace {

// Widest point line: I5, two fields of 2X,E10.3 and the line end.
constexpr int kMaxPointLine = 5 + 2 * (2 + 10) + 1;

// One point line, I5,2(nX,kPE10.3), written at p; returns its end. The
// lines come by the thousand, so they are filled field by field with the
// formatter's field writer rather than through the layout; the text is the
// layout's.
char* put_point_line(char* p, PointLine layout, int k, double pk, double yk) {
  const int blanks = layout == PointLine::kE ? 2 : 1;  // nX
  const int scale = layout == PointLine::kE ? 0 : 1;   // kP
  p = edit_I_to(p, k, 5);
  for (const double v : {pk, yk}) {
    std::memset(p, ' ', static_cast<size_t>(blanks));
    p = edit_E_to(p + blanks, v, 10, 3, scale);
  }
  *p++ = '\n';
  return p;
}

}  // namespace

void write_point_lines(OutFile& file, const SideCurve& c, double pf, double yf, PointLine layout) {
  // The side's lines in one piece.
  char text[kCurvePoints * kMaxPointLine];
  char* end = text;
  for (int k = 0; k < kCurvePoints; ++k) {
    end = put_point_line(end, layout, k + 1, c.p[k] * pf, c.y[k] * yf);
  }
  file.put(std::string_view(text, static_cast<size_t>(end - text)));
}

void check_side_points(const Store& store, const SideCurve& c, double pf, double yf, double X) {
  double sum = c.modulus + pf + yf;
  for (int k = 0; k < kCurvePoints; ++k) sum += c.y[k] * yf + c.p[k] * pf;
  if (!std::isfinite(sum)) {
    not_finite_end(ground_values(store.control, store.soil),
                   "the p-y curve at depth " + depth_text(X, store.control.IUNIT) +
                       " is not a finite number");
  }
}

void write_side_points(Store& store, OutFile& file, const SideCurve& c, double X,
                       PointLine file_line, const char* report_layout) {
  OutFile& f = store.run.report;
  const double pf = PFACT(store, X);
  const double yf = YFACT(store, X);
  check_side_points(store, c, pf, yf, X);
  // The point lines up to each warning in one write: the layout starts a
  // new line for each further pair of values.
  std::vector<Value> points;
  points.reserve(2 * kCurvePoints);
  for (int k = 0; k < kCurvePoints; ++k) {
    points.emplace_back(c.y[k] * yf);
    points.emplace_back(c.p[k] * pf);
    if (k == kCurvePoints - 1 || c.small[k]) {
      f.print(report_layout, points);
      points.clear();
    }
    if (c.small[k]) {
      f.print("");
      f.print("29X,'**** WARNING ****'");
      f.print("5X,'DEFLECTION IS LESS THAN 1.0E-14.  THE PROGRAM'");
      f.print("5X,'USED A SOIL MODULUS OF ',D12.4", {c.modulus});
    }
  }
  f.print("/,21X,' P-Multiplier = ',1P,E10.3,' Y-Multiplier = ',1P,E10.3", {pf, yf});
  write_point_lines(file, c, pf, yf, file_line);
}

}  // namespace korven
