#include "solver/pytable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "engine/run_end.h"
#include "engine/store.h"
#include "input/number_file.h"
#include "report/format.h"

namespace korven {

PyLine eval_py_curve(const PyTable& py, int c, double y) {
  int seg = 0;
  return eval_py_curve(py, c, y, seg);
}

void read_user_py_curves(Store& store, bool mixed) {
  const ControlTables& c = store.control;
  const UnitLabels& u = c.labels;
  PyTable& py = store.py;
  RunState& run = store.run;
  OutFile& rep = run.report;
  const std::string stars(50, '*');

  rep.print("/,/,6X,A", {stars});
  rep.print("A", {"      *     INPUTTED  SOIL RESISTANCE (P-Y) CURVES     *"});
  rep.print("6X,A", {stars});
  rep.print("");

  const int nupy = c.NUPY;
  if (nupy > kMaxPyCurves) error_stop(kTooMuchData);
  py.NCURVE = 0;  // until every curve of this problem is read
  // With generated curves the plot-data lines come with the read-back.
  if (!mixed) run.plot.print_free({c.IUNIT, nupy});

  const double h = c.DX;
  int cprev = 0;
  for (int i = 0; i < nupy; ++i) {
    // Read into copies (an omitted value keeps the table's) and store them
    // only once checked, so the table never holds a curve it cannot walk.
    int sta = py.STA[i];
    int npts = py.NPTS[i];
    double pmult = py.PMULT[i];
    double ymult = py.YMULT[i];
    run.input.read("PYUSER", {sta, npts, pmult, ymult});
    const std::string curve = "p-y curve " + std::to_string(i + 1) + " (PYUSER)";
    if (npts > kMaxPyPoints) error_stop(kTooMuchData);
    if (npts < 2) {
      input_error(curve + " has " + std::to_string(npts) +
                  " points; a p-y curve needs at least 2 points");
    }
    if (sta < 0 || sta > c.NINC) {
      input_error(curve + " is at station " + std::to_string(sta) +
                  ", outside the wall (stations 0 to " + std::to_string(c.NINC) + ")");
    }
    py.STA[i] = sta;
    py.NPTS[i] = npts;
    py.PMULT[i] = pmult;
    py.YMULT[i] = ymult;
    if (!mixed) run.plot.print_free({sta, npts});

    // Every curve of a mixed table is continued to the next one.
    const int contd = mixed || sta * h >= c.ZWIDTH ? 1 : 0;
    py.CONTD[i] = contd;
    rep.print("/,/,A", {"     FROM TO CONTD      P-MULTIPLIER  Y-MULTIPLIER      POINTS     "});
    if (cprev == 1 || mixed) {
      rep.print("9X,I4,I3,5X,1P,2E14.3,1(10X,I3)", {sta, contd, pmult, ymult, npts});
    } else if (contd == 1) {
      rep.print("5X,I4,4X,I3,5X,1P,2E14.3,1(10X,I3)", {sta, contd, pmult, ymult, npts});
    } else {
      rep.print("5X,2I4,I3,5X,2E14.3,1(8X,I4)", {sta, sta, contd, pmult, ymult, npts});
    }
    cprev = contd;

    rep.print("");
    rep.print("18X,'    Y    ',12X,'   P    '");
    rep.print("18X,2X,A3,16X,A4,A1,A2", {u.ULEN3, u.UFOR4, u.USLASH, u.ULEN2});
    rep.print("18X,'---------',12X,'--------'");
    for (int k = 0; k < npts; ++k) {
      run.input.read("PYPOINT", {py.YIN, py.PIN});
      const double y = py.YIN * ymult;
      const double p = py.PIN * pmult;
      if (!mixed) run.plot.print_free({y, p});
      rep.print("17X,1P,E10.3,10X,1P,E10.3", {y, p});
      // A mixed table takes h with the generated curves at the read-back.
      py.YP[i][k] = y;
      py.PP[i][k] = mixed ? p : p * h;
    }
  }
  py.NCURVE = nupy;
}

namespace {

[[noreturn]] void bad_py_file(const Store& store, int curve) {
  input_error("the p-y curve file '" + store.run.py_path + "' does not hold curve " +
              std::to_string(curve + 1) + " as it was written");
}

}  // namespace

void read_back_py_curves(Store& store) {
  const ControlTables& c = store.control;
  PyTable& py = store.py;
  RunState& run = store.run;
  const double h = c.DX;
  NumberFile file;  // logical file 8
  const std::optional<std::string>& kept = run.texts[static_cast<int>(OutputKind::Py)];
  if (kept.has_value()) {
    file.open_text(*kept);
  } else if (!file.open(run.py_path)) {
    input_error("cannot open the p-y curve file '" + run.py_path + "'");
  }
  py.NCURVE = 0;  // until every curve of the file is read
  int count = 0;
  file.read("P-Y CURVE FILE COUNT", {count});
  console(store, ConsoleText::Note, free_line({count}));
  const int nupy = std::max(c.NUPY, 0);
  // Soil springs lead the file but are not p-y curves of the plot data.
  const bool springs = c.KEP == 4 && nupy > 0;
  run.plot.print_free({c.IUNIT, springs ? count - nupy : count});
  if (count > kMaxPyCurves) error_stop(kTooMuchData);
  if (count < 0) quiet_end();
  if (count < nupy) bad_py_file(store, count);
  std::string points;
  for (int i = 0; i < count; ++i) {
    py.CONTD[i] = 1;
    if (i < nupy) {
      // A user curve: the table already holds its points.
      int sta = 0, m = 0;
      file.read("P-Y CURVE FILE USER CURVE", {sta, m});
      if (sta != py.STA[i] || m != py.NPTS[i]) bad_py_file(store, i);
      for (int k = 0; k < m; ++k) {
        int r = 0;
        double p = 0.0, y = 0.0;
        file.read_point("P-Y CURVE FILE POINT", r, p, y);
      }
      py.DEPTH[i] = sta * h;
      if (springs) continue;
      run.plot.print("1X,F10.2,1X,I5", {sta * h, m});
    } else {
      double z = 0.0;
      int m = 0;
      file.read("P-Y CURVE FILE CURVE", {z, m});
      if (m != 2 * kGenSidePoints) bad_py_file(store, i);
      const double st = std::round(z / h);
      if (!(std::fabs(st) <= 1.0e6)) bad_py_file(store, i);
      py.STA[i] = static_cast<int>(st);
      py.NPTS[i] = kGenCurvePoints;
      py.DEPTH[i] = z;
      run.plot.print("1X,F10.2,1X,I5", {z, kGenCurvePoints});
      std::array<double, 2 * kGenSidePoints + 1> p{}, y{};  // records 1..34
      for (int r = 1; r <= 2 * kGenSidePoints; ++r) {
        int k = 0;
        file.read_point("P-Y CURVE FILE POINT", k, p[r], y[r]);
      }
      // Backfill points mirrored to negative deflection, deepest first, then
      // the excavation points from the second on with the resistance negated.
      auto& Y = py.YP[i];
      auto& P = py.PP[i];
      for (int k = 1; k <= kGenSidePoints; ++k) {
        Y[k - 1] = -y[35 - k];
        P[k - 1] = p[35 - k];
      }
      Y[17] = y[2];
      P[17] = -p[2];
      for (int k = 19; k <= kGenCurvePoints; ++k) {
        Y[k - 1] = y[k - 16];
        P[k - 1] = -p[k - 16];
      }
    }
    // The curve's plot-data point lines in one piece.
    points.clear();
    for (int k = 0; k < py.NPTS[i]; ++k) free_line_to(points, {py.YP[i][k], py.PP[i][k]});
    run.plot.put(points);
  }
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < py.NPTS[i]; ++k) py.PP[i][k] *= h;
  }
  py.NCURVE = count;
  file.close();
}

}  // namespace korven
