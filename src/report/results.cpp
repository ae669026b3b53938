#include "report/results.h"

#include <algorithm>
#include <string>

#include "engine/store.h"
#include "solver/support_results.h"

namespace korven {
namespace {

constexpr int kTitleWidth = 70;

// A title as the fixed-width record it was read from: cut or padded to 70.
std::string title70(std::string title) {
  title.resize(kTitleWidth, ' ');
  return title;
}

// Depth below the top as the report prints it: feet in the English system.
double report_depth(int iunit, double depth) { return iunit == 1 ? depth / 12.0 : depth; }

// One layout to the report and the monitoring file.
void to_both(Store& store, std::string_view layout, std::initializer_list<Value> values = {}) {
  store.run.report.print(layout, values);
  store.run.monitor.print(layout, values);
}

void write_completed(Store& store) {
  to_both(store, "");
  to_both(store, "A", {"     ***** ANALYSIS COMPLETED *****"});
}

void write_station_table(Store& store) {
  const ControlTables& c = store.control;
  const UnitLabels& u = c.labels;
  const ResultTables& r = store.results;
  OutFile& rep = store.run.report;
  rep.print("");
  rep.print("A", {"   STA I      X         DEFL.       SLOPE      MOMENT      SHEAR    SOIL_REACT "
                  "NET_FORCE/STA    EI"});
  rep.print(
      "12X,A3,9X,A3,10X,'RAD',6X,A3,A1,A2,7X,A4,3X,4X,A3,'/',A2,7X,A4,6X,A3,A1,A2,A2,A1",
      {u.UDEP, u.ULEN3, u.UFOR3, u.UDASH, u.ULEN2, u.UFOR4, u.UFOR3, u.ULEN2, u.UFOR4, u.UFOR3,
       u.UDASH, u.ULEN2, u.UPOW, u.UTWO});
  rep.print("A", {"   ------    ----        ----       -----      ------      ------    ---------   "
                  "---------   ---------"});
  for (int j = 0; j <= c.NINC; ++j) {
    rep.print("2X,I4,2X,1P,E10.3,1P,7E12.3",
              {j, report_depth(c.IUNIT, r.DEPTH[j]), r.DEFL[j], r.SLOPE[j], r.XMOM[j], r.SHEAR[j],
               r.SOILR[j], r.NETF[j], r.EIR[j]});
  }
}

void write_node_reactions(Store& store) {
  const ControlTables& c = store.control;
  const UnitLabels& u = c.labels;
  OutFile& rep = store.run.report;
  rep.print("/,/,A", {"     NODE REACTIONS"});
  rep.print("A", {"     --------------"});
  rep.print("");
  rep.print("A", {"     N     STA         X            FORCE    "});
  rep.print("'                     ',A3,12X,A3", {u.UDEP, u.UFOR3});
  rep.print("A", {"   -----  -----    --------    --------------"});
  const int npoints = std::min(c.NSPEC, kMaxSpecPoints);
  for (int i = 0; i < npoints; ++i) {
    const int sta = c.STA[i];
    const bool stored = sta >= kFirstStation && sta <= kLastStation;
    rep.print("1X,I5,2X,I5,2X,1P,E12.3,8(2X,1P,E15.4)",
              {i + 1, sta, report_depth(c.IUNIT, sta * c.DX),
               stored ? store.results.NETF[sta] : 0.0});
  }
}

// The tables written after the completion message.
void write_tables(Store& store) {
  write_station_table(store);
  if (store.control.NSPEC > 0) write_node_reactions(store);
}

// The results block of the plot-data file, as stored at this moment.
void write_plot_block(Store& store, int stage_code) {
  ResultTables& r = store.results;
  OutFile& plot = store.run.plot;
  const int iunit = store.control.IUNIT;
  if (r.KEXCEED == 1 || r.PLOTTED) {
    // No printed results of this problem: only the header, with stage code 0.
    plot.print_free({0, r.NLINES, iunit});
    r.PLOTTED = true;
    return;
  }
  plot.print_free({stage_code, r.NLINES, iunit});
  for (int j = 0; j < r.NLINES; ++j) {
    plot.print("7(1X,1P,E13.4)",
               {r.DEPTH[j], r.DEFL[j], r.XMOM[j], r.SHEAR[j], r.NETF[j], r.EIR[j], r.SOILR[j]});
  }
  plot.print_free({0});
  plot.print_free({0});
  r.PLOTTED = true;
}

}  // namespace

void write_stage_heading(Store& store) {
  const RunState& run = store.run;
  OutFile& rep = store.run.report;
  if (store.control.NSTAGE > 1) {
    rep.print("/,6X,'Stage No :',I2,2X,A70", {run.nprob, title70(run.first_title)});
  } else if (run.nprob <= 1) {
    rep.print("/,6X,A70", {title70(store.control.TITLE)});
  } else {
    rep.print("/,6X,'Long Term :',2X,A70", {title70(run.first_title)});
  }
}

void write_results(Store& store) {
  const ControlTables& c = store.control;
  ResultTables& r = store.results;
  OutFile& rep = store.run.report;
  SUPRES(store);
  r.NLINES = c.NINC + 1;
  r.PLOTTED = false;

  if (r.ATLIMIT) rep.print_free({"after 7100", c.KIT});
  rep.print("/,/,A", {"     RESULTS"});
  rep.print("A", {"     -------"});
  rep.print("'     NUMBER OF ITERATIONS : ',I3", {c.KIT == 0 ? 0 : r.NITER});

  if (c.KIT != 0) {
    if (r.NEXCEED > 0) {
      to_both(store, "");
      to_both(store, "'     ***** MAX ALLOWABLE DEFLECTION EXCEEDED AT ***',I4,'  *** STATIONS *****'",
              {r.NEXCEED});
      r.KEXCEED = 1;
      return;
    }
    if (r.NNOTCLOSED > 0) {
      to_both(store, "");
      to_both(store, "A", {"     ***** MAXIMUM NUMBER OF ITERATIONS  REACHED *****"});
      to_both(store, "A", {"     ***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****"});
      r.KEXCEED = 1;
      return;
    }
  }
  write_completed(store);
  write_tables(store);
  r.KEXCEED = 0;
}

void write_plot_summary(Store& store) {
  const int stage = store.run.KCONT == 9 ? 2 : store.control.NSTAGE;
  write_plot_block(store, stage);
}

void write_plot_closing(Store& store) { write_plot_block(store, store.control.NSTAGE); }

}  // namespace korven
