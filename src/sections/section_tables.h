// Cross sections: the elastic stiffness table, the analysis diameter and the
// moment-curvature table of every cross section, with the section data that
// the report echoes.
//
// Cross section i (1..NXSEC, the ISECT of a wall section) is entry i-1 of
// every per-section array.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/growing_table.h"

namespace korven {

inline constexpr int kMaxSections = 100;     // cross sections
inline constexpr int kMaxCurvePoints = 200;  // points of one moment-curvature level
inline constexpr int kMaxLevels = 100;       // thrust levels of one generated table
inline constexpr int kMaxEiSets = 20;        // user-defined EI sets
inline constexpr int kMaxSetPoints = 100;    // points of one user-defined EI set
inline constexpr int kMaxBars = 100;         // bars, strands and list values of one section

// The elastic fields of one end of a section: XSTOP1 (or XSBOT1), then the
// eleven reals of XSTOP2 (or XSBOT2). Dimensions in in / mm, inertia in
// in^4 / mm^4, modulus in psi / kN/m^2.
inline constexpr int kElasticFields = 19;
enum ElasticField : int {
  kDEQ = 0,     // equivalent (or external) diameter
  kDIN = 1,     // internal diameter
  kBEXT = 2,    // external width
  kHEXT = 3,    // external depth
  kBINT = 4,    // internal width
  kHINT = 5,    // internal depth
  kTFL = 6,     // flange thickness
  kTWEB = 7,    // web thickness
  kXINER = 11,  // moment of inertia (real 4 of XSTOP2)
  kYMOD = 16,   // Young's modulus (real 9 of XSTOP2)
};
using ElasticFields = std::array<double, kElasticFields>;

// The records of one nonlinear section, as read. Dimensions in in / mm,
// strengths and moduli in psi / kN/m^2, forces in lb / kN.
struct NonlinearSection {
  std::array<double, 9> PROPS{};  // NLPROPS: 1 DEQ, 5 XINER (not used), 9 YMOD; others not used
  int KNLT = 0;                   // nonlinear section type 1..10

  // NLGEOM reals
  double NBEXT = 0.0;   // external width (width of the steel section for types 3, 8, 9)
  double NHEXT = 0.0;   // external depth (depth of the steel section for types 3, 8, 9)
  double NDEXT = 0.0;   // external diameter; concrete diameter of type 3
  double NDVOID = 0.0;  // void diameter
  double NCHAMF = 0.0;  // corner chamfer
  double NTWEB = 0.0;   // web thickness of the steel section
  double NTFL = 0.0;    // flange thickness of the steel section
  double NDCAS = 0.0;   // casing diameter
  double NTCAS = 0.0;   // casing thickness
  double NDSTL = 0.0;   // steel pipe diameter

  // NLMAT
  double NTSTL = 0.0;  // steel pipe thickness
  double FC = 0.0;     // concrete compressive strength
  double ESCAS = 0.0;  // casing modulus
  double FYCAS = 0.0;  // casing yield strength
  double ESSTL = 0.0;  // steel section modulus
  double FYSTL = 0.0;  // steel section yield strength
  int KEMB = 0;        // embedded steel section of type 3: 0 none, 1 pipe, 2 I or H, 3 AISC
  int KIH = 0;         // 0 I section, other H section
  int KAISCN = 0;      // AISC shape code of the steel section; above 11 a pipe or tube
  int MAT4 = 0;        // fourth NLMAT integer, not used

  std::string NLSTEELNAME;  // AISC name of the steel section, 80 characters

  // NLREBAR
  std::array<int, 5> REBARI{};  // integers: 2 KRLAY, 5 NREBAR; others not used
  double AREB = 0.0;            // bar area (in^2 / mm^2)
  double DREB = 0.0;            // bar diameter
  double COVER = 0.0;           // cover of the bars
  double ESREB = 0.0;           // bar modulus
  double FYREB = 0.0;           // bar yield strength
  int KCONF = 0;                // greater than 0: confined section

  // NLTRANS
  std::array<int, 6> TRANSI{};  // integers: 1 KTRT, 4 NTREB, 5 NLEGY, 6 NLEGZ; others not used
  double ATR = 0.0;             // transverse bar area
  double DTR = 0.0;             // transverse bar diameter
  double STR = 0.0;             // transverse bar spacing
  double FYTR = 0.0;            // transverse bar yield strength

  std::array<std::array<double, 5>, kMaxBars> REBARPT{};  // five values of each bar

  // NLSTRAND
  std::array<int, 5> STRANDI{};     // integers: 3 KSLAY, 5 NSTRAND; others not used
  double DSTR = 0.0;                // strand diameter
  double ASTR = 0.0;                // strand area
  double COVERS = 0.0;              // strand cover
  double FUSTR = 0.0;               // strand ultimate strength
  double PSTR = 0.0;                // initial prestressing force
  std::array<double, 2> STRANDX{};  // last two NLSTRAND reals, not used

  std::array<std::array<double, 5>, kMaxBars> STRANDPT{};  // five values of each strand

  // NLAUXA and its list
  std::array<int, 3> AUXAI{};              // integers: 1 NAUXA; others not used
  std::array<double, 2> AUXAR{};           // reals, not used
  std::array<double, kMaxBars> AUXAVAL{};  // list values, not used

  // NLOPT
  std::array<int, 7> OPTI{};  // integers: 4 KEISET, 5 KDEQ; others not used
  double OPT1 = 0.0;          // first NLOPT real, not used
  double ESH = 0.0;           // strain at the start of hardening of the bars
  double ESU = 0.0;           // ultimate strain of the bars
  double FUFY = 0.0;          // ultimate over yield strength of the bars

  // NLHARD and its list
  std::array<int, 4> HARDI{};              // integers: 1 KSH, 3 NAUXB, 4 KAUXB; 2 not used
  std::array<double, 2> HARDR{};           // reals, not used
  std::array<double, kMaxBars> AUXBVAL{};  // list values, not used

  double DEQ() const { return PROPS[0]; }
  double YMOD() const { return PROPS[8]; }
  int KRLAY() const { return REBARI[1]; }
  int NREBAR() const { return REBARI[4]; }
  int KTRT() const { return TRANSI[0]; }
  int NTREB() const { return TRANSI[3]; }
  int NLEGY() const { return TRANSI[4]; }
  int NLEGZ() const { return TRANSI[5]; }
  int KSLAY() const { return STRANDI[2]; }
  int NSTRAND() const { return STRANDI[4]; }
  int NAUXA() const { return AUXAI[0]; }
  int KEISET() const { return OPTI[3]; }
  int KDEQ() const { return OPTI[4]; }
  int KSH() const { return HARDI[0]; }
  int NAUXB() const { return HARDI[2]; }
  int KAUXB() const { return HARDI[3]; }
};

struct SectionTables {
  // What the station model takes from the sections. The stiffness row is
  // written for elastic sections only.
  std::array<double, kMaxSections> ITOP{};  // moment of inertia at the top (in^4 / m^4)
  std::array<double, kMaxSections> ETOP{};  // Young's modulus at the top (psi / kN/m^2)
  std::array<double, kMaxSections> IBOT{};  // moment of inertia at the bottom (in^4 / m^4)
  std::array<double, kMaxSections> EBOT{};  // Young's modulus at the bottom (psi / kN/m^2)
  std::array<int, kMaxSections> KNONL{};    // 1: nonlinear section with a moment-curvature table
  std::array<int, kMaxSections> KTAPER{};   // 1 or more: tapered elastic section
  std::array<double, kMaxSections> DSEC{};  // analysis diameter for the width adjustment (in / mm)

  // Moment-curvature table of each nonlinear section (level 1), points in
  // increasing curvature, the first point the origin.
  std::array<int, kMaxSections> MCPTS{};  // number of points
  GrowingTable<std::array<double, kMaxCurvePoints>, kMaxSections>
      MCPHI;  // curvature (rad/in / rad/m)
  GrowingTable<std::array<double, kMaxCurvePoints>, kMaxSections> MCMOM;  // moment (in*lb / kN*m)

  // XSHEAD and the names
  std::array<std::array<int, 2>, kMaxSections> XSHEADI{};  // first two XSHEAD integers, not used
  std::array<int, kMaxSections> KSHAPE{};                  // elastic shape code 0..6
  std::array<std::string, kMaxSections> XSNAME;            // section name, 80 characters

  // Elastic fields at the top and the bottom (a copy of the top when not tapered)
  GrowingTable<ElasticFields, kMaxSections> TOP;  // XSTOP1 and XSTOP2 reals
  GrowingTable<ElasticFields, kMaxSections> BOT;  // XSBOT1 and XSBOT2 reals

  // XSCAT and XSCATNAME
  std::array<int, kMaxSections> KAISC{};     // AISC shape code
  std::array<double, kMaxSections> TPIPE{};  // pipe wall thickness (in / mm)
  std::array<int, kMaxSections> KDIAM{};     // not 0: DEQ is the external diameter
  std::array<int, kMaxSections> KSPSRC{};    // sheet-pile source: 0 USS, 1 NUCOR, else user
  std::array<int, kMaxSections> KSPTYP{};    // sheet-pile type code of its source
  std::array<std::array<int, 4>, kMaxSections> XSCATI{};  // the four XSCAT integers not used
  std::array<std::string, kMaxSections> XSCATNAME;        // catalogue name, 80 characters

  GrowingTable<NonlinearSection, kMaxSections> NL;  // nonlinear section records

  // User-defined EI sets
  int UEIHEAD = 0;                           // UEIHEAD integer, not used
  std::array<double, kMaxEiSets> UTHRUST{};  // axial thrust of the set (lb / kN)
  std::array<int, kMaxEiSets> UEICNT1{};     // first UEICOUNT integer, not used
  std::array<int, kMaxEiSets> UNEIPT{};      // number of points of the set
  GrowingTable<std::array<double, kMaxSetPoints>, kMaxEiSets> UMOM;  // moment (in*lb / kN*m)
  GrowingTable<std::array<double, kMaxSetPoints>, kMaxEiSets> UPHI;  // curvature (rad/in / rad/m)

  // Generated EI table of each cross section; level 1 is MCPTS/MCPHI/MCMOM.
  std::array<int, kMaxSections> GEIHEAD1{};  // first GEIHEAD integer, not used
  std::array<int, kMaxSections> NLEV{};      // number of thrust levels
  GrowingTable<std::array<double, kMaxLevels>, kMaxSections>
      THRUST1;  // thrust of the level (lb / kN)
  GrowingTable<std::array<double, kMaxLevels>, kMaxSections> THRUST2;  // second thrust, not used
  GrowingTable<std::array<int, kMaxLevels>, kMaxSections>
      GEICNT1;  // first GEICOUNT integer, not used
  GrowingTable<std::array<int, kMaxLevels>, kMaxSections> NEIPT;  // points of the level
  // Points of levels 2 and higher, not used by the solver: level L point p at
  // (L-2)*kMaxCurvePoints + p-1, the storage grown as levels are read.
  std::array<std::vector<double>, kMaxSections> UPPERMOM;  // moment
  std::array<std::vector<double>, kMaxSections> UPPERPHI;  // curvature
};

}  // namespace korven
