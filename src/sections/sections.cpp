// Step 7 of a problem: the cross sections, their echo and properties, and
// the moment-curvature tables.
#include "sections/sections.h"

#include <algorithm>
#include <string>

#include "engine/run_end.h"
#include "engine/store.h"
#include "sections/sections_internal.h"

namespace korven {
namespace {

// The reals and the bar, strand and list values of a nonlinear section.
// Its integer codes and its steel name are not cleared: a code left out of
// a record keeps its older value, as every omitted input value does.
void clear_nonlinear_reals(NonlinearSection& s) {
  s.PROPS = {};
  s.NBEXT = s.NHEXT = s.NDEXT = s.NDVOID = s.NCHAMF = 0.0;
  s.NTWEB = s.NTFL = s.NDCAS = s.NTCAS = s.NDSTL = 0.0;
  s.NTSTL = s.FC = s.ESCAS = s.FYCAS = s.ESSTL = s.FYSTL = 0.0;
  s.AREB = s.DREB = s.COVER = s.ESREB = s.FYREB = 0.0;
  s.ATR = s.DTR = s.STR = s.FYTR = 0.0;
  s.REBARPT = {};
  s.DSTR = s.ASTR = s.COVERS = s.FUSTR = s.PSTR = 0.0;
  s.STRANDX = {};
  s.STRANDPT = {};
  s.AUXAR = {};
  s.AUXAVAL = {};
  s.OPT1 = s.ESH = s.ESU = s.FUFY = 0.0;
  s.HARDR = {};
  s.AUXBVAL = {};
}

// Clears the reals a section's records may leave unset before they are read.
void clear_section(SectionTables& xs, int i) {
  xs.TOP[i - 1] = {};
  xs.BOT[i - 1] = {};
  xs.DSEC[i - 1] = 0.0;
  clear_nonlinear_reals(xs.NL[i - 1]);
}

void read_section(Store& store, int i) {
  InputFile& in = store.run.input;
  SectionTables& xs = store.sections;
  int& knonl = xs.KNONL[i - 1];
  in.read("XSHEAD", {xs.XSHEADI[i - 1][0], xs.XSHEADI[i - 1][1], xs.KSHAPE[i - 1], knonl});
  xs.XSNAME[i - 1] = in.read_text("XSNAME", 80);
  // Any code other than 0 is a nonlinear section, and is kept as 1 so that
  // every later test of the code agrees.
  if (knonl != 0) {
    knonl = 1;
    xs.KTAPER[i - 1] = 0;
    read_nonlinear_section(store, i);
  } else {
    read_elastic_section(store, i);
  }
}

void echo_sections(Store& store) {
  SectionTables& xs = store.sections;
  OutFile& report = store.run.report;
  report.print("/,'     * CROSS SECTIONS *'");
  for (int i = 1; i <= store.control.NXSEC; ++i) {
    report.print("/,5X,' CROSS SECTION       : ',I5", {i});
    report.print("5X,' SECTION NAME        : ',A32", {xs.XSNAME[i - 1]});
    if (xs.KNONL[i - 1] == 0) {
      echo_elastic_section(store, i);
    } else {
      echo_nonlinear_section(store, i);
    }
  }
}

// Every wall section must name a cross section of this problem.
void check_wall_sections(const Store& store) {
  const ControlTables& c = store.control;
  const int n = std::min(c.NWSEC, kMaxWallSections);
  for (int w = 0; w < n; ++w) {
    const int isect = c.ISECT[w];
    if (isect < 1 || isect > c.NXSEC) {
      input_error("wall section " + std::to_string(w + 1) + " uses cross section " +
                  std::to_string(isect) + ", but the problem has " +
                  std::to_string(std::max(c.NXSEC, 0)) + " cross sections");
    }
  }
}

}  // namespace

void read_sections(Store& store) {
  const int nxsec = store.control.NXSEC;
  if (nxsec > kMaxSections) error_stop(kTooMuchData);
  for (int i = 1; i <= nxsec; ++i) clear_section(store.sections, i);
  for (int i = 1; i <= nxsec; ++i) read_section(store, i);
  echo_sections(store);
  write_properties(store);
  read_ei_tables(store);
  if (store.control.NWSEC > 0) check_wall_sections(store);
}

}  // namespace korven
