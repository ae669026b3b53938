// Moment-curvature tables: the user-defined EI sets, the generated table of
// every cross section (level 1 of which the solver uses), their report
// blocks, and the replacement of a user-defined section's table by its set.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/run_end.h"
#include "engine/store.h"
#include "input/fields.h"
#include "sections/sections_internal.h"

namespace korven {
namespace {

// One EI table of the report: its number, its thrust and its points.
void write_set_block(Store& store, const char* record, int number, double thrust, int n,
                     const double* mom, const double* phi) {
  OutFile& report = store.run.report;
  const UnitLabels& u = store.control.labels;
  report.print("/,5X,'   SET          =  ',I5", {number});
  report.print("/,5X,'   AXIAL THRUST =  ',F10.4,2X,A4", {thrust, u.UFOR4});
  report.print("/,5X,'   N  ',9X,' CURVATURE ',7X,' MOMENT ',7X,'   EI   '");
  report.print("5X,8X,9X,'RAD/',A2,9X,A4,'-',A2,9X,A4,'-',A2,'**2'",
               {u.ULEN2, u.UFOR4, u.ULEN2, u.UFOR4, u.ULEN2});
  // One row per point: index, curvature, moment and EI = moment / curvature. EI is printed only
  // for a positive curvature; a zero or negative curvature leaves the EI column blank.
  for (int p = 0; p < n; ++p) {
    report.write_blanks(5);
    report.write_int(5, p + 1);
    report.write_blanks(4);
    report.write_real(14, 5, phi[p]);
    report.write_blanks(4);
    report.write_real(14, 5, mom[p]);
    report.write_blanks(4);
    if (phi[p] > 0.0) {
      // A curvature too small for its moment gives no rigidity to print.
      const double ei = mom[p] / phi[p];
      // A curvature so small that the quotient overflows gives infinity. The error then names the
      // record, the set or section number and the 1-based point.
      if (!std::isfinite(ei)) {
        char values[96];
        std::snprintf(values, sizeof values, "%g over a curvature of %g", mom[p], phi[p]);
        input_error(std::string("record ") + record + " " + std::to_string(number) + ", point " +
                    std::to_string(p + 1) + ", " + describe_field(record, 1) +
                    ": the rigidity of a moment of " + values +
                    " is not a finite number; curvatures increase from 0");
      }
      report.write_real(14, 5, ei);
    }
    report.end_line();
  }
}

// KNONL 1 marks a nonlinear section. KNLT 10 makes it user-defined, and any other type makes it
// generated. The two tests exclude each other, and an elastic section passes neither.
bool is_user_defined(const SectionTables& xs, int k) {
  return xs.KNONL[k - 1] == 1 && xs.NL[k - 1].KNLT == 10;
}

bool is_generated(const SectionTables& xs, int k) {
  return xs.KNONL[k - 1] == 1 && xs.NL[k - 1].KNLT != 10;
}

void read_user_sets(Store& store) {
  InputFile& in = store.run.input;
  SectionTables& xs = store.sections;
  const int nset = store.control.NEISET;
  // Counts are checked against the table sizes before any point is read into the tables.
  if (nset > kMaxEiSets) error_stop(kTooMuchData);
  in.read("UEIHEAD", {xs.UEIHEAD});
  for (int s = 0; s < nset; ++s) {
    in.read("UEITHRUST", {xs.UTHRUST[s]});
    in.read("UEICOUNT", {xs.UEICNT1[s], xs.UNEIPT[s]});
    if (xs.UNEIPT[s] > kMaxSetPoints) error_stop(kTooMuchData);
    for (int p = 0; p < xs.UNEIPT[s]; ++p) in.read("UEIPOINT", {xs.UMOM[s][p], xs.UPHI[s][p]});
  }
}

void read_generated(Store& store, int k) {
  InputFile& in = store.run.input;
  SectionTables& xs = store.sections;
  const int i = k - 1;
  in.read("GEIHEAD", {xs.GEIHEAD1[i], xs.NLEV[i]});
  if (xs.NLEV[i] > kMaxLevels) error_stop(kTooMuchData);
  // A section without levels has no table; an older one must not show through.
  if (xs.NLEV[i] <= 0) xs.MCPTS[i] = 0;
  for (int level = 0; level < xs.NLEV[i]; ++level) {
    in.read("GEITHRUST", {xs.THRUST1[i][level], xs.THRUST2[i][level]});
    int& n = xs.NEIPT[i][level];
    in.read("GEICOUNT", {xs.GEICNT1[i][level], n});
    if (n > kMaxCurvePoints) error_stop(kTooMuchData);
    // Level 0 is the table the solver uses. Its points go in MCMOM and MCPHI, and its count in
    // MCPTS.
    if (level == 0) {
      xs.MCPTS[i] = n;
      for (int p = 0; p < n; ++p) in.read("GEIPOINT", {xs.MCMOM[i][p], xs.MCPHI[i][p]});
      continue;
    }
    // Higher levels go in one flat vector per section, with a block of kMaxCurvePoints per level:
    // level 2 starts at kMaxCurvePoints, level 3 at twice that. The vectors only grow. Only
    // UPPERMOM's size is tested, so UPPERPHI is resized together with it.
    const size_t base = static_cast<size_t>(level - 1) * kMaxCurvePoints;
    if (xs.UPPERMOM[i].size() < base + kMaxCurvePoints) {
      xs.UPPERMOM[i].resize(base + kMaxCurvePoints);
      xs.UPPERPHI[i].resize(base + kMaxCurvePoints);
    }
    for (int p = 0; p < n; ++p)
      in.read("GEIPOINT", {xs.UPPERMOM[i][base + p], xs.UPPERPHI[i][base + p]});
  }
}

// A user-defined section takes its table from the user set it names.
void replace_by_user_set(Store& store, int k) {
  SectionTables& xs = store.sections;
  const int i = k - 1;
  // KEISET is a 1-based set number. A number outside 1..NEISET is an input error, and a negative
  // set count is reported as 0.
  const int set = xs.NL[i].KEISET();
  if (set < 1 || set > store.control.NEISET) {
    input_error("cross section " + std::to_string(k) + " uses user EI set " + std::to_string(set) +
                ", but the problem has " + std::to_string(std::max(store.control.NEISET, 0)) +
                " user EI sets");
  }
  const int s = set - 1;
  // The section is left with exactly one level: the set's thrust, a second thrust of zero and the
  // set's points. A negative point count is taken as 0.
  xs.NLEV[i] = 1;
  xs.THRUST1[i][0] = xs.UTHRUST[s];
  xs.THRUST2[i][0] = 0.0;
  const int n = std::max(xs.UNEIPT[s], 0);
  xs.NEIPT[i][0] = xs.MCPTS[i] = n;
  for (int p = 0; p < n; ++p) {
    xs.MCMOM[i][p] = xs.UMOM[s][p];
    xs.MCPHI[i][p] = xs.UPHI[s][p];
  }
}

}  // namespace

// Reads and reports all EI tables in input order. The user sets come first, then a generated
// record group for every section, elastic and user-defined ones included. Last, each user set is
// copied into the sections that name it.
void read_ei_tables(Store& store) {
  SectionTables& xs = store.sections;
  OutFile& report = store.run.report;
  const int nxsec = store.control.NXSEC;
  const int nset = store.control.NEISET;
  bool any_user = false;
  bool any_generated = false;
  for (int k = 1; k <= nxsec; ++k) {
    any_user = any_user || is_user_defined(xs, k);
    any_generated = any_generated || is_generated(xs, k);
  }

  if (nset > 0) {
    read_user_sets(store);
    // Sets are read whenever NEISET is positive, but printed only when some section uses one.
    if (any_user) {
      report.print("/,'     * USER DEFINED NONLINEAR EI *'");
      for (int s = 0; s < nset; ++s) {
        write_set_block(store, "UEIPOINT", s + 1, xs.UTHRUST[s], xs.UNEIPT[s], xs.UMOM[s].data(),
                        xs.UPHI[s].data());
      }
    }
    report.end_line();
  }

  if (nxsec <= 0) return;
  for (int k = 1; k <= nxsec; ++k) read_generated(store, k);
  if (any_generated) {
    report.print("/,'     * INTERNALLY GENERATED NONLINEAR EI *'");
    for (int k = 1; k <= nxsec; ++k) {
      if (!is_generated(xs, k)) continue;
      write_set_block(store, "GEIPOINT", k, xs.THRUST1[k - 1][0], xs.MCPTS[k - 1],
                      xs.MCMOM[k - 1].data(), xs.MCPHI[k - 1].data());
    }
    report.end_line();
  }
  // The copy must come after read_generated, which would otherwise overwrite the table and point
  // count of a user-defined section.
  for (int k = 1; k <= nxsec; ++k) {
    if (is_user_defined(xs, k)) replace_by_user_set(store, k);
  }
}

}  // namespace korven
