// Load rows, restraint rows, tie backs, struts and wales, the
// concentrated-moment table, and the support values that the apparent
// pressure diagrams and the results block take from them.
// Tables are stored from entry 0: row, support or record k is entry k-1.
#pragma once

#include <array>

namespace korven {

inline constexpr int kMaxLoadRows = 50;       // LOADROW records
inline constexpr int kMaxRestraintRows = 20;  // RESTRAINT records
inline constexpr int kMaxSupports = 20;       // tie backs and struts together
inline constexpr int kMaxWaleRecords = 20;    // WALEREC records

// One LOADROW record as read.
struct LoadRow {
  int KROW = 0;        // 1: stands alone; 2: continued by the next row
  int IFROM = 0;       // first station
  int ITO = 0;         // last station
  double QLOAD = 0.0;  // transverse load per station (lb / kN)
  double TLOAD = 0.0;  // concentrated moment per station (in*lb / kN*m)
  double PLOAD = 0.0;  // axial load as given, compression positive (lb / kN)
};

// One RESTRAINT record as read; the results use the row's own values.
struct RestraintRow {
  int IFROM = 0;       // first station
  int ITO = 0;         // last station
  int KROW = 0;        // 1: stands alone; 2: continued by the next row
  double SREST = 0.0;  // transverse spring stiffness per station (lb/in / kN/m)
  double RREST = 0.0;  // rotational spring stiffness per station (in*lb/rad / kN*m/rad)
};

// One tie back or strut: the record, the spring and load it puts on its
// station, and its forces after the last solve.
struct Support {
  int STA = 0;             // station of the connection, 0..NINC
  double DEPTH = 0.0;      // depth of the connection below the top (ft / m)
  double AREA = 0.0;       // cross-section area of one support (in^2 / m^2)
  double EMOD = 0.0;       // elastic modulus (lb/in^2 / kN/m^2)
  double ULEN = 0.0;       // unbonded (free) length (ft / m)
  double ANGLE = 0.0;      // inclination to the horizontal (degrees)
  double SPACING = 0.0;    // horizontal spacing along the wall (ft / m)
  double PRESTRESS = 0.0;  // lock-off force of one tie back; 0 for a strut (lb / kN)
  double THETA = 0.0;      // inclination in radians, with pi as 3.1416 single precision
  double SSUP = 0.0;       // horizontal spring stiffness per station, width WREF (lb/in / kN/m)
  double QSUP = 0.0;       // prestress load per station, toward the retained side (lb / kN)

  // Results of the last solve
  double HFORCE = 0.0;  // HOR.FORCE/STA.: QSUP - SSUP*Y(STA) (lb / kN)
  double FSTA = 0.0;    // FORCE/STA.: HFORCE/cos(THETA) (lb / kN)
  double FSUP = 0.0;    // FORCE/TIE BACK or FORCE/STRUT: force of one support (lb / kN)
  double WREACT = 0.0;  // wale HORIZ. REACT.: |HFORCE| per support spacing (lb / kN)
  double WEQDL = 0.0;   // wale EQ. DL: WREACT/SPACING (lb/ft / kN/m)
  double WMOM = 0.0;    // wale MAX. MOMENT (lb*ft / kN*m)
};

// One WALEREC record: read and not used by the engine.
struct WaleRecord {
  int IW = 0;       // first value (integer)
  double W1 = 0.0;  // second value
  double W2 = 0.0;  // third value
  double W3 = 0.0;  // fourth value
};

struct RowTables {
  int NROW = 0;                              // number of LOADROW records of the problem
  std::array<LoadRow, kMaxLoadRows> load{};  // load rows in input order

  // Concentrated-moment table, one entry per load row (used by BCDERIV on its
  // first NROW entries). Rows without a moment hold station 0 and 0.0.
  std::array<int, kMaxLoadRows> MSTA{};     // station IFROM of the row
  std::array<double, kMaxLoadRows> MVAL{};  // TLOAD/(2h) (lb / kN)

  int NREST = 0;                                       // number of RESTRAINT records
  std::array<RestraintRow, kMaxRestraintRows> rest{};  // restraint rows in input order

  int NSUP = 0;  // supports in the table: NTIE tie backs, then NSTRUT struts
  std::array<Support, kMaxSupports> sup{};  // tie backs first, struts after them

  int NWREC = 0;                                   // number of WALEREC records
  std::array<WaleRecord, kMaxWaleRecords> wale{};  // wale records as read

  // Hinge model: stations whose EI is set to 0 after every EISTA that
  // follows a solve (tie backs and struts after the first of each kind).
  int NHINGE = 0;                             // number of hinge stations
  std::array<int, kMaxSupports> HINGE_STA{};  // hinge stations

  // Support geometry for the apparent-pressure diagrams, set for every
  // problem from its tie backs and struts.
  int NSUPROW = 0;     // support levels ns: NTIE + NSTRUT
  double DSUP1 = 0.0;  // depth of the uppermost tie back or strut, STA*h; 0 without one (in / m)
  double DSUPN = 0.0;  // depth of the lowest tie back or strut, STA*h; 0 without one (in / m)
};

}  // namespace korven
