#include "results/design.h"

#include <algorithm>
#include <cmath>

#include "engine/store.h"
#include "solver/py_walk.h"

namespace korven::results {
namespace {

// Angle of a support in radians, with the pi its spring was built with.
double radians(double degrees) { return degrees * static_cast<double>(3.1416f) / 180.0; }

// Depth of station j in the unit wall sections are given in (ft / m).
double level(const ControlTables& c, int j) {
  const double x = j * c.DX;
  return c.IUNIT == 1 ? x / 12.0 : x;
}

// Distance of the extreme fibre of an elastic cross section from its axis,
// from the dimensions its shape carries (in / mm); 0 when the shape gives
// none (a general section has only an equivalent diameter).
double elastic_fibre(const SectionTables& t, int k, const ElasticFields& f) {
  switch (t.KSHAPE[k]) {
    case 1:  // circular pipe: half its outer diameter
      return f[kDEQ] / 2.0;
    case 2:  // rectangular pipe, I and H sections, sheet piling: half the depth
    case 3:
    case 4:
    case 6:
      return f[kHEXT] / 2.0;
    case 5:  // rolled section: a pipe or tube by its diameter, else by its depth
      return t.KAISC[k] > 11 ? f[kDEQ] / 2.0 : f[kHEXT] / 2.0;
    default:
      return 0.0;
  }
}

// The yield stress of a nonlinear section's steel: the steel section, else
// the casing, else the bars (psi / kN/m2); 0 when it has none.
double steel_yield(const NonlinearSection& nl) {
  for (double fy : {nl.FYSTL, nl.FYCAS, nl.FYREB}) {
    if (fy > 0.0) return fy;
  }
  return 0.0;
}

void check_sections(DesignCheck& d, const Store& store, const DesignValues* values) {
  const ControlTables& c = store.control;
  const SectionTables& t = store.sections;
  const ResultTables& r = store.results;
  const int ninc = std::clamp(c.NINC, 0, kLastStation);
  const int nsec = std::clamp(c.NWSEC, 0, kMaxWallSections);
  // Dimensions in mm for SI, the station results in m.
  const double to_length = c.IUNIT == 1 ? 1.0 : 0.001;
  std::vector<bool> taken(static_cast<size_t>(ninc + 1), false);
  for (int w = 0; w < nsec; ++w) {
    SectionCheck s;
    s.wall_section = w + 1;
    s.section = c.ISECT[w];
    s.top = c.XTOP[w];
    s.bottom = c.XBOT[w];
    const int k = s.section - 1;
    const bool known = k >= 0 && k < std::min(c.NXSEC, kMaxSections);
    double modulus = 0.0;  // E for M*c*E/EI (psi / kN/m2)
    double inertia = 0.0;  // I of a nonlinear section for M*c/I (in^4 / m^4)
    if (known) {
      s.name = t.XSNAME[static_cast<size_t>(k)];
      s.name.erase(s.name.find_last_not_of(' ') + 1);
      s.nonlinear = t.KNONL[static_cast<size_t>(k)] != 0;
      if (s.nonlinear) {
        const NonlinearSection& nl = t.NL[k];
        s.fibre = nl.DEQ() / 2.0 * to_length;
        inertia = nl.PROPS[4] / (c.IUNIT == 1 ? 1.0 : 999999995904.0);
        s.allowable = steel_yield(nl);
        if (s.allowable > 0.0) s.allowable_from = "yield stress of the section's steel";
        const int n = std::clamp(t.MCPTS[static_cast<size_t>(k)], 0, kMaxCurvePoints);
        for (int m = 0; m < n; ++m) {
          s.moment_capacity = std::max(s.moment_capacity, std::fabs(t.MCMOM[k][m]));
        }
      } else {
        s.fibre =
            std::max(elastic_fibre(t, k, t.TOP[k]), elastic_fibre(t, k, t.BOT[k])) * to_length;
        modulus = std::max(t.ETOP[static_cast<size_t>(k)], t.EBOT[static_cast<size_t>(k)]);
      }
      if (values != nullptr && static_cast<size_t>(k) < values->allowable_stress.size() &&
          values->allowable_stress[static_cast<size_t>(k)] > 0.0) {
        s.allowable = values->allowable_stress[static_cast<size_t>(k)];
        s.allowable_from = "design value of the input";
      }
    }
    // A station belongs to the first wall section whose range holds it.
    for (int j = 0; j <= ninc; ++j) {
      const double x = level(c, j);
      if (taken[static_cast<size_t>(j)] || x < s.top || x > s.bottom) continue;
      taken[static_cast<size_t>(j)] = true;
      if (std::fabs(r.XMOM[j]) > std::fabs(s.moment)) {
        s.moment = r.XMOM[j];
        s.moment_depth = r.DEPTH[j];
      }
      if (std::fabs(r.SHEAR[j]) > std::fabs(s.shear)) {
        s.shear = r.SHEAR[j];
        s.shear_depth = r.DEPTH[j];
      }
      if (!s.has_stress()) continue;
      // sigma = M c / I, with the I the solver used: EI over E, which carries
      // a taper and the width adjustment. A hinge (EI 0) carries no moment.
      double stress = 0.0;
      if (!s.nonlinear && r.EIR[j] > 0.0) {
        stress = std::fabs(r.XMOM[j]) * s.fibre * modulus / r.EIR[j];
      } else if (s.nonlinear && inertia > 0.0) {
        stress = std::fabs(r.XMOM[j]) * s.fibre / inertia;
      }
      if (stress > s.stress) {
        s.stress = stress;
        s.stress_depth = r.DEPTH[j];
      }
    }
    d.sections.push_back(std::move(s));
  }
}

void check_soil(DesignCheck& d, const Store& store) {
  const ControlTables& c = store.control;
  const PyTable& py = store.py;
  const ResultTables& r = store.results;
  const int ninc = std::clamp(c.NINC, 0, kLastStation);
  if (py.NCURVE <= 0 || c.DX <= 0.0) return;
  // The most each curve resists, each way, per length.
  std::vector<double> up(static_cast<size_t>(py.NCURVE)), down(up.size());
  for (int i = 0; i < py.NCURVE; ++i) {
    for (int k = 0; k < py.NPTS[static_cast<size_t>(i)]; ++k) {
      up[static_cast<size_t>(i)] = std::max(up[static_cast<size_t>(i)], py.PP[i][k] / c.DX);
      down[static_cast<size_t>(i)] = std::max(down[static_cast<size_t>(i)], -py.PP[i][k] / c.DX);
    }
  }
  // Weighted at each station as the iteration weights the curves' resistance.
  std::vector<double> cap_up(static_cast<size_t>(ninc + 1)), cap_down(cap_up.size());
  std::vector<bool> has(cap_up.size(), false);
  walk_py_table(py, ninc, [&](int ci, int cj, int s, double mult, double t, bool soil) {
    if (!soil || s < 0 || s > ninc) return;
    const size_t e = static_cast<size_t>(s);
    const size_t a = static_cast<size_t>(ci), b = static_cast<size_t>(cj);
    cap_up[e] += mult * (up[a] + (up[b] - up[a]) * t);
    cap_down[e] += mult * (down[a] + (down[b] - down[a]) * t);
    has[e] = true;
  });
  const bool ground = c.KEP >= 2 || c.KPYGEN == 2;
  double used = 0.0, available = 0.0;
  for (int j = 0; j <= ninc; ++j) {
    const size_t e = static_cast<size_t>(j);
    if (!has[e]) continue;
    SoilUse u;
    u.depth = r.DEPTH[j];
    u.reaction = r.SOILR[j];
    u.capacity = u.reaction >= 0.0 ? cap_up[e] : cap_down[e];
    // Without a ground description every curve stands for the soil in front.
    u.below = !ground || u.depth >= store.soil.HF;
    if (u.below && u.capacity > 0.0) {
      used += std::fabs(u.reaction);
      available += u.capacity;
    }
    d.soil.push_back(u);
  }
  d.passive_used = available > 0.0 ? used / available : 0.0;
}

}  // namespace

DesignCheck check_design(const Store& store, const DesignValues* values) {
  const ControlTables& c = store.control;
  const ResultTables& r = store.results;
  DesignCheck d;
  d.iunit = c.IUNIT;
  d.wref = c.WREF;
  d.wa = store.soil.WA;
  d.wp = store.soil.WP;
  d.zwidth = c.ZWIDTH;
  if (r.KEXCEED != 0) return d;
  d.present = true;
  check_sections(d, store, values);
  check_soil(d, store);
  const int ninc = std::clamp(c.NINC, 0, kLastStation);
  d.toe_deflection = r.DEFL[ninc];
  d.toe_rotation = r.SLOPE[ninc];
  const int ntie = std::clamp(c.NTIE, 0, kMaxSupports);
  const int nstrut = std::clamp(c.NSTRUT, 0, kMaxSupports - ntie);
  for (int k = 0; k < ntie + nstrut; ++k) {
    const Support& s = store.rows.sup[static_cast<size_t>(k)];
    SupportCheck sc;
    sc.strut = k >= ntie;
    sc.number = sc.strut ? k - ntie + 1 : k + 1;
    sc.depth = s.DEPTH;
    sc.angle = s.ANGLE;
    sc.spacing = s.SPACING;
    sc.force = s.FSUP;
    if (values != nullptr) {
      const std::vector<double>& caps =
          sc.strut ? values->strut_capacity : values->tie_back_capacity;
      const size_t i = static_cast<size_t>(sc.number - 1);
      if (i < caps.size()) sc.capacity = caps[i];
    }
    d.supports.push_back(sc);
  }
  return d;
}

double SupportCheck::horizontal() const { return force * std::cos(radians(angle)); }
double SupportCheck::vertical() const { return force * std::sin(radians(angle)); }

namespace {

// Value of the station results rows at depth z, straight between stations;
// false when z lies outside them.
bool station_at(const std::vector<StationRow>& rows, double z, StationRow& out) {
  if (rows.empty() || z < rows.front().depth - 1e-9 || z > rows.back().depth + 1e-9) return false;
  for (size_t k = 0; k < rows.size(); ++k) {
    if (std::fabs(rows[k].depth - z) <= 1e-9 * std::max(1.0, std::fabs(z))) {
      out = rows[k];
      return true;
    }
    if (k + 1 < rows.size() && rows[k + 1].depth > z) {
      const StationRow& a = rows[k];
      const StationRow& b = rows[k + 1];
      const double t = (z - a.depth) / (b.depth - a.depth);
      out = a;
      out.depth = z;
      out.defl = a.defl + (b.defl - a.defl) * t;
      out.moment = a.moment + (b.moment - a.moment) * t;
      out.shear = a.shear + (b.shear - a.shear) * t;
      return true;
    }
  }
  return false;
}

void keep_larger(double value, int stage, double& best, int& best_stage) {
  if (best_stage == 0 || std::fabs(value) > std::fabs(best)) {
    best = value;
    best_stage = stage;
  }
}

}  // namespace

Envelope stage_envelope(const PlotData& data) {
  Envelope env;
  for (size_t i = 0; i < data.problems.size(); ++i) {
    const PlotProblem& p = data.problems[i];
    if (p.results && !p.stations.empty()) env.stages.push_back(static_cast<int>(i + 1));
  }
  if (env.stages.size() < 2) {
    env.stages.clear();
    return env;
  }
  const PlotProblem& first = data.problems[static_cast<size_t>(env.stages.front() - 1)];
  env.iunit = first.units();
  for (const StationRow& base : first.stations) {
    EnvelopeRow row;
    row.depth = base.depth;
    for (int stage : env.stages) {
      const PlotProblem& p = data.problems[static_cast<size_t>(stage - 1)];
      StationRow at;
      if (p.units() != env.iunit || !station_at(p.stations, base.depth, at)) continue;
      keep_larger(at.defl, stage, row.deflection, row.deflection_stage);
      keep_larger(at.moment, stage, row.moment, row.moment_stage);
      keep_larger(at.shear, stage, row.shear, row.shear_stage);
    }
    env.rows.push_back(row);
  }
  return env;
}

}  // namespace korven::results
