/*
 * Writes the results of each solved problem to the report, and the results block to the plot-data
 * file. write_results calls SUPRES, records the station-line count and marks the results as not
 * yet plotted. It then either prints a failure message and sets KEXCEED to 1, or prints the
 * completion message and the station, restraint, support, wale and node tables. The plot writers
 * read the same ResultTables later. write_plot_block writes the full block only when the results
 * were printed and are not yet plotted; otherwise it writes a header with stage code 0. Both paths
 * set PLOTTED.
 */
#include "report/results.h"

#include <algorithm>
#include <string>

#include "engine/store.h"
#include "solver/support_results.h"

namespace korven {
namespace {

// Lines that end in a repeated group 2X,1P,E15.4 repeat it exactly as often
// as they have values left, so that the blanks of an unused group never
// reach the line.

// Depth below the top as the report prints it: feet in the English system.
double report_depth(int iunit, double depth) { return iunit == 1 ? depth / 12.0 : depth; }

// One layout to the report and the monitoring file.
void to_both(Store& store, std::string_view layout, std::initializer_list<Value> values = {}) {
  // The same layout and values go first to the report, then to the monitoring file.
  store.run.report.print(layout, values);
  store.run.monitor.print(layout, values);
}

void write_completed(Store& store) {
  // An empty layout writes an empty line to each file.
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
  rep.print("12X,A3,9X,A3,10X,'RAD',6X,A3,A1,A2,7X,A4,3X,4X,A3,'/',A2,7X,A4,6X,A3,A1,A2,A2,A1",
            {u.UDEP, u.ULEN3, u.UFOR3, u.UDASH, u.ULEN2, u.UFOR4, u.UFOR3, u.ULEN2, u.UFOR4,
             u.UFOR3, u.UDASH, u.ULEN2, u.UPOW, u.UTWO});
  rep.print("A",
            {"   ------    ----        ----       -----      ------      ------    ---------   "
             "---------   ---------"});
  // Stations 0..NINC give NINC+1 rows. With IUNIT 1 a depth of 120 in prints as 10 ft, that is
  // 1.000E+01.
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
  // NSPEC is capped at kMaxSpecPoints, so a larger count prints only that many rows.
  const int npoints = std::min(c.NSPEC, kMaxSpecPoints);
  for (int i = 0; i < npoints; ++i) {
    const int sta = c.STA[i];
    // A station outside kFirstStation..kLastStation has no stored net force and prints 0.0. Its
    // depth still comes from sta*DX.
    const bool stored = sta >= kFirstStation && sta <= kLastStation;
    rep.print(
        "1X,I5,2X,I5,2X,1P,E12.3,1(2X,1P,E15.4)",
        {i + 1, sta, report_depth(c.IUNIT, sta * c.DX), stored ? store.results.NETF[sta] : 0.0});
  }
}

void write_restraints(Store& store) {
  const ControlTables& c = store.control;
  const UnitLabels& u = c.labels;
  const ResultTables& r = store.results;
  OutFile& rep = store.run.report;
  rep.print("/,/,A", {"     LATERAL AND ROTATIONAL RESTRAINT RESULTS"});
  rep.print("A", {"     ----------------------------------------"});
  rep.print("");
  rep.print("A", {"     STA         X             FORCE           MOMENT"});
  rep.print("'               ',A3,14X,A3,11X,A3,'-',A3", {u.UDEP, u.UFOR3, u.UFOR3, u.ULEN3});
  rep.print("A", {"    -----    ---------       ---------       ---------"});
  // Rows beyond kMaxRestraintRows are not printed, although write_tables calls this whenever NREST
  // > 0.
  const int nrest = std::min(store.rows.NREST, kMaxRestraintRows);
  for (int k = 0; k < nrest; ++k) {
    const RestraintRow& row = store.rows.rest[k];
    // Each row's range is clipped to the kept stations. If IFROM ends up above ITO after clipping,
    // the row prints nothing.
    const int from = std::max(row.IFROM, kFirstStation);
    const int to = std::min(row.ITO, kLastStation);
    for (int s = from; s <= to; ++s) {
      // The solved deflection: a row may start at station -1, above the
      // stations whose results are kept.
      const RestraintForce f =
          restraint_force(row.SREST, row.RREST, store.stations.Y[s], r.SLOPE[s]);
      // 2(2X,1P,E15.4) repeats the field for the two values, force then moment.
      rep.print("3X,I5,2X,1P,E12.3,2(2X,1P,E15.4)",
                {s, report_depth(c.IUNIT, s * c.DX), f.force, f.moment});
    }
  }
}

// Tie backs (first = 0) or struts (first = NTIE): forces per station and per support.
void write_support_forces(Store& store, bool struts, int first, int count) {
  const UnitLabels& u = store.control.labels;
  OutFile& rep = store.run.report;
  // The flag changes only the headings and column spacing. The rows come from the same sup table,
  // starting at first.
  if (struts) {
    rep.print("/,/,A", {"     STRUT/RAKER RESULTS"});
    rep.print("A", {"     ------------------"});
    rep.print("");
    rep.print("A",
              {"     N     STA         X        HOR.FORCE/STA.     FORCE/STA.      FORCE/STRUT"});
    rep.print("'                     ',A3,13X,A3,14X,A3,14X,A3",
              {u.UDEP, u.UFOR3, u.UFOR3, u.UFOR3});
  } else {
    rep.print("/,/,A", {"     TIE BACK RESULTS"});
    rep.print("A", {"     ----------------"});
    rep.print("");
    rep.print("A",
              {"     N     STA         X        HOR.FORCE/STA.     FORCE/STA.     FORCE/TIE BACK"});
    rep.print("'                     ',A3,12X,A3,15X,A3,15X,A3",
              {u.UDEP, u.UFOR3, u.UFOR3, u.UFOR3});
  }
  rep.print("A",
            {"   -----  -----    --------     --------------   --------------   --------------"});
  // k+1 numbers the supports from 1 within each kind, whatever their place in sup.
  for (int k = 0; k < count; ++k) {
    const Support& s = store.rows.sup[first + k];
    rep.print("1X,I5,2X,I5,2X,1P,E12.3,3(2X,1P,E15.4)",
              {k + 1, s.STA, s.DEPTH, s.HFORCE, s.FSTA, s.FSUP});
  }
}

// The wales of the tie backs or of the struts.
void write_wales(Store& store, int first, int count) {
  const ControlTables& c = store.control;
  const UnitLabels& u = c.labels;
  OutFile& rep = store.run.report;
  rep.print("/,/,A", {"     WALES RESULTS"});
  rep.print("A", {"     -------------"});
  rep.print("");
  rep.print(
      "A", {"     N       TYPE               X           ANCHOR SPA.     HORIZ. REACT.       EQ. DL"
            "         MAX. MOMENT"});
  rep.print("'               ',15X,A3,14X,A3,15X,A3,12X,A3,'/',A3,10X,A3,'-',A3",
            {u.UDEP, u.UDEP, u.UFOR3, u.UFOR3, u.UDEP, u.UFOR3, u.UDEP});
  rep.print("A", {"   -----  -----------    --------------   --------------   --------------   "
                  "--------------   --------------"});
  // KWALE 1 selects the simply supported label, and any other value the continuous one. The type
  // is literal text of the layout, not a value.
  const char* layout = c.KWALE == 1 ? "1X,I5,4X,'SIMPLY SUP.',4X,1P,E12.3,4(2X,1P,E15.4)"
                                    : "1X,I5,4X,'CONTINUOUS ',4X,1P,E12.3,4(2X,1P,E15.4)";
  for (int k = 0; k < count; ++k) {
    const Support& s = store.rows.sup[first + k];
    rep.print(layout, {k + 1, s.DEPTH, s.SPACING, s.WREACT, s.WEQDL, s.WMOM});
  }
}

// Counts of tie backs and struts that the support table holds.
int tie_count(const Store& store) { return std::clamp(store.control.NTIE, 0, kMaxSupports); }
// Struts get only the room left after the tie backs: sup[0..ntie) holds tie backs and
// sup[ntie..ntie+nstrut) holds struts. If NTIE fills the table, the strut count is 0 whatever
// NSTRUT says. Negative counts become 0.
int strut_count(const Store& store) {
  return std::clamp(store.control.NSTRUT, 0, kMaxSupports - tie_count(store));
}

// The tables written after the completion message.
void write_tables(Store& store) {
  const ControlTables& c = store.control;
  const int ntie = tie_count(store);
  const int nstrut = strut_count(store);
  write_station_table(store);
  if (store.rows.NREST > 0) write_restraints(store);
  // Wales print after the forces of their own kind, and only when NWALE > 0.
  if (ntie > 0) {
    write_support_forces(store, false, 0, ntie);
    if (c.NWALE > 0) write_wales(store, 0, ntie);
  }
  if (nstrut > 0) {
    write_support_forces(store, true, ntie, nstrut);
    if (c.NWALE > 0) write_wales(store, ntie, nstrut);
  }
  if (c.NSPEC > 0) write_node_reactions(store);
}

// Tie backs or struts of the plot-data results block, with their wales. A
// strut carries no prestress.
void write_plot_supports(Store& store, bool struts, int first, int count) {
  const ControlTables& c = store.control;
  OutFile& plot = store.run.plot;
  // The count is written even when it is zero, so a reader of the plot data knows how many rows
  // follow. The same holds for NWALE below.
  plot.print_free({count});
  if (count <= 0) return;
  for (int k = 0; k < count; ++k) {
    const Support& s = store.rows.sup[first + k];
    plot.print("1X,I5,2X,I5,2X,1P,E12.3,7(2X,1P,E15.4)",
               {k + 1, s.STA, s.DEPTH, s.SPACING, s.AREA, s.ANGLE, s.HFORCE, s.FSTA, s.FSUP,
                struts ? 0.0 : s.PRESTRESS});
  }
  plot.print_free({c.NWALE});
  if (c.NWALE <= 0) return;
  for (int k = 0; k < count; ++k) {
    const Support& s = store.rows.sup[first + k];
    // KWALE fills the station column of each wale row.
    plot.print("1X,I5,2X,I5,2X,1P,E12.3,2(2X,1P,E15.4)",
               {k + 1, c.KWALE, s.WREACT, s.WEQDL, s.WMOM});
  }
}

// The results block of the plot-data file, as stored at this moment.
void write_plot_block(Store& store, int stage_code) {
  ResultTables& r = store.results;
  OutFile& plot = store.run.plot;
  const int iunit = store.control.IUNIT;
  // KEXCEED 1 means results were withheld after a failure message. PLOTTED means this block was
  // already written, or no results exist. Either way only the header goes out, still carrying
  // NLINES and IUNIT.
  if (r.KEXCEED == 1 || r.PLOTTED) {
    // No printed results of this problem: only the header, with stage code 0.
    plot.print_free({0, r.NLINES, iunit});
    r.PLOTTED = true;
    return;
  }
  plot.print_free({stage_code, r.NLINES, iunit});
  for (int j = 0; j < r.NLINES; ++j) {
    // DEPTH is written as stored, without the feet conversion of the report, and SLOPE is left
    // out.
    plot.print("7(1X,1P,E13.4)",
               {r.DEPTH[j], r.DEFL[j], r.XMOM[j], r.SHEAR[j], r.NETF[j], r.EIR[j], r.SOILR[j]});
  }
  const int ntie = tie_count(store);
  write_plot_supports(store, false, 0, ntie);
  write_plot_supports(store, true, ntie, strut_count(store));
  r.PLOTTED = true;
}

}  // namespace

void write_results(Store& store) {
  const ControlTables& c = store.control;
  ResultTables& r = store.results;
  OutFile& rep = store.run.report;
  // SUPRES is called before any line is printed and before the early returns, so it runs for every
  // problem, whether or not tables follow.
  SUPRES(store);
  r.NLINES = c.NINC + 1;
  // Until KEXCEED is set below, the next plot block writes these results in full.
  r.PLOTTED = false;

  // This free-format note appears only when the iteration stopped at its limit.
  if (r.END_STATE == IterationEnd::Limit) rep.print_free({"after 7100", c.KIT});
  rep.print("/,/,A", {"     RESULTS"});
  rep.print("A", {"     -------"});
  rep.print("'     NUMBER OF ITERATIONS : ',I3", {c.KIT == 0 ? 0 : r.NITER});

  // With KIT 0 neither check applies, and the tables always print. NEXCEEDED comes first: when
  // both counts are nonzero, only the deflection message appears. Either message sets KEXCEED to 1
  // and skips the tables, so the plot block then writes only its header.
  if (c.KIT != 0) {
    if (r.NEXCEEDED > 0) {
      to_both(store, "");
      to_both(store,
              "'     ***** MAX ALLOWABLE DEFLECTION EXCEEDED AT ***',I4,'  *** STATIONS *****'",
              {r.NEXCEEDED});
      r.KEXCEED = 1;
      return;
    }
    if (r.NOTCLOSED > 0) {
      to_both(store, "");
      to_both(store, "A", {"     ***** MAXIMUM NUMBER OF ITERATIONS  REACHED *****"});
      to_both(store, "A", {"     ***** SOLUTION NOT CLOSED WITHIN SPECIFIED TOLERANCE *****"});
      r.KEXCEED = 1;
      return;
    }
  }
  write_completed(store);
  write_tables(store);
  // Clearing KEXCEED after the tables lets write_plot_block write the full block.
  r.KEXCEED = 0;
}

void write_plot_summary(Store& store) {
  // KCONT 9 forces stage code 2; any other value uses NSTAGE.
  const int stage = store.run.KCONT == 9 ? 2 : store.control.NSTAGE;
  write_plot_block(store, stage);
}

// Writes through the same PLOTTED check, so results already written are not written again.
void write_plot_closing(Store& store) { write_plot_block(store, store.control.NSTAGE); }

}  // namespace korven
