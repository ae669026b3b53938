// Working data of one p-y generation and the services the soil criteria
// share. Internal to the generator.
#pragma once

#include <algorithm>
#include <array>
#include <string>

#include "engine/constants.h"
#include "engine/files.h"
#include "input/soil_tables.h"

namespace korven {
struct Store;

inline constexpr int kMaxPyLayers = kMaxSoilLayers;
inline constexpr int kCurvesPerLayer = 5;
inline constexpr int kMaxGenCurves = kCurvesPerLayer * kMaxPyLayers;
inline constexpr int kMaxStrengthPoints = 2 * kMaxPyLayers;
inline constexpr int kMaxWeightPoints = 2 * kMaxSoilLayers + 2;
inline constexpr int kCurvePoints = 17;  // points of one side of a generated curve

// Columns of the strength distribution.
enum class Strength { C, PHI, E50, KPY, KOPT };

// The p-y layers of a problem and their distributions. Depths are below the
// excavation line unless named otherwise; arrays from entry 0 (layer n is
// entry n-1).
struct PyLayers {
  int NPYL = 0;                               // number of p-y layers
  std::array<double, kMaxPyLayers> ZT{};      // top of the p-y layer (in / m)
  std::array<double, kMaxPyLayers> ZB{};      // bottom of the p-y layer (in / m)
  std::array<int, kMaxPyLayers> LTPY{};       // soil type of the p-y layer
  std::array<int, kMaxPyLayers> LSOIL{};      // soil layer (0-based) of the p-y layer
  std::array<double, kMaxPyLayers> KPYTOP{};  // KPY at the top, as the echo prints it

  int NSD = 0;  // strength points: 2n-1 top and 2n bottom of p-y layer n
  std::array<double, kMaxStrengthPoints> SDZ{};     // depth (in / m)
  std::array<double, kMaxStrengthPoints> SDC{};     // cohesion (psi / kPa)
  std::array<double, kMaxStrengthPoints> SDPHI{};   // friction angle (rad)
  std::array<double, kMaxStrengthPoints> SDE50{};   // strain factor (-)
  std::array<double, kMaxStrengthPoints> SDKPY{};   // modulus of subgrade reaction (lb/in3 / kN/m3)
  std::array<double, kMaxStrengthPoints> SDKOPT{};  // seventh value

  int NWD = 0;                                 // weight points
  std::array<double, kMaxWeightPoints> WDZ{};  // depth (in / m)
  std::array<double, kMaxWeightPoints> WDG{};  // effective unit weight (lb/in3 / kN/m3)

  int NPY = 0;                               // generated curves, 5 per p-y layer
  std::array<double, kMaxGenCurves> DPY{};   // depth of the curve (in / m)
  std::array<double, kMaxPyLayers> PUSUM{};  // resistance summed over the layer (lb / kN)
  std::array<double, kMaxPyLayers> ZEQ{};    // equivalent depth of the layer (in / m)
};

// Cuts the soil below the excavation line into p-y layers with their curve
// depths and distributions (PHI in radians).
PyLayers PYLAYERS(Store& store);

// Strength value at depth D; stops the run beyond the last point.
// Depth of a curve below the soil surface of one side: D below the
// excavation line in front of the wall, D + HF - LTOP(1) behind it. A curve
// above the side's soil surface is computed as at that surface: no soil
// lies over it.
inline double side_depth(const SoilTables& s, double D, bool excavation) {
  return std::max(excavation ? D : D + s.HF - (s.NL > 0 ? s.LTOP[0] : 0.0), 0.0);
}

// Depth that enters the ultimate resistance of p-y layer n: x itself in the
// first layer, x below the layer top plus its equivalent depth below it;
// never above the side's surface.
inline double resistance_depth(const PyLayers& L, int n, double x) {
  return n == 0 ? x : std::max(x - L.ZT[n] + L.ZEQ[n], 0.0);
}

// Sum of the resistance sums of the p-y layers above layer n, from which a
// layer's equivalent depth is found.
inline double resistance_above(const PyLayers& L, int n) {
  double S = 0.0;
  for (int m = 0; m < n; ++m) S += L.PUSUM[m];
  return S;
}

double strength_at(const Store& store, const PyLayers& L, Strength col, double D);

// Side-profile integrals at depth x below the ground surface of the side.
double GAMBAK(Store& store, double x);
double GAMEXC(Store& store, double x);
double SIGEXC(Store& store, double x);
double SIGBAK(Store& store, double x);

// p- and y-multipliers at depth X below the top of the wall.
double PFACT(const Store& store, double X);
double YFACT(const Store& store, double X);

// One side of one generated curve, as a criterion computes it.
struct SideCurve {
  std::array<double, kCurvePoints> y{};    // deflections (in / m)
  std::array<double, kCurvePoints> p{};    // resistances per length (lb/in / kN/m)
  std::array<bool, kCurvePoints> small{};  // point replaced by the initial modulus line
  double modulus = 0.0;                    // that modulus (lb/in2 / kN/m2)
};

// The layouts of a point line of the p-y curve file: the point number, then
// p and y.
enum class PointLine {
  k1PE,  // I5,2(1X,1PE10.3)
  kE,    // I5,2(2X,E10.3)
};
inline constexpr PointLine kPointLine1PE = PointLine::k1PE;
inline constexpr PointLine kPointLineE = PointLine::kE;

// Writes the 17 file lines of one side, p times pf and y times yf.
// Ends the run when a point of a side's curve at depth X, scaled by its
// multipliers, is not a finite number, naming the input field behind it.
void check_side_points(const Store& store, const SideCurve& c, double pf, double yf, double X);
void write_point_lines(OutFile& file, const SideCurve& s, double pf, double yf, PointLine layout);

// Writes the 17 points of one side: report point lines ("1X,20X,2F20.3"),
// warnings, the multiplier line, and the file lines in the layout given.
void write_side_points(Store& store, OutFile& file, const SideCurve& s, double X,
                       PointLine file_line);
// The same with the report point line in the layout given: one line of the
// two reals y and p, without a scale factor, as the lines of a side are
// written through it together.
void write_side_points(Store& store, OutFile& file, const SideCurve& s, double X,
                       PointLine file_line, const char* report_layout);

// One side of a soft clay curve with the values it was built from.
struct SoftClaySide {
  double pu = 0.0;   // ultimate resistance (lb/in / kN/m)
  double y50 = 0.0;  // deflection at half the ultimate resistance (in / m)
  double Es = 0.0;   // initial modulus below TOLY (lb/in2 / kN/m2)
  double xr = 0.0;   // transition depth (in / m)
  double v = 0.0;    // plateau resistance for the layer sum (lb/in / kN/m)
  SideCurve curve;   // the 17 points before the multipliers
};

// Soft clay at depth x below the side's surface (z in the wedge factor), with
// cohesion c, mean effective unit weight gam and strain factor e50 > 0.
SoftClaySide soft_clay_side(Store& store, bool excavation, double x, double z, double c, double gam,
                            double e50);
// Strain factor of a clay without one, by its cohesion.
double default_e50(int iunit, double c);
// Equivalent depth of a soft clay layer below layers of resistance S.
double soft_clay_eqdepth(const Store& store, double c, double gam, double b, double S);

// Factors A and B of the sand curve at x/b' (static, or cyclic for KCYC 0).
struct SandFactors {
  double A = 0.0;  // ultimate resistance factor (-)
  double B = 0.0;  // resistance factor at ym (-)
};
SandFactors sand_factors(int kcyc, double r);

// One side of a sand curve with the values it was built from.
struct SandSide {
  double pst = 0.0;   // shallow (wedge) ultimate resistance (lb/in / kN/m)
  double psd = 0.0;   // deep (flow-around) ultimate resistance (lb/in / kN/m)
  double pu = 0.0;    // ultimate resistance used (lb/in / kN/m)
  double A = 0.0;     // factor of pa (-)
  double B = 0.0;     // factor of pm (-)
  double pa = 0.0;    // plateau resistance A*pu (lb/in / kN/m)
  double pm = 0.0;    // resistance at ym, B*pu (lb/in / kN/m)
  double yk = 0.0;    // end of the initial straight line (in / m)
  double ym = 0.0;    // end of the parabola (in / m)
  double yu = 0.0;    // start of the plateau (in / m)
  double m = 0.0;     // slope between ym and yu (lb/in2 / kN/m2)
  double nn = 0.0;    // exponent of the parabola p = C*y^(1/nn) (-)
  double C = 0.0;     // coefficient of the parabola
  bool live = false;  // false: no depth, stiffness or strength, p = 0 throughout
  SideCurve curve;    // the 17 points before the multipliers
};

// Sand at depth x below the side's surface (z in the resistance formulas),
// friction angle phi (rad), mean effective unit weight gam and modulus k.
SandSide sand_side(Store& store, bool excavation, double x, double z, double phi, double gam,
                   double k);
// Modulus of subgrade reaction k, or the default by friction angle and by
// the excavation side's unit weight (submerged or not) when k is below 1e-14.
double sand_kpy(int iunit, double phi, double gam, double k);
// Width b' of the factor tables and of the deflections: WP, or one foot for
// a continuous wall.
double sand_table_width(const Store& store);
// Angles and earth pressure coefficients of a friction angle phi (rad), with
// the value of pi the criterion works with.
struct SandAngles {
  double phi = 0.0;    // friction angle (rad)
  double alpha = 0.0;  // phi/2 (rad)
  double beta = 0.0;   // pi/4 + phi/2 (rad)
  double ka = 0.0;     // active coefficient tan^2(pi/4 - phi/2) (-)
  double kp = 0.0;     // passive coefficient tan^2(beta) (-)
};
SandAngles sand_angles(double phi, double pi);
// Wedge (shallow) and flow-around (deep) ultimate resistance of sand.
struct SandUltimate {
  double pst = 0.0;  // shallow resistance (lb/in / kN/m)
  double psd = 0.0;  // deep resistance (lb/in / kN/m)
};
// At depth z with unit weight gam and width b; ka is the active coefficient
// of the wedge; theta > 0 takes the wedge under ground sloping at theta (rad).
SandUltimate sand_ultimate(const SandAngles& a, double gam, double z, double b, double ka,
                           double theta);
// Coulomb passive coefficient of a vertical wall with wall friction d (cosine
// cos_d) and ground slope theta; a wedge that does not close ends the run,
// naming the criterion what.
double coulomb_passive(double phi, double d, double cos_d, double theta, const std::string& what);
// Coefficients of the equivalent depth of a frictional layer: shallow
// resistance gam*b^2*(c1*z/b + c2*(z/b)^2), deep gam*z*b*cd, meeting at zc.
struct SandDepthTerms {
  double c1 = 0.0, c2 = 0.0, cd = 0.0, zc = 0.0;  // (-), (-), (-), (in / m)
};
SandDepthTerms sand_depth_terms(const SandAngles& a, double b);
// Equivalent depth of a sand layer below layers of resistance S; x is the
// depth of the layer's first curve.
double sand_eqdepth(const Store& store, double phi, double gam, double b, double x, double S);

// One side of a stiff clay with free water curve with the values it was
// built from.
struct StiffClaySide {
  double As = 0.0;    // static factor at x/b (-)
  double Ac = 0.0;    // cyclic factor at x/b (-)
  double pc = 0.0;    // ultimate resistance (lb/in / kN/m)
  double y50 = 0.0;   // reference deflection (in / m)
  double rate = 0.0;  // residual fraction of pc for the layer sum (-)
  SideCurve curve;    // the 17 points before the multipliers
};
// Default strain factor and subgrade modulus of a stiff clay, by cohesion.
struct StiffClayDefaults {
  double e50 = 0.0;  // strain factor (-)
  double kpy = 0.0;  // modulus of subgrade reaction (lb/in3 / kN/m3)
};
StiffClayDefaults stiff_clay_defaults(int iunit, double c);
// Factors As and Ac of stiff clay with free water at x/b.
double stiff_clay_as(double r);
double stiff_clay_ac(double r);
// Mean cohesion of p-y layer n from its top down to D.
double layer_mean_strength(const PyLayers& L, int n, double D);
// Stiff clay with free water at depth x below the side's surface, with
// cohesion c, average cohesion ca, mean effective unit weight gam, strain
// factor e50 > 0 and subgrade modulus k.
StiffClaySide stiff_clay_wet_side(Store& store, bool excavation, double x, double c, double ca,
                                  double gam, double e50, double k);

// One side of a stiff clay without free water curve with the values it was
// built from.
struct StiffClayDrySide {
  double pu = 0.0;   // ultimate resistance (lb/in / kN/m)
  double y50 = 0.0;  // deflection at half the ultimate resistance (in / m)
  double L = 0.0;    // base-10 logarithm of the number of cycles (-)
  SideCurve curve;   // the 17 points before the multipliers
};
// Mean cohesion of p-y layer n down to D, with the report warning when D
// lies below the strength distribution.
double stiff_clay_dry_mean(Store& store, const PyLayers& L, int n, double D);
// Stiff clay without free water at depth x below the side's surface (z in
// the wedge), cohesion c, average cohesion ca, mean effective unit weight
// gam and strain factor e50 > 0. Static loading sets NCYC to 1.
StiffClayDrySide stiff_clay_dry_side(Store& store, bool excavation, double x, double z, double c,
                                     double ca, double gam, double e50);
// Equivalent depth of a stiff clay without free water layer below layers of
// resistance S.
double stiff_clay_dry_eqdepth(double c, double gam, double b, double S);

// Rock: one side at depth x with half the compressive strength su, mean
// effective unit weight gam and width b; the p-multiplier pf acts on the two
// rising segments, not on the residual. Deflections before the y-multiplier.
SideCurve rock_side(double su, double gam, double b, double x, double pf);

// One side of a weak rock curve with the values it was built from.
struct WeakRockSide {
  double alpha = 0.0;  // strength reduction by the rock quality (-)
  double pu = 0.0;     // ultimate resistance (lb/in / kN/m)
  double Kmi = 0.0;    // initial modulus of the rock mass (lb/in2 / kN/m2)
  double yrm = 0.0;    // reference deflection krm*b (in / m)
  double yA = 0.0;     // end of the linear segment (in / m)
  SideCurve curve;     // the 17 points before the multipliers
};
// Weak rock of mean strength qa, rock quality rqd (%), strain factor krm > 0
// and modulus eu > 0, at depth xr into the rock, width b.
WeakRockSide weak_rock_side(double qa, double rqd, double krm, double eu, double xr, double b);
// Mean compressive strength of p-y layer n (0-based) from its top down to D.
double weak_rock_mean_strength(const Store& store, const PyLayers& L, int n, double D, double qu);
// Depth into the rock at depth x of p-y layer n, counting the rock layers
// directly above.
double weak_rock_depth(const PyLayers& L, int n, double x);

// The criteria.
void SOFTCL(Store& store, PyLayers& L, OutFile& file, int n, int first, int last);
void SAND(Store& store, PyLayers& L, OutFile& file, int n, int first, int last);
void STIFFW(Store& store, PyLayers& L, OutFile& file, int n, int first, int last);
void STIFFD(Store& store, PyLayers& L, OutFile& file, int n, int first, int last);
void ROCK(Store& store, PyLayers& L, OutFile& file, int n, int first, int last);
void WEAKRK(Store& store, PyLayers& L, OutFile& file, int n, int first, int last);

// Silt (cohesion and friction): default modulus of subgrade reaction by
// cohesion and friction angle, and the side's unit weight (submerged or not).
double silt_default_kpy(int iunit, double c, double phi, double gam);
// One side of a silt curve with the values it was built from.
struct SiltSide {
  double ps = 0.0;  // frictional ultimate resistance (lb/in / kN/m)
  double pc = 0.0;  // cohesive ultimate resistance (lb/in / kN/m)
  double A = 0.0;   // factor of pa (-)
  double B = 0.0;   // sand factor at ym, printed only (-)
  double pa = 0.0;  // plateau resistance A*ps (lb/in / kN/m)
  double pm = 0.0;  // resistance at ym, 1.5*ps + pc (lb/in / kN/m)
  double kz = 0.0;  // slope of the initial line (lb/in2 / kN/m2)
  double ym = 0.0;  // deflection of pm (in / m)
  double yu = 0.0;  // deflection where the plateau starts (in / m)
  double m = 0.0;   // slope between ym and yu (lb/in2 / kN/m2)
  double nn = 0.0;  // exponent of the parabola p = C*y^(1/nn) (-)
  double C = 0.0;   // coefficient of the parabola
  double yk = 0.0;  // end of the initial line on the parabola (in / m)
  double yi = 0.0;  // initial line meets the line through (ym, pm) (in / m)
  double yf = 0.0;  // initial line reaches pa (in / m)
  int shape = 0;    // 1 sand shape, 2 two lines, 3 elastic-plastic; 0 no resistance
  SideCurve curve;  // the 17 points before the multipliers
};
// Silt at depth x below the side's surface, z in the resistance formulas,
// friction angle phi (rad), cohesion c, mean effective unit weight gam and
// modulus k.
SiltSide silt_side(Store& store, bool excavation, double x, double z, double phi, double c,
                   double gam, double k);
// Equivalent depth of a silt layer below layers of resistance S; x is the
// depth of the layer's first curve.
double silt_eqdepth(const Store& store, double phi, double c, double gam, double b, double x,
                    double S);
void SILT(Store& store, PyLayers& L, OutFile& file, int n, int first, int last);

}  // namespace korven
