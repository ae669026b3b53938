// Nonlinear cross sections: their records and their lines of the CROSS
// SECTIONS block, which also set the analysis diameter DSEC.
#include <vector>

#include "engine/run_end.h"
#include "engine/store.h"
#include "sections/sections_internal.h"

namespace korven {
namespace {

// Reads n records of five values each into rows, after checking n against
// the table size.
void read_points(InputFile& in, const char* record, int n,
                 std::array<std::array<double, 5>, kMaxBars>& rows) {
  // A count above kMaxBars goes to error_stop before any row is read, and a zero or negative count
  // reads nothing. Each record fills one row of five values.
  if (n > kMaxBars) error_stop(kTooMuchData);
  for (int k = 0; k < n; ++k) {
    std::array<double, 5>& r = rows[k];
    in.read(record, {r[0], r[1], r[2], r[3], r[4]});
  }
}

// The same check, for records of one value each.
void read_list(InputFile& in, const char* record, int n, std::array<double, kMaxBars>& values) {
  if (n > kMaxBars) error_stop(kTooMuchData);
  for (int k = 0; k < n; ++k) in.read(record, {values[k]});
}

const char* nonlinear_type(const NonlinearSection& s) {
  switch (s.KNLT) {
    case 1:
      return " RECTANGULAR CONCRETE PILE  ";
    case 2:
      return " ROUND CONCRETE SHAFT       ";
    case 3:
      return " ROUND CONC. SHAFT, CASING (AND STEEL SECTION)";
    case 4:
      return " ROUND PRESTRESSED PILE     ";
    case 5:
      return " SQUARE PRESTRESSED PILE    ";
    case 6:
      return " OCTOGONAL PRESTRESSED PILE ";
    case 7:
      return " STEEL PIPE PILE            ";
    case 8:
      return s.KIH == 0 ? " STEEL I SECTION PILE       " : " STEEL H SECTION PILE       ";
    case 9:
      return " STEEL AISC SECTION PILE    ";
    case 10:
      return " USER DEFINED EI            ";
    default:
      return nullptr;
  }
}

// The analysis diameter of a nonlinear section; its current value when the
// type has none.
double analysis_diameter(const NonlinearSection& s, double current) {
  // Each type takes its diameter from a different field. For type 3, the casing diameter wins over
  // the concrete one only when both casing diameter and thickness are positive. An embedded I/H
  // (KEMB 2) or AISC shape (KEMB 3) then overrides both: NDEXT 36 with KEMB 2 and NBEXT 14 gives
  // 14. An AISC code above 11 uses the steel diameter, as in type 9.
  switch (s.KNLT) {
    case 1:
    case 6:
    case 10:
      return s.DEQ();
    case 2:
    case 4:
    case 5:
      return s.NDEXT;
    case 3: {
      double d = (s.NDCAS > 0.0 && s.NTCAS > 0.0) ? s.NDCAS : s.NDEXT;
      if (s.KEMB == 2) d = s.NBEXT;
      if (s.KEMB == 3) d = s.KAISCN > 11 ? s.NDSTL : s.NBEXT;
      return d;
    }
    case 7:
      return s.NDSTL;
    case 8:
      return s.NBEXT;
    case 9:
      return s.KAISCN > 11 ? s.NDSTL : s.NBEXT;
    default:
      return current;
  }
}

constexpr const char* kEqDiam = " EQUIVALENT DIAMETER : ";
constexpr const char* kCover = " COVER               : ";

void ih_lines(const NonlinearSection& s, EchoLines& lines) {
  lines.value(" EXTERNAL WIDTH      : ", s.NBEXT);
  lines.value(" EXTERNAL DEPTH      : ", s.NHEXT);
  lines.value(" FLANGE THICKNESS    : ", s.NTFL);
  lines.value(" WEB THICKNESS       : ", s.NTWEB);
}

void pipe_lines(const NonlinearSection& s, EchoLines& lines) {
  lines.value(" DIAMETER STEEL      : ", s.NDSTL);
  lines.value(" THICKNESS STEEL     : ", s.NTSTL);
}

// Two unit labels, spaced to sit over the Y and Z coordinate columns that coords_rows writes.
void coords_heading(OutFile& report, const UnitLabels& u, const char* label) {
  report.write_blanks(5);
  report.write_text(label);
  report.write_blanks(7);
  report.write_text(" " + u.UDIM2);
  report.write_blanks(13);
  report.write_text(" " + u.UDIM2);
  report.end_line();
}

// The bar or strand coordinates: values 3 and 4 of each point.
void coords_rows(OutFile& report, const char* layout, int n,
                 const std::array<std::array<double, 5>, kMaxBars>& rows) {
  for (int k = 0; k < n; ++k) {
    std::string lead = format(layout, {k + 1});
    lead.pop_back();  // the line goes on with the field writers
    report.write_text(lead);
    report.write_real(13, 5, rows[k][2]);
    report.write_blanks(3);
    report.write_real(13, 5, rows[k][3]);
    report.end_line();
  }
}

// The manual layout table: values 2 to 5 of each point.
void manual_table(OutFile& report, const UnitLabels& u, const char* first, int n,
                  const std::array<std::array<double, 5>, kMaxBars>& rows) {
  // Two heading lines name the four printed values as diameter, area, and Y and Z coordinates.
  // Value 1 of each point is not shown.
  report.print(std::string("5X,'") + first + "',5X,'DIAM ',A2,6X,'AREA ',A2,A2,A1",
               {u.UDIM2, u.ULEN2, u.UPOW, u.UTWO});
  report.write_blanks(6);
  report.write_text("COORDY" + u.UDIM2);
  report.write_blanks(6);
  report.write_text("COORDZ" + u.UDIM2);
  report.end_line();
  for (int k = 0; k < n; ++k) {
    report.write_blanks(5);
    report.write_int(5, k + 1);
    for (int v = 1; v <= 4; ++v) {
      report.write_blanks(3);
      report.write_real(13, 5, rows[k][v]);
    }
    report.end_line();
  }
}

// Code 1 is the layout the caller names (rectangular for bars, square for strands). An unknown
// code gives null and no layout line.
const char* layout_text(int code, const char* second) {
  switch (code) {
    case 0:
      return " CIRCULAR    ";
    case 1:
      return second;
    case 2:
      return " MANUAL      ";
    default:
      return nullptr;
  }
}

// Writes nothing for a section without bars. A layout code below 2 has one bar diameter and area
// for all bars; the manual layout (2) gives them per bar in its table.
void bar_lines(const NonlinearSection& s, OutFile& report, const UnitLabels& u, EchoLines& lines) {
  const int n = s.NREBAR();
  if (n <= 0) return;
  lines.count(" NUMBER REBARS       : ", n);
  if (s.KRLAY() < 2) {
    lines.value(" DIAMETER REINF.     : ", s.DREB);
    lines.area(" AREA REINFORCEMENT  : ", s.AREB);
  }
  lines.modulus(" ES REINFORCEMENT    : ", s.ESREB);
  lines.modulus(" FY REINFORCEMENT    : ", s.FYREB);
  if (const char* text = layout_text(s.KRLAY(), " RECTANGULAR ")) {
    lines.choice(" REINF. LAYOUT       : ", text);
  }
  // Codes 0 and 1 show the cover and the coordinates, code 2 the manual table, and any other code
  // neither.
  if (s.KRLAY() == 0 || s.KRLAY() == 1) {
    lines.value(kCover, s.COVER);
    coords_heading(report, u, " REINF. COORDS       : ");
    coords_rows(report, "5X,' - REBAR ',I4,7X,' : '", n, s.REBARPT);
  } else if (s.KRLAY() == 2) {
    manual_table(report, u, "  REBAR   ", n, s.REBARPT);
  }
}

// Strands follow the pattern of the bars, with FU and the initial prestressing force in place of
// ES and FY.
void strand_lines(const NonlinearSection& s, OutFile& report, const UnitLabels& u,
                  EchoLines& lines) {
  const int n = s.NSTRAND();
  if (n <= 0) return;
  lines.count(" NUMBER STRANDS      : ", n);
  if (s.KSLAY() < 2) {
    lines.value(" DIAMETER STRAND     : ", s.DSTR);
    lines.area(" AREA STRAND         : ", s.ASTR);
  }
  lines.modulus(" FU STRAND           : ", s.FUSTR);
  lines.force(" INITIAL PRESS. FORCE: ", s.PSTR);
  if (const char* text = layout_text(s.KSLAY(), " SQUARE      ")) {
    lines.choice(" STRAND LAYOUT       : ", text);
  }
  if (s.KSLAY() == 0 || s.KSLAY() == 1) {
    lines.value(kCover, s.COVERS);
    coords_heading(report, u, " STRAND COORDS       : ");
    coords_rows(report, "5X,' - STRAND ',I4,6X,' : '", n, s.STRANDPT);
  } else if (s.KSLAY() == 2) {
    manual_table(report, u, "  STRAND  ", n, s.STRANDPT);
  }
}

// Called only for types 1 and 2 with a positive KCONF. The transverse type is shown only for the
// round shaft (2), with KTRT 0 as spiral and 1 as hoop. Legs are shown only for the rectangular
// pile (1).
void confinement_lines(const NonlinearSection& s, OutFile& report, EchoLines& lines) {
  report.write_blanks(5);
  report.write_text(" CONFINED SECTION      ");
  report.end_line();
  if (s.KNLT == 2) {
    const char* text = s.KTRT() == 0 ? " SPIRAL      " : s.KTRT() == 1 ? " HOOP        " : nullptr;
    if (text != nullptr) lines.choice(" TRANSV. REINF. TYPE : ", text);
  }
  lines.count(" NUMBER TR. REBARS   : ", s.NTREB());
  if (s.KNLT == 1) {
    lines.count(" NUMBER LEGS Y       : ", s.NLEGY());
    lines.count(" NUMBER LEGS Z       : ", s.NLEGZ());
  }
  lines.value(" DIAMETER TR. REINF. : ", s.DTR);
  lines.area(" AREA TRANSV. REINF. : ", s.ATR);
  lines.value(" SPACING TR. REINF.  : ", s.STR);
  lines.modulus(" FY TRANSV. REINF.   : ", s.FYTR);
  // With strain hardening on, ESH, ESU and FU/FY are printed as plain numbers without a unit.
  if (s.KSH() > 0) {
    report.print("5X,' USE STRAIN HARDENING MODEL '");
    lines.plain(" ESH                 : ", s.ESH);
    lines.plain(" ESU                 : ", s.ESU);
    lines.plain(" FU/FY               : ", s.FUFY);
  }
}

void casing_lines(const NonlinearSection& s, OutFile& report, EchoLines& lines) {
  // A casing needs both a positive diameter and a positive thickness, the same test
  // analysis_diameter uses.
  if (s.NDCAS > 0.0 && s.NTCAS > 0.0) {
    lines.value(" DIAMETER CASING     : ", s.NDCAS);
    lines.value(" THICKNESS CASING    : ", s.NTCAS);
    lines.modulus(" ES CASING           : ", s.ESCAS);
    lines.modulus(" FY CASING           : ", s.FYCAS);
  } else {
    report.print("'     ',' DIAMETER CASING     : NO CASING'");
  }
  const char* embedded = nullptr;
  switch (s.KEMB) {
    case 0:
      embedded = "NONE";
      break;
    case 1:
      embedded = "PIPE";
      break;
    case 2:
      embedded = s.KIH == 0 ? "I   " : "H   ";
      break;
    case 3:
      embedded = "AISC";
      break;
    default:
      break;
  }
  if (embedded != nullptr) report.print("'     ',' EMBEDDED STEEL SECT : ',A", {embedded});
}

// A pipe (type 7, or 3 with KEMB 1) shows diameter and thickness. An I/H pile (8) adds DEQ before
// its dimensions, while an embedded I/H does not. An AISC section shows its name and DEQ only for
// type 9 with KDEQ 0. It then shows pipe or I/H dimensions by the same test of KAISCN above 11.
void steel_shape_lines(const NonlinearSection& s, OutFile& report, EchoLines& lines) {
  const int t = s.KNLT;
  if (t == 7 || (t == 3 && s.KEMB == 1)) {
    pipe_lines(s, lines);
  } else if (t == 8) {
    lines.value(kEqDiam, s.DEQ());
    ih_lines(s, lines);
  } else if (t == 3 && s.KEMB == 2) {
    ih_lines(s, lines);
  } else if (t == 9 || (t == 3 && s.KEMB == 3)) {
    report.print("5X,' AISC SECTION NAME   : ',A32", {s.NLSTEELNAME});
    if (t == 9 && s.KDEQ() == 0) lines.value(kEqDiam, s.DEQ());
    if (s.KAISCN > 11) {
      pipe_lines(s, lines);
    } else {
      ih_lines(s, lines);
    }
  }
  // ES and FY of the steel are printed for types 7 to 9 and for any type 3 with KEMB above 0.
  if (t == 7 || t == 8 || t == 9 || (t == 3 && s.KEMB > 0)) {
    lines.modulus(" ES STEEL            : ", s.ESSTL);
    lines.modulus(" FY STEEL            : ", s.FYSTL);
  }
}

}  // namespace

// Reads one nonlinear section's records in their fixed input order. The REBARPT, STRANDPT and
// AUXAVAL lists use counts from accessors of s, read after the records before them. AUXBVAL is
// read only when both NAUXB and KAUXB are positive.
void read_nonlinear_section(Store& store, int i) {
  InputFile& in = store.run.input;
  NonlinearSection& s = store.sections.NL[i - 1];
  std::array<double, 9>& p = s.PROPS;
  in.read("NLPROPS", {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]});
  in.read("NLGEOM", {s.KNLT, s.NBEXT, s.NHEXT, s.NDEXT, s.NDVOID, s.NCHAMF, s.NTWEB, s.NTFL,
                     s.NDCAS, s.NTCAS, s.NDSTL});
  in.read("NLMAT",
          {s.NTSTL, s.FC, s.ESCAS, s.FYCAS, s.ESSTL, s.FYSTL, s.KEMB, s.KIH, s.KAISCN, s.MAT4});
  s.NLSTEELNAME = in.read_text("NLSTEELNAME", 80);
  std::array<int, 5>& r = s.REBARI;
  in.read("NLREBAR",
          {r[0], r[1], r[2], r[3], r[4], s.AREB, s.DREB, s.COVER, s.ESREB, s.FYREB, s.KCONF});
  std::array<int, 6>& t = s.TRANSI;
  in.read("NLTRANS", {t[0], t[1], t[2], t[3], t[4], t[5], s.ATR, s.DTR, s.STR, s.FYTR});
  read_points(in, "REBARPT", s.NREBAR(), s.REBARPT);
  std::array<int, 5>& st = s.STRANDI;
  in.read("NLSTRAND", {st[0], st[1], st[2], st[3], st[4], s.DSTR, s.ASTR, s.COVERS, s.FUSTR, s.PSTR,
                       s.STRANDX[0], s.STRANDX[1]});
  read_points(in, "STRANDPT", s.NSTRAND(), s.STRANDPT);
  in.read("NLAUXA", {s.AUXAI[0], s.AUXAI[1], s.AUXAI[2], s.AUXAR[0], s.AUXAR[1]});
  read_list(in, "AUXAVAL", s.NAUXA(), s.AUXAVAL);
  std::array<int, 7>& o = s.OPTI;
  in.read("NLOPT", {o[0], o[1], o[2], o[3], o[4], o[5], o[6], s.OPT1, s.ESH, s.ESU, s.FUFY});
  std::array<int, 4>& h = s.HARDI;
  in.read("NLHARD", {h[0], h[1], h[2], h[3], s.HARDR[0], s.HARDR[1]});
  if (s.NAUXB() > 0 && s.KAUXB() > 0) read_list(in, "AUXBVAL", s.NAUXB(), s.AUXBVAL);
}

// Echoes one nonlinear section in this order: the type line, the dimensions of concrete types 1 to
// 6, fc, the casing of type 3 and any steel shape. Then come either bars with the equivalent
// modulus (types 1 to 3, confinement for 1 and 2), or strands (4 to 6), or DEQ and the EI set
// index for type 10.
void echo_nonlinear_section(Store& store, int i) {
  SectionTables& xs = store.sections;
  const NonlinearSection& s = xs.NL[i - 1];
  OutFile& report = store.run.report;
  const UnitLabels& u = store.control.labels;
  EchoLines lines(report, u);
  const int t = s.KNLT;
  report.print("5X,' TYPE                : ',' NONLINEAR'");
  if (const char* text = nonlinear_type(s)) lines.type(text);
  switch (t) {
    case 1:
      lines.value(kEqDiam, s.DEQ());
      lines.value(" EXTERNAL WIDTH      : ", s.NBEXT);
      lines.value(" EXTERNAL DEPTH      : ", s.NHEXT);
      break;
    case 2:
      lines.value(" EXTERNAL DIAMETER   : ", s.NDEXT);
      break;
    case 3:
      lines.value(" CONCRETE DIAMETER   : ", s.NDEXT);
      break;
    case 4:
      lines.value(" EXTERNAL DIAMETER   : ", s.NDEXT);
      lines.value(" VOID DIAMETER       : ", s.NDVOID);
      break;
    case 5:
      lines.value(kEqDiam, s.DEQ());
      lines.value(" EXTERNAL WIDTH      : ", s.NBEXT);
      lines.value(" CORNER CHAMFER      : ", s.NCHAMF);
      lines.value(" VOID DIAMETER       : ", s.NDVOID);
      break;
    case 6:
      lines.value(kEqDiam, s.DEQ());
      lines.value(" EXTERNAL WIDTH      : ", s.NBEXT);
      lines.value(" VOID DIAMETER       : ", s.NDVOID);
      break;
    default:
      break;
  }
  // Concrete sections; a type below 1 is taken as one of them.
  if (t <= 6) lines.modulus(" CONCRETE FC         : ", s.FC);
  if (t == 3) casing_lines(s, report, lines);
  steel_shape_lines(s, report, lines);
  if (t >= 1 && t <= 3) {
    bar_lines(s, report, u, lines);
    lines.modulus(" EQ. YOUNG MODULUS   : ", s.YMOD());
    // Inside types 1 to 3, so only the rectangular pile and the round shaft can show confinement.
    if (t <= 2 && s.KCONF > 0) confinement_lines(s, report, lines);
  } else if (t >= 4 && t <= 6) {
    strand_lines(s, report, u, lines);
    lines.modulus(" EQ. YOUNG MODULUS   : ", s.YMOD());
  } else if (t == 10) {
    lines.value(kEqDiam, s.DEQ());
    // The user EI set whose table replaces this section's generated one when the EI tables are
    // read.
    report.print("5X,' NONLINEAR EI INDEX  : ',I5", {s.KEISET()});
  }
  // DSEC is set last; a type with no analysis diameter keeps the value already there.
  xs.DSEC[i - 1] = analysis_diameter(s, xs.DSEC[i - 1]);
}

}  // namespace korven
