#include "input/loads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/run_end.h"
#include "engine/store.h"
#include "input/fields.h"
#include "input/not_finite.h"
#include "solver/stations.h"
#include "solver/supports.h"

namespace korven {
namespace {

const std::string kStars = "      " + std::string(50, '*');

// The three line forms of a STIFFNESS AND LOAD DATA row.
constexpr const char* kRowFrom = "5X,I4,4X,I3,1X,1P,6E10.3";  // opens a continued pair
constexpr const char* kRowTo = "9X,I4,I3,1X,1P,6E10.3";       // ends a continued pair
constexpr const char* kRowBoth = "5X,2I4,I3,1X,1P,6E10.3";    // stands alone

void text(OutFile& f, const std::string& s) { f.print("A", {s}); }

void banner(OutFile& f, const char* empties, const std::string& title) {
  f.print(std::string(empties) + "A", {kStars});
  text(f, title);
  text(f, kStars);
  f.print("");
}

std::string named(const char* record, int k) {
  return "record " + std::string(record) + " " + std::to_string(k);
}

// Station of a depth of the wall-section and support records (feet in the
// English system), rounded half away from zero.
int depth_station(const Store& store, double depth, const std::string& record) {
  const ControlTables& c = store.control;
  const double x = c.IUNIT == 1 ? depth * 12.0 / c.DX : depth / c.DX;
  const double r = std::round(x);
  if (!(std::fabs(r) <= 1.0e6)) input_error(record + ": the depth gives no station of the wall");
  return static_cast<int>(r);
}

// EI already placed at a station, for the echo; 0 off the wall's stations.
double ei_at(const Store& store, int sta) {
  const int last = std::min(store.control.NINC + 3, kLastStation);
  return sta >= kFirstStation && sta <= last ? store.stations.EI[sta] : 0.0;
}

// Echo of a load or restraint row: the form follows KROW and the previous
// row's CONTD. The flag arithmetic is done in 64 bits: KROW is any integer
// of the input, INT_MIN included.
void echo_row(OutFile& f, int krow, long long prev_contd, int ifrom, int ito,
              const std::array<double, 6>& v) {
  const long long contd = static_cast<long long>(krow) - 1;
  const long long c = krow + 2 * prev_contd;
  std::vector<Value> vals;
  if (c == 2) {
    vals = {ifrom, contd};
  } else if (c == 3 || c == 4) {
    vals = {ito, contd};
  } else {
    vals = {ifrom, ito, contd};
  }
  for (double x : v) vals.emplace_back(x);
  f.print(c == 2 ? kRowFrom : (c == 3 || c == 4) ? kRowTo : kRowBoth, vals);
}

// Support geometry of the apparent-pressure diagrams: the number of tie-back
// and strut levels and the depths of the uppermost and the lowest of them
// (station depths, STA*h). Restraint and load rows are not supports of the
// excavation and take no part.
void note_support_geometry(Store& store) {
  RowTables& rows = store.rows;
  rows.NSUPROW = rows.NSUP;
  rows.DSUP1 = 0.0;
  rows.DSUPN = 0.0;
  for (int k = 0; k < rows.NSUP; ++k) {
    const double d = rows.sup[k].STA * store.control.DX;
    if (k == 0 || d < rows.DSUP1) rows.DSUP1 = d;
    if (k == 0 || d > rows.DSUPN) rows.DSUPN = d;
  }
}

void write_stiffness_header(Store& store) {
  OutFile& f = store.run.report;
  const UnitLabels& u = store.control.labels;
  banner(f, "/,/,/,", "      *        STIFFNESS AND LOAD DATA                 *");
  text(f, "      EI - FLEXURAL RIGIDITY,  Q - TRANSVERSE LOAD,");
  text(f, "      S - STIFFNESS OF TRANSVERSE RESISTANCE,");
  text(f, "      T - TORQUE,              P - AXIAL LOAD,");
  text(f, "      R - STIFFNESS OF TORSIONAL RESISTANCE.");
  f.print("/,/,A", {std::string("     FROM TO CONTD     EI         Q        S") +
                    "        T         R         P"});
  f.print("18X,A4,A1,A2,A2,A1,4X,A4,4X,A4,A1,A2,3X,A3,A1,A3,2X,A3,A1,A3,4X,A4",
          {u.UFOR4, u.UDASH, u.ULEN2, u.UPOW, u.UTWO, u.UFOR4, u.UFOR4, u.USLASH, u.ULEN2, u.ULEN3,
           u.UDASH, u.UFOR3, u.ULEN3, u.UDASH, u.UFOR3, u.UFOR4});
}

// The EI rows of the wall sections: a continued pair from the top station to
// the bottom station of each wall section.
void ei_rows(Store& store) {
  const ControlTables& c = store.control;
  OutFile& f = store.run.report;
  Distributor dist;
  const int nw = std::min(c.NWSEC, kMaxWallSections);
  for (int i = 1; i <= nw; ++i) {
    const std::string rec = named("WALLSEC", i);
    const int isect = wall_cross_section(store, i);
    if (c.KADJ == 1 && !(store.sections.DSEC[isect - 1] > 0.0)) {
      input_error(rec +
                  ": width adjustment (KADJ = 1) needs a positive analysis diameter; cross "
                  "section " +
                  std::to_string(isect) + " has none");
    }
    const int top = depth_station(store, c.XTOP[i - 1], rec);
    const int bot = depth_station(store, c.XBOT[i - 1], rec);
    const double ei = section_ei_top(store, isect);
    // The echo below prints EI as it stands: a product beyond a double ends
    // the run first, naming the section's field behind it.
    if (!std::isfinite(ei)) {
      const ElasticFields& t = store.sections.TOP[isect - 1];
      not_finite_end({{"XSTOP2", isect, 3, t[kXINER]}, {"XSTOP2", isect, 8, t[kYMOD]}},
                     "the flexural rigidity E I of cross section " + std::to_string(isect) +
                         " (wall section " + std::to_string(i) + ") is not a finite number");
    }
    f.print(kRowFrom, {top, 1, ei, 0.0, 0.0, 0.0, 0.0, 0.0});
    f.print(kRowTo, {bot, 0, ei, 0.0, 0.0, 0.0, 0.0, 0.0});
    dist.add(store, TableRow{top, top, 1, {ei, 0, 0, 0, 0, 0}, rec});
    dist.add(store, TableRow{bot, bot, 0, {ei, 0, 0, 0, 0, 0}, rec});
  }
}

void load_rows(Store& store) {
  ControlTables& c = store.control;
  RowTables& rows = store.rows;
  InputFile& in = store.run.input;
  int nrow = 0;
  in.read("LOADCOUNT", {nrow});
  if (nrow > kMaxLoadRows) error_stop(kTooMuchData);
  rows.NROW = std::max(nrow, 0);
  Distributor dist;
  long long prev_contd = 0;
  for (int k = 0; k < rows.NROW; ++k) {
    LoadRow& r = rows.load[k];
    in.read("LOADROW", {r.KROW, r.IFROM, r.ITO, r.QLOAD, r.TLOAD, r.PLOAD});
    // A row without a moment holds the never-written entry, so that no
    // moment of an earlier problem reaches this one.
    rows.MSTA[k] = r.TLOAD != 0.0 ? r.IFROM : 0;
    rows.MVAL[k] = r.TLOAD != 0.0 ? r.TLOAD / (2.0 * c.DX) : 0.0;
    echo_row(store.run.report, r.KROW, prev_contd, r.IFROM, r.ITO,
             {ei_at(store, r.IFROM), r.QLOAD, 0.0, r.TLOAD, 0.0, r.PLOAD});
    dist.add(store, TableRow{r.IFROM,
                             r.ITO,
                             r.KROW == 2 ? 1 : 0,
                             {0.0, r.QLOAD, 0.0, r.TLOAD, 0.0, -r.PLOAD},
                             named("LOADROW", k + 1)});
    prev_contd = static_cast<long long>(r.KROW) - 1;
  }
}

void write_support_block(Store& store, bool ties) {
  const ControlTables& c = store.control;
  const RowTables& rows = store.rows;
  const UnitLabels& u = c.labels;
  OutFile& f = store.run.report;
  const int ntie = std::max(c.NTIE, 0);
  if (ties) {
    banner(f, "/,/,/,", "      *                  TIE BACK DATA                 *");
    text(f, std::string(6, ' ') + "   DEPTH      AREA    ELASTIC   UNBONDED   HORIZ.  " +
                "  ANCHOR  PRESTRESS.");
    text(f, std::string(6, ' ') + "                      MODULUS    LENGTH    ANGLE   " +
                " SPACING    FORCE");
    f.print("6X,4X,A2,7X,A2,A2,A1,2X,A4,A1,A2,A2,A1,5X,A2,7X,'DEG',7X,A2,6X,A4",
            {u.UDEPL, u.ULEN2, u.UPOW, u.UTWO, u.UFOR4, u.USLASH, u.ULEN2, u.UPOW, u.UTWO, u.UDEPL,
             u.UDEPL, u.UFOR4});
    for (int k = 0; k < ntie; ++k) {
      const Support& s = rows.sup[k];
      f.print("6X,1P,7E10.3", {s.DEPTH, s.AREA, s.EMOD, s.ULEN, s.ANGLE, s.SPACING, s.PRESTRESS});
    }
  } else {
    banner(f, "/,/,/,", "      *               STRUT/RAKER DATA                 *");
    text(f, std::string(6, ' ') + "   DEPTH      AREA    ELASTIC   UNBONDED   HORIZ.  " +
                "  ANCHOR  ");
    text(f, std::string(6, ' ') + "                      MODULUS    LENGTH    ANGLE   " +
                " SPACING  ");
    f.print("6X,4X,A2,7X,A2,A2,A1,2X,A4,A1,A2,A2,A1,5X,A2,7X,'DEG',7X,A2",
            {u.UDEPL, u.ULEN2, u.UPOW, u.UTWO, u.UFOR4, u.USLASH, u.ULEN2, u.UPOW, u.UTWO, u.UDEPL,
             u.UDEPL});
    for (int k = ntie; k < rows.NSUP; ++k) {
      const Support& s = rows.sup[k];
      f.print("6X,1P,6E10.3", {s.DEPTH, s.AREA, s.EMOD, s.ULEN, s.ANGLE, s.SPACING});
    }
  }
  if (c.NWALE > 0) {
    f.print("");
    text(f, c.KWALE == 1 ? "      * CONSIDER WALES AS SIMPLY SUPPORTED"
                         : "      * CONSIDER WALES AS CONTINUOUS SPAN ");
  }
}

// Reads one tie back or strut (number index among its kind) into support
// entry k and makes its spring and load.
void read_support(Store& store, int k, bool tie, int index, const std::string& rec) {
  Support& s = store.rows.sup[k];
  InputFile& in = store.run.input;
  if (tie) {
    in.read("TIEBACK", {s.DEPTH, s.AREA, s.EMOD, s.ULEN, s.ANGLE, s.SPACING, s.PRESTRESS});
  } else {
    in.read("STRUT", {s.DEPTH, s.AREA, s.EMOD, s.ULEN, s.ANGLE, s.SPACING});
    s.PRESTRESS = 0.0;
  }
  if (!(s.SPACING > 0.0)) input_error(rec + ": the spacing of the supports must be positive");
  // The force of one support is the station's force times its spacing over
  // the reference width: without a width it is no number.
  if (!(store.control.WREF > 0.0)) {
    char value[32];
    std::snprintf(value, sizeof value, "%g", store.control.WREF);
    input_error("record WALL, " + describe_field("WALL", 5) + ": the reference width must be " +
                "positive for the forces of " + rec + " and the other supports, not " + value);
  }
  if (!(s.ULEN > 0.0)) input_error(rec + ": the unbonded length must be positive");
  s.STA = depth_station(store, s.DEPTH, rec);
  const int ninc = store.control.NINC;
  if (s.STA < 0 || s.STA > ninc) {
    input_error(rec + ": station " + std::to_string(s.STA) +
                " lies outside the wall stations 0 to " + std::to_string(ninc));
  }
  support_spring(store, s);
  if (!std::isfinite(s.SSUP + s.QSUP)) {
    const char* name = tie ? "TIEBACK" : "STRUT";
    not_finite_end({{"WALL", 0, 5, store.control.WREF},
                    {name, index, 1, s.AREA},
                    {name, index, 2, s.EMOD},
                    {name, index, 3, s.ULEN},
                    {name, index, 4, s.ANGLE},
                    {name, index, 5, s.SPACING},
                    {name, index, 6, s.PRESTRESS}},
                   "the spring or the load of this support is not a finite number");
  }
}

void support_rows(Store& store) {
  ControlTables& c = store.control;
  RowTables& rows = store.rows;
  InputFile& in = store.run.input;
  OutFile& f = store.run.report;
  int nrest = 0;
  in.read("RESTCOUNT", {nrest});
  const int ntie = std::max(c.NTIE, 0);
  const int nstrut = std::max(c.NSTRUT, 0);
  // Each count is checked before the two are added, so that the sum of two
  // huge counts cannot wrap round and pass.
  if (nrest > kMaxRestraintRows || ntie > kMaxSupports || nstrut > kMaxSupports - ntie) {
    error_stop(kTooMuchData);
  }
  rows.NREST = std::max(nrest, 0);
  rows.NSUP = ntie + nstrut;
  rows.NHINGE = 0;
  Distributor dist;
  long long prev_contd = 0;
  for (int k = 0; k < rows.NREST; ++k) {
    RestraintRow& r = rows.rest[k];
    in.read("RESTRAINT", {r.IFROM, r.ITO, r.KROW, r.SREST, r.RREST});
    echo_row(f, r.KROW, prev_contd, r.IFROM, r.ITO,
             {ei_at(store, r.IFROM), 0.0, r.SREST, 0.0, r.RREST, 0.0});
    dist.add(store, TableRow{r.IFROM,
                             r.ITO,
                             r.KROW == 2 ? 1 : 0,
                             {0.0, 0.0, r.SREST, 0.0, r.RREST, 0.0},
                             named("RESTRAINT", k + 1)});
    prev_contd = static_cast<long long>(r.KROW) - 1;
  }
  for (int k = 0; k < rows.NSUP; ++k) {
    const bool tie = k < ntie;
    const int index = tie ? k + 1 : k - ntie + 1;  // number among its kind
    const std::string rec = named(tie ? "TIEBACK" : "STRUT", index);
    read_support(store, k, tie, index, rec);
    const Support& s = rows.sup[k];
    f.print(kRowBoth, {s.STA, s.STA, 0, ei_at(store, s.STA), s.QSUP, s.SSUP, 0.0, 0.0, 0.0});
    // A support acts at its own station: it never closes a restraint range left open.
    dist.reset();
    dist.add(store, TableRow{s.STA, s.STA, 0, {0.0, s.QSUP, s.SSUP, 0.0, 0.0, 0.0}, rec});
    if (c.KHINGE == 1 && index > 1) rows.HINGE_STA[rows.NHINGE++] = s.STA;
  }
}

void read_wales(Store& store) {
  RowTables& rows = store.rows;
  InputFile& in = store.run.input;
  int nwrec = 0;
  in.read("WALECOUNT", {nwrec});
  if (nwrec > kMaxWaleRecords) error_stop(kTooMuchData);
  rows.NWREC = std::max(nwrec, 0);
  for (int k = 0; k < rows.NWREC; ++k) {
    WaleRecord& w = rows.wale[k];
    in.read("WALEREC", {w.IW, w.W1, w.W2, w.W3});
  }
}

}  // namespace

void read_loads_and_supports(Store& store) {
  const ControlTables& c = store.control;
  if (c.NWSEC <= 0) {
    input_error("no wall sections (NWSEC = 0): the wall has no flexural rigidity");
  }
  write_stiffness_header(store);
  ei_rows(store);
  load_rows(store);
  support_rows(store);
  note_support_geometry(store);
  if (c.NTIE > 0) write_support_block(store, true);
  if (c.NSTRUT > 0) write_support_block(store, false);
  if (c.NWALE > 0) read_wales(store);
}

void read_pymod(Store& store) {
  const int n = store.control.NPYMF;
  if (n <= 0) return;
  if (n > kMaxPyModRows) error_stop(kTooMuchData);
  SoilTables& soil = store.soil;
  InputFile& in = store.run.input;
  in.read("PYMODFLAG", {soil.KPYMF});
  for (int k = 0; k < n; ++k) in.read("PYMODROW", {soil.ZPYMF[k], soil.PPYMF[k], soil.YPYMF[k]});
}

}  // namespace korven
