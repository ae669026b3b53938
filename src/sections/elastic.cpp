// Elastic cross sections: their records, the CROSS SECTIONS lines of an
// elastic section and the CROSS SECTIONS PROPERTIES block.
#include <vector>

#include "engine/store.h"
#include "sections/sections_internal.h"

namespace korven {
namespace {

// mm^4 to m^4: 1E12 as the single-precision constant it has always been.
constexpr double kInertiaDivisor = double(1e+12f);

// The eleven reals of XSTOP2 or XSBOT2 start at field 8.
constexpr int kSecondRecord = 8;

// Reads XSTOP1 and XSTOP2 (with KTAPER) or XSBOT1 and XSBOT2 (without).
void read_end_fields(InputFile& in, const char* first, const char* second, ElasticFields& f,
                     int* ktaper) {
  // The first record takes fields 0 to 7 and the second the rest up to kElasticFields. KTAPER is
  // appended only when a pointer is given, which happens only for the top end.
  std::vector<Field> one;
  for (int k = 0; k < kSecondRecord; ++k) one.emplace_back(f[k]);
  in.read(first, one);
  std::vector<Field> two;
  for (int k = kSecondRecord; k < kElasticFields; ++k) two.emplace_back(f[k]);
  if (ktaper != nullptr) two.emplace_back(*ktaper);
  in.read(second, two);
}

// Codes 0 to 3, 11 and 12 have a shape name; any other code gives the generic text.
const char* aisc_type(int kaisc) {
  switch (kaisc) {
    case 0:
      return " AISC SECTION (W) ";
    case 1:
      return " AISC SECTION (M) ";
    case 2:
      return " AISC SECTION (S) ";
    case 3:
      return " AISC SECTION (HP)";
    case 11:
      return " AISC SECTION (HSS) ";
    case 12:
      return " AISC SECTION (PIPE)";
    default:
      return " AISC SECTION       ";
  }
}

// Sheet-pile type text of a source and type code; null for none.
const char* sheet_pile_type(int source, int type) {
  static const char* const kNucor[] = {"NZ", "AZ", "PZ", "SCZ/SKZ", "AS/PS", "SKL/SKS", "U_PILES"};
  static const char* const kUser[] = {"FLAT", " Z", "PAN", " U"};
  if (source == 0) return nullptr;
  // Source 1 indexes the seven NUCOR types, and any other nonzero source the four user types. A
  // type out of range, like source 0, gives null and so no TYPE line.
  if (source == 1) return (type >= 0 && type <= 6) ? kNucor[type] : nullptr;
  return (type >= 0 && type <= 3) ? kUser[type] : nullptr;
}

// Code 5 and unknown codes give null. echo_elastic_section handles codes 5 and 6 itself.
const char* shape_type(int kshape) {
  switch (kshape) {
    case 0:
      return " GENERAL SECTION  ";
    case 1:
      return " CIRCULAR PIPE    ";
    case 2:
      return " RECTANGULAR PIPE ";
    case 3:
      return " I SECTION        ";
    case 4:
      return " H SECTION        ";
    case 6:
      return " SHEET PILING     ";
    default:
      return nullptr;
  }
}

// All labels have one width, so the value fields that follow them line up.
constexpr const char* kEqDiam = " EQUIVALENT DIAMETER : ";
constexpr const char* kExtDiam = " EXTERNAL DIAMETER   : ";
constexpr const char* kIntDiam = " INTERNAL DIAMETER   : ";
constexpr const char* kExtWidth = " EXTERNAL WIDTH      : ";
constexpr const char* kExtDepth = " EXTERNAL DEPTH      : ";
constexpr const char* kIntWidth = " INTERNAL WIDTH      : ";
constexpr const char* kIntDepth = " INTERNAL DEPTH      : ";
constexpr const char* kFlange = " FLANGE THICKNESS    : ";
constexpr const char* kWeb = " WEB THICKNESS       : ";
constexpr const char* kThick = " THICKNESS           : ";
constexpr const char* kWidth = " WIDTH               : ";
constexpr const char* kDepth = " DEPTH               : ";

void echo_tapered(Store& store, int i, EchoLines& lines) {
  SectionTables& xs = store.sections;
  const ElasticFields& t = xs.TOP[i - 1];
  const ElasticFields& b = xs.BOT[i - 1];
  const int kshape = xs.KSHAPE[i - 1];
  // Only shapes 0 to 3 keep their own text. Any other code, AISC and sheet piling included, echoes
  // as an H section with the dimension lines of the last branch.
  lines.type(kshape >= 0 && kshape <= 3 ? shape_type(kshape) : shape_type(4));
  store.run.report.print("5X,' TAPERED SECTION       ','         TOP                  BOTTOM'");
  const auto pair = [&](const char* label, int k) { lines.value2(label, t[k], b[k]); };
  if (kshape == 0) {
    pair(kEqDiam, kDEQ);
  } else if (kshape == 1) {
    pair(kExtDiam, kDEQ);
    pair(kIntDiam, kDIN);
  } else if (kshape == 2) {
    pair(kEqDiam, kDEQ);
    pair(kExtWidth, kBEXT);
    pair(kExtDepth, kHEXT);
    pair(kIntWidth, kBINT);
    pair(kIntDepth, kHINT);
  } else {
    pair(kEqDiam, kDEQ);
    pair(kExtWidth, kBEXT);
    pair(kExtDepth, kHEXT);
    pair(kFlange, kTFL);
    pair(kWeb, kTWEB);
  }
  // The analysis diameter of a tapered section is its top end's.
  xs.DSEC[i - 1] = t[kDEQ];
  lines.modulus2(t[kYMOD], b[kYMOD]);
}

void echo_aisc(Store& store, int i, EchoLines& lines) {
  SectionTables& xs = store.sections;
  const ElasticFields& t = xs.TOP[i - 1];
  const int kaisc = xs.KAISC[i - 1];
  lines.type(aisc_type(kaisc));
  store.run.report.print("5X,' AISC SECTION NAME   : ',A32", {xs.XSCATNAME[i - 1]});
  // A nonzero KDIAM labels the same DEQ value as an external diameter.
  lines.value(xs.KDIAM[i - 1] != 0 ? kExtDiam : kEqDiam, t[kDEQ]);
  // Codes above 11 (PIPE) show the internal diameter and the wall thickness TPIPE. HSS (11) and
  // the I-type shapes show width, depth, flange and web.
  if (kaisc > 11) {
    lines.value(kIntDiam, t[kDIN]);
    lines.value(kThick, xs.TPIPE[i - 1]);
  } else {
    lines.value(kExtWidth, t[kBEXT]);
    lines.value(kExtDepth, t[kHEXT]);
    lines.value(kFlange, t[kTFL]);
    lines.value(kWeb, t[kTWEB]);
  }
  xs.DSEC[i - 1] = t[kDEQ];
}

void echo_sheet_pile(Store& store, int i, EchoLines& lines) {
  SectionTables& xs = store.sections;
  OutFile& report = store.run.report;
  const ElasticFields& t = xs.TOP[i - 1];
  const int source = xs.KSPSRC[i - 1];
  const int type = xs.KSPTYP[i - 1];
  lines.type(shape_type(6));
  const char* source_text = source == 0 ? "USS" : source == 1 ? "NUCOR" : "USER DEFINED";
  report.print("5X,' SOURCE              : ',A", {source_text});
  // Source 0 (USS) has no type text, so its echo has no TYPE line.
  if (const char* type_text = sheet_pile_type(source, type)) {
    report.print("5X,' TYPE                : ',A", {type_text});
  }
  report.print("5X,' SECTION NAME        : ',A32", {xs.XSCATNAME[i - 1]});
  lines.value(kWidth, t[kBEXT]);
  lines.value(kDepth, t[kHEXT]);
  lines.value(kWeb, t[kTWEB]);
  // NUCOR types 3 to 5 (SCZ/SKZ, AS/PS, SKL/SKS) and user type 0 (FLAT) get no flange line, and
  // neither does a source other than 1 or 2.
  const bool nucor_flange = source == 1 && type != 3 && type != 4 && type != 5;
  const bool user_flange = source == 2 && type > 0;
  if (nucor_flange || user_flange) lines.value(kFlange, t[kTFL]);
  // A sheet pile's analysis diameter is its width, not DEQ.
  xs.DSEC[i - 1] = t[kBEXT];
}

}  // namespace

// Reads one elastic section's records in input order. First come both end records of the top, then
// those of the bottom for a tapered section only, then XSCAT and the catalog name.
void read_elastic_section(Store& store, int i) {
  InputFile& in = store.run.input;
  SectionTables& xs = store.sections;
  ElasticFields& top = xs.TOP[i - 1];
  ElasticFields& bot = xs.BOT[i - 1];
  read_end_fields(in, "XSTOP1", "XSTOP2", top, &xs.KTAPER[i - 1]);
  // In SI the inertia is divided by the float nearest 1E12, which is 999999995904, so ITOP and
  // IBOT differ slightly from an exact conversion.
  const double divisor = store.control.IUNIT == 2 ? kInertiaDivisor : 1.0;
  // Both ends start from the top; a tapered section then overwrites the bottom's inertia and
  // modulus.
  xs.ITOP[i - 1] = xs.IBOT[i - 1] = top[kXINER] / divisor;
  xs.ETOP[i - 1] = xs.EBOT[i - 1] = top[kYMOD];
  // A negative KTAPER is a uniform section, here as in the echo.
  if (xs.KTAPER[i - 1] > 0) {
    read_end_fields(in, "XSBOT1", "XSBOT2", bot, nullptr);
    xs.IBOT[i - 1] = bot[kXINER] / divisor;
    xs.EBOT[i - 1] = bot[kYMOD];
  } else {
    // For an untapered section, BOT holds the top's fields, so both ends read alike.
    bot = top;
  }
  // These four fields of the record are stored in XSCATI and read by nothing shown here.
  std::array<int, 4>& unused = xs.XSCATI[i - 1];
  in.read("XSCAT", {xs.KAISC[i - 1], unused[0], xs.TPIPE[i - 1], xs.KDIAM[i - 1], unused[1],
                    unused[2], xs.KSPSRC[i - 1], xs.KSPTYP[i - 1], unused[3]});
  xs.XSCATNAME[i - 1] = in.read_text("XSCATNAME", 80);
}

// Echoes one elastic section after it has been read, and sets its analysis diameter DSEC as it
// goes. A tapered section goes to echo_tapered, which also writes its modulus line.
void echo_elastic_section(Store& store, int i) {
  SectionTables& xs = store.sections;
  OutFile& report = store.run.report;
  const UnitLabels& u = store.control.labels;
  EchoLines lines(report, u);
  report.print("5X,' TYPE                : ',' ELASTIC'");
  if (xs.KTAPER[i - 1] > 0) {
    echo_tapered(store, i, lines);
    return;
  }
  const ElasticFields& t = xs.TOP[i - 1];
  const int kshape = xs.KSHAPE[i - 1];
  switch (kshape) {
    case 0:
      lines.type(shape_type(kshape));
      lines.value(kEqDiam, t[kDEQ]);
      xs.DSEC[i - 1] = t[kDEQ];
      break;
    case 1:
      lines.type(shape_type(kshape));
      lines.value(kExtDiam, t[kDEQ]);
      lines.value(kIntDiam, t[kDIN]);
      xs.DSEC[i - 1] = t[kDEQ];
      break;
    case 2:
      lines.type(shape_type(kshape));
      lines.value(kEqDiam, t[kDEQ]);
      lines.value(kExtWidth, t[kBEXT]);
      lines.value(kExtDepth, t[kHEXT]);
      lines.value(kIntWidth, t[kBINT]);
      lines.value(kIntDepth, t[kHINT]);
      xs.DSEC[i - 1] = t[kDEQ];
      break;
    case 3:
    case 4:
      lines.type(shape_type(kshape));
      lines.value(kEqDiam, t[kDEQ]);
      lines.value(kExtWidth, t[kBEXT]);
      lines.value(kExtDepth, t[kHEXT]);
      lines.value(kFlange, t[kTFL]);
      lines.value(kWeb, t[kTWEB]);
      xs.DSEC[i - 1] = t[kDEQ];
      break;
    case 5:
      echo_aisc(store, i, lines);
      break;
    case 6:
      echo_sheet_pile(store, i, lines);
      break;
    // An unknown shape also leaves DSEC as it was.
    default:
      break;  // an unknown shape has no type or value lines
  }
  // Every untapered section, unknown shapes included, ends with the top's modulus.
  lines.modulus(" YOUNG MODULUS       : ", t[kYMOD]);
}

// Writes the heading of the properties block in every case. Then comes a table of elastic sections
// (KNONL 0) and one of nonlinear sections (KNONL 1), each printed only when its count is positive.
void write_properties(Store& store) {
  SectionTables& xs = store.sections;
  OutFile& report = store.run.report;
  const UnitLabels& u = store.control.labels;
  const int nxsec = store.control.NXSEC;
  report.print("/,/,'     * CROSS SECTIONS PROPERTIES *'");
  if (nxsec <= 0) return;
  int elastic = 0;
  int nonlinear = 0;
  for (int i = 1; i <= nxsec; ++i) (xs.KNONL[i - 1] == 0 ? elastic : nonlinear) += 1;
  if (elastic > 0) {
    report.print("/,5X,'         ELASTIC SECTIONS         '");
    report.print("/,5X,'  SECT',11X,'DIAM,',A2,5X,'  I,',A2,A2,A1",
                 {u.UDIM2, u.UDIM2, u.UPOW, u.UFOUR});
    for (int i = 1; i <= nxsec; ++i) {
      if (xs.KNONL[i - 1] != 0) continue;
      // Every row puts its values at column 16. A top or single row has 5+5+1 characters, then "
      // TOP " or 5 blanks; the bottom row has 12 blanks, then "BOT ".
      const bool tapered = xs.KTAPER[i - 1] > 0;
      report.write_blanks(5);
      report.write_int(5, i);
      report.write_blanks(1);
      if (tapered) {
        report.write_blanks(1);
        report.write_text("TOP");
        report.write_blanks(1);
      } else {
        report.write_blanks(5);
      }
      report.write_real(14, 5, xs.TOP[i - 1][kDEQ]);
      // The inertia as it was read, not the divided ITOP.
      report.write_real(14, 5, xs.TOP[i - 1][kXINER]);
      report.end_line();
      if (tapered) {
        report.write_blanks(12);
        report.write_text("BOT");
        report.write_blanks(1);
        report.write_real(14, 5, xs.BOT[i - 1][kDEQ]);
        report.write_real(14, 5, xs.BOT[i - 1][kXINER]);
        report.end_line();
      }
    }
  }
  if (nonlinear > 0) {
    report.print("/,5X,'         NONLINEAR SECTIONS       '");
    report.print("/,5X,'  SECT',11X,'DIAM,',A2,5X", {u.UDIM2});
    for (int i = 1; i <= nxsec; ++i) {
      // Only KNONL 1 sections are listed. 5+5+6 characters put DEQ at the same column 16 as in the
      // elastic rows.
      if (xs.KNONL[i - 1] != 1) continue;
      report.write_blanks(5);
      report.write_int(5, i);
      report.write_blanks(6);
      report.write_real(14, 5, xs.NL[i - 1].DEQ());
      report.end_line();
    }
  }
}

}  // namespace korven
