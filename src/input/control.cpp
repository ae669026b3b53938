#include "input/control.h"

#include <string>

#include "engine/run_end.h"
#include "engine/store.h"
#include "solver/bcsolve.h"
#include "solver/stations.h"

namespace korven {
namespace {

constexpr int kTitleWidth = 70;
constexpr int kLabelWidth = 51;  // echo labels are padded to this width before "= "

// Positions of the fields that the checks below name in their messages.
constexpr size_t kIUNIT = 0;   // of CONTROL
constexpr size_t kNINC = 0;    // of WALL
constexpr size_t kDX = 1;      // of WALL
constexpr size_t kTOLDEF = 3;  // of WALL
constexpr size_t kKIT = 7;     // of WALL

std::string label(const char* text) {
  std::string s(text);
  s.resize(kLabelWidth, ' ');
  return s + "= ";
}

// One "label = value" line of the control and wall echoes.
void echo_count(OutFile& report, const char* text, int value) {
  report.print("6X,A,I2", {label(text), value});
}

}  // namespace

void read_title_control(Store& store) {
  RunState& run = store.run;
  ControlTables& c = store.control;
  c.TITLE = run.input.read_text("TITLE", kTitleWidth);
  ++run.nprob;
  if (run.nprob == 1) run.first_title = c.TITLE;
  run.input.read("CONTROL", {c.IUNIT, c.NSPEC, c.NWSEC, c.NXSEC, c.NPYMF, c.KEP, c.KPYGEN, c.NUPY,
                             c.NSTAGE, c.NEISET, c.NTIE, c.KHINGE, c.NWALE, c.KWALE, c.NSTRUT});
  run.KEPFLAG = c.KEP >= 2 ? 1 : 0;
  run.KPYFLAG = c.KPYGEN == 2 ? 1 : 0;
}

void write_control_echo_and_wall(Store& store) {
  RunState& run = store.run;
  ControlTables& c = store.control;
  OutFile& report = run.report;
  if (c.IUNIT != 1 && c.IUNIT != 2) {
    input_error(run.input.where("CONTROL", kIUNIT) + ": must be 1 (English) or 2 (SI), not " +
                std::to_string(c.IUNIT));
  }
  // The soil springs of KEP 4 reach the solver only through the generator's
  // p-y curve file; any other p-y option would read them from the input.
  if (c.KEP == 4 && c.KPYGEN != 2) {
    input_error(run.input.where("CONTROL") +
                ": earth pressure based on soil movement (KEP = 4) needs generated p-y curves "
                "(KPYGEN = 2), not KPYGEN = " +
                std::to_string(c.KPYGEN));
  }

  report.print("/,/,6X,A", {std::string(50, '*')});
  report.print("A", {"      *        PROGRAM CONTROL PARAMETERS              *"});
  report.print("6X,A,/", {std::string(50, '*')});
  echo_count(report, "NO OF POINTS FOR SPECIFIED DEFLECTIONS AND SLOPES", c.NSPEC);
  echo_count(report, "NO OF WALL SECTIONS", c.NWSEC);
  echo_count(report, "NO OF CROSS SECTIONS", c.NXSEC);
  echo_count(report, "GENERATE EARTH PRESSURE INTERNALLY", run.KEPFLAG);
  echo_count(report, "GENERATE SOIL RESISTANCE (P-Y) CURVES INTERNALLY", run.KPYFLAG);
  echo_count(report, "NO OF P-Y MODIFICATION FACTORS FOR GEN. P-Y CURVES", c.NPYMF);
  echo_count(report, "NO OF USER-SPECIFIED SOIL RESISTANCE (P-Y) CURVES", c.NUPY);
  echo_count(report, "NO OF TIE BACKS", c.NTIE);
  echo_count(report, "NO OF STRUTS/RAKERS", c.NSTRUT);
  if ((c.NTIE > 0 || c.NSTRUT > 0) && c.KHINGE == 1) {
    report.print("A", {"      CONSIDER ZERO MOMENT (AASHTO HINGE MODEL) IN WALL"});
    report.print("A,/", {"      AT TIE BACK LOCATIONS EXCEPT TOP ONE"});
  } else if (c.NTIE <= 0 && c.NSTRUT <= 0) {
    report.print("");
  }

  run.input.read("WALL", {c.NINC, c.DX, c.DEFMAX, c.TOLDEF, c.ZWIDTH, c.WREF, c.HWALL, c.KIT,
                          c.KWALL9, c.KWALL10, c.KADJ});
  const UnitLabels& u = c.labels;
  report.print("");
  if (c.IUNIT == 1) {
    report.print("6X,A,F10.3,A3", {label("HEIGHT OF WALL"), c.HWALL / 12.0, u.UDEP});
  } else {
    report.print("6X,A,F10.3,A3", {label("HEIGHT OF WALL"), c.HWALL, u.ULEN3});
  }
  report.print("6X,A,I10", {label("NUMBER OF INCREMENTS"), c.NINC});
  report.print("6X,A,F10.3,A3", {label("INCREMENT LENGTH"), c.DX, u.ULEN3});

  // Every station table holds NINC + 3 stations and the fictitious ones;
  // a wall also needs at least one increment of positive length.
  const InputFile& in = run.input;
  if (c.NINC > kMaxIncrements) error_stop(kTooMuchData);
  if (c.NINC < 1) {
    input_error(in.where("WALL", kNINC) + ": must be at least 1, not " + std::to_string(c.NINC));
  }
  if (!(c.DX > 0.0)) input_error(in.where("WALL", kDX) + ": must be positive");

  if (c.KIT < 0) quiet_end();
  // Each iteration writes a monitoring line whose iteration column holds
  // four digits; that also bounds the work and the file one problem can ask for.
  if (c.KIT > kMaxIterations) {
    input_error(in.where("WALL", kKIT) + ": " + std::to_string(c.KIT) + " iterations; at most " +
                std::to_string(kMaxIterations) + " can be numbered in the monitoring file");
  }
  // A tolerance that is not positive can never be met: the iteration would
  // run to KIT without closing.
  if (c.KIT > 0 && !(c.TOLDEF > 0.0)) {
    input_error(in.where("WALL", kTOLDEF) + ": must be positive when the wall is iterated");
  }
  if (c.KIT > 0) {
    report.print("6X,A,F10.3,A3", {label("MAXIMUM ALLOWABLE DEFLECTION"), c.DEFMAX, u.ULEN3});
    report.print("6X,A,1P,E10.3,A3", {label("DEFLECTION CLOSURE TOLERANCE"), c.TOLDEF, u.ULEN3});
    report.print("6X,A,I10", {label("MAXIMUM NUMBER OF ITERATIONS"), c.KIT});
  }

  c.NSTA4 = c.NINC + 4;
  c.NSTA5 = c.NINC + 5;
  c.NSTA7 = c.NINC + 7;
  c.DX2 = 2.0 * c.DX;
  c.DXSQ = c.DX * c.DX;
  c.DXCUBE = c.DXSQ * c.DX;
  for (int j = kFirstStation; j <= c.NINC + 3; ++j) store.stations.ETYPE[j] = 1;
}

void read_specdef_wallsec(Store& store) {
  RunState& run = store.run;
  ControlTables& c = store.control;
  OutFile& report = run.report;
  StationArray<int>& etype = store.stations.ETYPE;

  if (c.NSPEC > 0) {
    report.print("/,/,6X,A", {std::string(50, '*')});
    report.print("A", {"      *        SPECIFIED DEFLECTIONS AND SLOPES        *"});
    report.print("6X,A,/", {std::string(50, '*')});
    report.print("A", {"          STA      CASE       DEFLECTION        SLOPE"});
    report.print("5X,28X,A2,A", {c.labels.UDEPL, "              RAD"});
  }
  if (c.NSPEC < 0) quiet_end();
  if (c.NSPEC > kMaxSpecPoints) error_stop(kTooMuchData);
  for (int i = 0; i < c.NSPEC; ++i) {
    int kase = c.SPCASE[i], sta = c.STA[i];
    double y = c.YSPEC[i], s = c.SSPEC[i];
    run.input.read("SPECDEF", {kase, sta, y, s});
    if (sta < -1 || (i > 0 && sta < c.STA[i - 1])) error_stop(kStationsNotInOrder);
    c.SPCASE[i] = kase;
    c.STA[i] = sta;
    c.YSPEC[i] = y;
    c.SSPEC[i] = s;
    if (kase == 2) {
      report.print("10X,I3,7X,I2,11X,'NONE',8X,E10.3", {sta, kase, s});
    } else if (kase >= 3) {
      report.print("10X,I3,7X,I2,3X,2(5X,E10.3)", {sta, kase, y, s});
    } else {
      report.print("10X,I3,7X,I2,8X,E10.3,9X,'NONE'", {sta, kase, y});
    }
  }
  // Points the recursion cannot honour end the run before their codes are set.
  check_specified_points(store);
  for (int i = 0; i < c.NSPEC; ++i) {
    const int sta = c.STA[i];
    if (c.SPCASE[i] == 2) {
      etype[sta - 1] = 3;
      etype[sta + 1] = 5;
    } else if (c.SPCASE[i] >= 3) {
      etype[sta - 1] = 3;
      etype[sta] = 4;
      etype[sta + 1] = 5;
    } else {
      etype[sta] = 2;
    }
  }
  if (c.NSPEC == 0) report.print("/,20X");
  clear_stations(store);

  if (c.NWSEC <= 0) return;
  if (c.NWSEC > kMaxWallSections) error_stop(kTooMuchData);
  for (int i = 0; i < c.NWSEC; ++i) {
    run.input.read("WALLSEC", {c.XTOP[i], c.XBOT[i], c.ISECT[i]});
  }
  report.print("/,A", {"     * WALL SECTIONS *"});
  report.print("/,5X,'  SECT',9X,' TOP ',7X,'BOTTOM',5X,'SECTION'");
  report.print("5X,'      ',9X,1X,A2,12X,A2", {c.labels.UDEPL, c.labels.UDEPL});
  for (int i = 0; i < c.NWSEC; ++i) {
    report.write_blanks(5);
    report.write_int(5, i + 1);
    report.write_blanks(1);
    report.write_real(14, 5, c.XTOP[i]);
    report.write_real(14, 5, c.XBOT[i]);
    report.write_blanks(3);
    report.write_int(5, c.ISECT[i]);
    report.end_line();
  }
  report.end_line();
}

void read_continue(Store& store) { store.run.input.read("CONTINUE", {store.run.KCONT}); }

}  // namespace korven
