#include "results/collect.h"

#include <algorithm>
#include <string_view>

#include "engine/run_end.h"
#include "engine/store.h"
#include "input/fields.h"
#include "korven.h"
#include "results/design.h"

namespace korven::results {
namespace {

// Rows of the generated earth-pressure table that the report and the
// plot-data file show: every one of a short table, else every 6th (every 4th
// in SI units) and the last.
std::vector<int> shown_rows(int nr, bool si) {
  const int stride = nr < 51 ? 1 : (si ? 4 : 6);
  std::vector<int> rows;
  for (int r = 0; r < nr; r += stride) rows.push_back(r);
  if (rows.empty() || rows.back() != nr - 1) rows.push_back(nr - 1);
  return rows;
}

// The earth-pressure block: none without earth pressure (KEP 0), the
// specified points (KEP 1) or the shown rows of the generated table.
void fill_pressure(PlotProblem& p, const Store& store) {
  const ControlTables& c = store.control;
  const SoilTables& soil = store.soil;
  const auto& w = store.run.work;
  const double h = c.DX;
  if (c.KEP == 1) {
    p.has_pressure = true;
    const bool sur = soil.NSUR > 0 && !w.empty();
    for (int k = 0; k < soil.NEP; ++k) {
      const double load = soil.EPLOAD[k] / h;
      const double pqs = sur ? w[kPQS][static_cast<size_t>(k)] : 0.0;
      p.pressure.push_back({soil.ZEP[k], load, load, 0.0, 0.0, 0.0, pqs, 0.0, 0.0});
    }
    return;
  }
  if (c.KEP < 2 || w.size() < kEpFileColumns) return;
  const int nr = std::min(store.pressure.NR, static_cast<int>(w[kDEPTH].size()));
  if (nr < 1) return;
  p.has_pressure = true;
  for (int r : shown_rows(nr, c.IUNIT != 1)) {
    const size_t e = static_cast<size_t>(r);
    // The table's total is the load per station by now: per length again.
    p.pressure.push_back({w[kDEPTH][e], w[kPTOT][e] / h, w[kPLOAD][e], w[kPGROSS][e], w[kPQUNI][e],
                          w[kPAPP][e], w[kPQS][e], w[kPWNET][e], w[kPCOH][e]});
  }
}

// The p-y block as the curve step wrote it. The table holds the resistance
// times h: per length again.
void fill_curves(PlotProblem& p, const Store& store) {
  const ControlTables& c = store.control;
  const PyTable& py = store.py;
  const double h = c.DX;
  const int nupy = std::max(c.NUPY, 0);
  auto points = [&](PyCurve& curve, int i) {
    for (int k = 0; k < py.NPTS[static_cast<size_t>(i)]; ++k) {
      curve.y.push_back(py.YP[i][k]);
      curve.p.push_back(py.PP[i][k] / h);
    }
  };
  if (c.KPYGEN == 2) {
    // A generated table places every curve by its depth; soil springs of the
    // soil-movement pressure lead it but are not p-y curves.
    p.has_py = true;
    p.py_iunit = c.IUNIT;
    const bool springs = c.KEP == 4 && nupy > 0;
    for (int i = springs ? nupy : 0; i < py.NCURVE; ++i) {
      PyCurve curve;
      curve.generated = true;
      curve.depth = py.DEPTH[static_cast<size_t>(i)];
      points(curve, i);
      p.curves.push_back(std::move(curve));
    }
  } else if (c.KPYGEN == 0 && c.NUPY == 0) {
    p.has_py = true;
    p.py_iunit = c.IUNIT;
  } else if (c.KPYGEN < 2 && c.NUPY > 0) {
    p.has_py = true;
    p.py_iunit = c.IUNIT;
    for (int i = 0; i < py.NCURVE; ++i) {
      PyCurve curve;
      curve.station = py.STA[static_cast<size_t>(i)];
      points(curve, i);
      p.curves.push_back(std::move(curve));
    }
  }
  // Otherwise the problem keeps the curves of the one before and writes none.
}

void fill_supports(std::vector<SupportRow>& rows, std::vector<WaleRow>& wales, const Store& store,
                   bool struts, int first, int count) {
  const ControlTables& c = store.control;
  for (int k = 0; k < count; ++k) {
    const Support& s = store.rows.sup[static_cast<size_t>(first + k)];
    rows.push_back({k + 1, s.STA, s.DEPTH, s.SPACING, s.AREA, s.ANGLE, s.HFORCE, s.FSTA, s.FSUP,
                    struts ? 0.0 : s.PRESTRESS});
  }
  if (c.NWALE <= 0) return;
  for (int k = 0; k < count; ++k) {
    const Support& s = store.rows.sup[static_cast<size_t>(first + k)];
    wales.push_back({k + 1, c.KWALE, s.WREACT, s.WEQDL, s.WMOM});
  }
}

// The stations, supports and wales of a problem whose results were printed.
void fill_results(PlotProblem& p, const Store& store) {
  const ResultTables& r = store.results;
  p.results = r.KEXCEED == 0;
  if (!p.results) return;
  for (int j = 0; j < r.NLINES; ++j) {
    p.stations.push_back(
        {r.DEPTH[j], r.DEFL[j], r.XMOM[j], r.SHEAR[j], r.NETF[j], r.EIR[j], r.SOILR[j]});
  }
  const int ntie = std::clamp(store.control.NTIE, 0, kMaxSupports);
  const int nstrut = std::clamp(store.control.NSTRUT, 0, kMaxSupports - ntie);
  fill_supports(p.ties, p.tie_wales, store, false, 0, ntie);
  fill_supports(p.struts, p.strut_wales, store, true, ntie, nstrut);
}

// The head of the problem's results block: written before the next problem
// or at the end of the run, with the stage code of the continuation; a
// problem without printed results gets the head alone, stage 0. A stop code
// ends the run without it.
void fill_closing(PlotProblem& p, const Store& store, bool solved) {
  const RunState& run = store.run;
  const ControlTables& c = store.control;
  p.closed = solved || run.status != KORVEN_STOP_CODE;
  if (!p.closed) return;
  p.iunit = c.IUNIT;
  if (!solved) {
    p.results = false;
    return;
  }
  if (!p.results) return;
  // A failed CONTINUE record ends the run, which closes with NSTAGE.
  const bool last = run.status != KORVEN_COMPLETED || run.KCONT == c.NSTAGE || run.KCONT == 0;
  p.stage = !last && run.KCONT == 9 ? 2 : c.NSTAGE;
}

}  // namespace

void ResultsCollector::observe(ProblemEvent event, const Store& store) {
  if (event == ProblemEvent::Started) {
    model_.blocks.problems.emplace_back();
    model_.summaries.push_back(summarize_problem(store, event));
    model_.designs.emplace_back();
    loaded_ = solved_ = false;
    return;
  }
  if (model_.blocks.problems.empty()) return;
  PlotProblem& p = model_.blocks.problems.back();
  switch (event) {
    case ProblemEvent::Loaded:
      fill_pressure(p, store);
      loaded_ = true;
      break;
    case ProblemEvent::CurvesBuilt:
      fill_curves(p, store);
      break;
    case ProblemEvent::Solved:
      model_.summaries.back() = summarize_problem(store, event);
      {
        const size_t i = model_.designs.size() - 1;
        model_.designs.back() = check_design(store, i < values_.size() ? &values_[i] : nullptr);
      }
      fill_results(p, store);
      solved_ = true;
      break;
    case ProblemEvent::Ended:
      // The check of the loads beyond the wall's end follows the
      // earth-pressure block: a stop there comes after the block.
      if (!loaded_ && store.run.status == KORVEN_ERROR_STOP &&
          store.run.status_message == kNonZeroBeyondEnd) {
        fill_pressure(p, store);
      }
      fill_closing(p, store, solved_);
      loaded_ = solved_ = false;
      break;
    case ProblemEvent::Started:
      break;
  }
}

std::vector<DesignValues> design_values(const model::Deck& deck) {
  if (!model::has_design_values(deck)) return {};
  std::vector<DesignValues> out;
  DesignValues current;
  for (const model::DeckProblem& p : deck.problems) {
    for (size_t d = 0; d < p.design.size() && d < design_key_table().size(); ++d) {
      if (p.design[d].empty()) continue;
      const std::string_view key = design_key_table()[d].name;
      if (key == "allowable_stress") current.allowable_stress = p.design[d];
      if (key == "tie_back_capacity") current.tie_back_capacity = p.design[d];
      if (key == "strut_capacity") current.strut_capacity = p.design[d];
    }
    out.push_back(current);
  }
  return out;
}

}  // namespace korven::results
