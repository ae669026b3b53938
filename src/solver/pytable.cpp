#include "solver/pytable.h"

#include <string>

#include "engine/run_end.h"
#include "engine/store.h"

namespace korven {

PyLine eval_py_curve(const PyTable& py, int c, double y) {
  const int n = py.NPTS[c];
  const auto& yp = py.YP[c];
  const auto& pp = py.PP[c];
  PyLine line;
  if (n < 2) return line;  // no segment; the readers reject such curves
  // Segment (k-1, k), 0-based: the first point from the second on at or
  // beyond y, else the last segment.
  int k = n - 1;
  if (n > 2) {
    for (int i = 1; i < n; ++i) {
      if (y <= yp[i]) {
        k = i;
        break;
      }
    }
  }
  if (yp[k] == yp[k - 1]) return line;
  const double sigma = (pp[k] - pp[k - 1]) / (yp[k] - yp[k - 1]);
  line.K = -sigma;
  line.I = pp[k - 1] - sigma * yp[k - 1];
  line.p = pp[k - 1] + sigma * (y - yp[k - 1]);
  return line;
}

void read_user_py_curves(Store& store) {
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
  run.plot.print_free({c.IUNIT, nupy});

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
    run.plot.print_free({sta, npts});

    const int contd = sta * h >= c.ZWIDTH ? 1 : 0;
    py.CONTD[i] = contd;
    rep.print("/,/,A", {"     FROM TO CONTD      P-MULTIPLIER  Y-MULTIPLIER      POINTS     "});
    if (cprev == 1) {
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
      run.plot.print_free({y, p});
      rep.print("17X,1P,E10.3,10X,1P,E10.3", {y, p});
      py.YP[i][k] = y;
      py.PP[i][k] = p * h;
    }
  }
  py.NCURVE = nupy;
}

}  // namespace korven
