/*
 * Renders a problem's plot data as inline SVG inside HTML fragments. There are two panels: a p-y
 * panel of curves with a legend, and a depth panel that sets a wall column beside charts of
 * deflection, moment, shear, soil reaction and earth pressure. Every chart in a depth panel maps
 * depth through one DepthAxis, so grid lines and the excavation, water and support marks line up
 * across the row. Each value chart sizes its own value axis with nice_ticks and axis_power.
 * depth_panel gathers marks from a solved summary and the supports, and overlays an earlier
 * problem's series when its units match.
 */
#include "results/charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "results/text.h"

namespace korven::results {
namespace {

// Chart geometry, in SVG user units.
constexpr double kChartW = 170;  // width of one depth chart
constexpr double kAxisW = 118;   // width of the wall column, which carries the depth labels
constexpr double kChartH = 560;  // height of every depth chart
constexpr double kTop = 54;      // room above the plot for the title and the value ticks
// So the depth plot runs from y 54 to y 552, 498 units tall, in every depth chart.
constexpr double kBottom = 8;    // room below the plot
constexpr double kSide = 12;     // room left and right of a value chart's plot

// Curves take colours by index modulo 10, so an eleventh p-y curve repeats the first colour, in
// both the chart and the legend.
const char* const kPalette[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
                                "#8c564b", "#e377c2", "#17becf", "#7f7f7f", "#bcbd22"};

// A coordinate with two decimals: enough for a screen and a printer.
std::string xy(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Ticks at round numbers (1, 2, 2.5 or 5 times a power of ten) covering [lo, hi].
struct Ticks {
  // lo and hi are whole multiples of step and enclose the range asked for; the drawing loops walk
  // from lo to hi by step.
  double lo, hi, step;
};

// Example with lo 0, hi 7.3 and target 4: raw is 1.825 and mag is 1, so step is 2, the first
// factor not below raw, and the ticks run from 0 to 8.
Ticks nice_ticks(double lo, double hi, int target = 4) {
  // A range without width, such as all-zero values, is widened first: lo = hi = 0 becomes [-1, 1]
  // with step 0.5, and lo = hi = 4 becomes [2, 6] with step 1.
  if (!(hi > lo)) {
    const double pad = lo == 0 ? 1 : std::fabs(lo) * 0.5;
    lo -= pad;
    hi += pad;
  }
  const double raw = (hi - lo) / target;
  // mag is the power of ten at or below raw, so raw / mag lies in [1, 10) and the factor 10 always
  // ends the search.
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  double step = mag;
  for (double f : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = f * mag;
    if (step >= raw) break;
  }
  // The 1e-9 nudges keep a bound that already sits on a step, up to rounding, from moving out by a
  // whole extra step.
  return {std::floor(lo / step + 1e-9) * step, std::ceil(hi / step - 1e-9) * step, step};
}

// Power of ten by which an axis shows its values, so that labels stay short.
int axis_power(double lo, double hi) {
  // Within [0.01, 10000) labels are shown as they are. Otherwise the power is floor(log10(m) / 3)
  // * 3, so m 25000 gives 3 and m 0.004 gives -3.
  const double m = std::max(std::fabs(lo), std::fabs(hi));
  if (m == 0 || (m >= 0.01 && m < 10000)) return 0;
  return static_cast<int>(std::floor(std::log10(m) / 3)) * 3;
}

// "×10⁻³ " and the like, with superscript digits.
std::string power_text(int p) {
  // Example: p -3 gives the times sign, 10, a superscript minus and a superscript 3, then a space
  // that separates it from the unit name written after it.
  if (p == 0) return "";
  static const char* const kSup[] = {"\u2070", "\u00B9", "\u00B2", "\u00B3", "\u2074",
                                     "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  std::string out = "\u00D710";
  if (p < 0) out += "\u207B";
  for (char c : std::to_string(std::abs(p))) out += kSup[c - '0'];
  return out + " ";
}

// Anchor of a value tick label: the outermost ones stay inside their chart.
const char* tick_anchor(double v, const Ticks& t) {
  // Tolerances of a millionth of a step absorb the rounding that builds up as the tick loops add
  // step to lo.
  if (v <= t.lo + t.step * 1e-6) return " style=\"text-anchor:start\"";
  if (v >= t.hi - t.step * 1e-6) return " style=\"text-anchor:end\"";
  return "";
}

// Marks on the depth axis, in display depth units (ft / m).
struct Marks {
  // ground stays false unless a solved summary sets it; while it is false, the excavation and
  // water depths are not drawn in any chart.
  bool ground = false;
  double excavation = 0, water_back = 0, water_front = 0;
  struct Support {
    std::string label;
    double depth;
  };
  std::vector<Support> supports;
  std::vector<WallSectionSummary> sections;
  double length = 0;  // wall length
};

// value and depth are parallel, so point k is (value[k], depth[k]); drawing walks the length of
// value, so depth must be at least as long.
struct Series {
  std::string name;
  std::string color;
  std::vector<double> value;  // along the x axis
  std::vector<double> depth;  // display depth
};

class DepthAxis {
 public:
  // The ticks aim for about eight steps, and the 1e-9 floor keeps an empty problem from having a
  // zero range. Example: max_depth 37 gives step 5 and an axis from 0 to 40.
  explicit DepthAxis(double max_depth) : t_(nice_ticks(0, std::max(max_depth, 1e-9), 8)) {
    t_.lo = 0;
  }
  double y(double depth) const {
    // Depth grows downward: on an axis from 0 to 40, depth 0 maps to y 54, depth 20 to y 303 and
    // depth 40 to y 552.
    return kTop + (depth - t_.lo) / (t_.hi - t_.lo) * (kChartH - kTop - kBottom);
  }
  const Ticks& ticks() const { return t_; }

 private:
  Ticks t_;
};

// Draws the depth marks across a value chart between x0 and x1, leaving out any mark that lies
// outside the depth axis.
void horizontal_marks(std::ostringstream& o, const Marks& m, const DepthAxis& ax, double x0,
                      double x1) {
  auto line = [&](double d, const char* cls) {
    if (d < ax.ticks().lo || d > ax.ticks().hi) return;
    o << "<line class=\"" << cls << "\" x1=\"" << xy(x0) << "\" x2=\"" << xy(x1) << "\" y1=\""
      << xy(ax.y(d)) << "\" y2=\"" << xy(ax.y(d)) << "\"/>";
  };
  if (m.ground) {
    line(m.excavation, "mark-excavation");
    line(m.water_back, "mark-water");
    if (m.water_front != m.water_back) line(m.water_front, "mark-water");
  }
  for (const Marks::Support& s : m.supports) line(s.depth, "mark-support");
}

// One chart of values against the shared depth axis.
std::string value_chart(const std::string& id, const std::string& title, const std::string& unit,
                        const std::vector<Series>& series, const Marks& marks, const DepthAxis& ax,
                        const std::vector<Series>& previous) {
  // Both bounds start at 0, so the value axis always contains zero, where the vertical axis is
  // drawn. The earlier series widen the range too, so the overlay fits. Example: deflections from
  // 0.2 to 1.3 give [0, 1.5] with step 0.5.
  double lo = 0, hi = 0;
  for (const std::vector<Series>* group : {&series, &previous}) {
    for (const Series& s : *group) {
      for (double v : s.value) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
  }
  const Ticks t = nice_ticks(lo, hi);
  // Labels are divided by scale, and the unit line carries the matching power, so a tick at 25000
  // shows as 25 under ×10³.
  const int power = axis_power(t.lo, t.hi);
  const double scale = std::pow(10.0, power);
  const double x0 = kSide, x1 = kChartW - kSide;
  auto x = [&](double v) { return x0 + (v - t.lo) / (t.hi - t.lo) * (x1 - x0); };
  std::ostringstream o;
  o << "<svg class=\"chart depth-chart\" data-chart=\"" << id << "\" viewBox=\"0 0 " << kChartW
    << " " << kChartH << "\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-label=\""
    << html_text(title) << "\">";
  o << "<text class=\"chart-title\" x=\"" << xy(kChartW / 2) << "\" y=\"14\">" << html_text(title)
    << "</text>";
  o << "<text class=\"unit\" x=\"" << xy(kChartW / 2) << "\" y=\"27\">" << power_text(power)
    << html_text(unit) << "</text>";
  // Depth grid shared with the wall column.
  for (double d = ax.ticks().lo; d <= ax.ticks().hi + ax.ticks().step * 1e-6;
       d += ax.ticks().step) {
    o << "<line class=\"grid\" x1=\"" << xy(x0) << "\" x2=\"" << xy(x1) << "\" y1=\"" << xy(ax.y(d))
      << "\" y2=\"" << xy(ax.y(d)) << "\"/>";
  }
  // The millionth-of-a-step slack lets the last tick at t.hi be drawn despite rounding in the
  // repeated additions.
  for (double v = t.lo; v <= t.hi + t.step * 1e-6; v += t.step) {
    const double vx = x(v);
    o << "<line class=\"grid\" x1=\"" << xy(vx) << "\" x2=\"" << xy(vx) << "\" y1=\"" << xy(kTop)
      << "\" y2=\"" << xy(kChartH - kBottom) << "\"/>";
    // Every other label when they would crowd, keeping the one at zero.
    if (std::llround(v / t.step) % 2 == 0 || t.hi - t.lo <= 3.5 * t.step) {
      // Labels go on even multiples of step, or on every tick when the range spans at most 3.5
      // steps; ticks from -2.5 to 10 by 2.5 label only 0, 5 and 10. A value within a billionth of
      // a step of zero is printed as exact 0 rather than as a rounding residue.
      o << "<text class=\"tick\" x=\"" << xy(vx) << "\" y=\"" << xy(kTop - 6) << "\""
        << tick_anchor(v, t) << ">" << short_number(std::fabs(v) < t.step * 1e-9 ? 0.0 : v / scale)
        << "</text>";
    }
  }
  // The vertical axis sits at value zero, which always lies inside the ticks because the range
  // includes zero.
  o << "<g class=\"axes\"><line class=\"axis axis-x\" x1=\"" << xy(x0) << "\" x2=\"" << xy(x1)
    << "\" y1=\"" << xy(kTop) << "\" y2=\"" << xy(kTop) << "\"/>"
    << "<line class=\"axis axis-y\" x1=\"" << xy(x(0)) << "\" x2=\"" << xy(x(0)) << "\" y1=\""
    << xy(kTop) << "\" y2=\"" << xy(kChartH - kBottom) << "\"/></g>";
  horizontal_marks(o, marks, ax, x0, x1);
  // Earlier results are drawn before the current ones, so the current lines are painted on top of
  // them.
  for (const Series& s : previous) {
    o << "<polyline class=\"series previous\" data-series=\"" << html_text(s.name) << "\" stroke=\""
      << s.color << "\" points=\"";
    for (size_t k = 0; k < s.value.size(); ++k) {
      o << (k ? " " : "") << xy(x(s.value[k])) << "," << xy(ax.y(s.depth[k]));
    }
    o << "\"/>";
  }
  for (const Series& s : series) {
    o << "<polyline class=\"series\" data-series=\"" << html_text(s.name) << "\" stroke=\""
      << s.color << "\" points=\"";
    for (size_t k = 0; k < s.value.size(); ++k) {
      o << (k ? " " : "") << xy(x(s.value[k])) << "," << xy(ax.y(s.depth[k]));
    }
    o << "\"/>";
  }
  o << "</svg>";
  return o.str();
}

// The wall column: depth labels, the wall with its sections, the supports,
// the excavation line and the water tables.
std::string wall_chart(const Marks& m, const DepthAxis& ax, const char* depth_unit) {
  // The wall stands at x 84. The section bands span 7 units either side of it, and the water signs
  // and supports are placed relative to it.
  const double wx = kAxisW - 34;  // x of the wall line
  std::ostringstream o;
  o << "<svg class=\"chart depth-chart wall\" data-chart=\"wall\" viewBox=\"0 0 " << kAxisW << " "
    << kChartH << "\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-label=\"wall\">";
  o << "<text class=\"chart-title\" x=\"" << xy(kAxisW / 2) << "\" y=\"14\">Wall</text>";
  o << "<text class=\"unit\" x=\"" << xy(kAxisW / 2) << "\" y=\"27\">depth, " << depth_unit
    << "</text>";
  // The depth axis is at x 36, with tick marks from 32 to 36 and end-anchored labels at 30; the
  // 3.5 shift roughly centres the 10-unit text on its tick.
  o << "<g class=\"axes\"><line class=\"axis axis-x\" x1=\"36\" x2=\"" << xy(kAxisW - 4)
    << "\" y1=\"" << xy(kTop) << "\" y2=\"" << xy(kTop)
    << "\"/><line class=\"axis axis-y\" x1=\"36\" x2=\"36\" y1=\"" << xy(kTop) << "\" y2=\""
    << xy(kChartH - kBottom) << "\"/></g>";
  for (double d = ax.ticks().lo; d <= ax.ticks().hi + ax.ticks().step * 1e-6;
       d += ax.ticks().step) {
    o << "<line class=\"tickmark\" x1=\"32\" x2=\"36\" y1=\"" << xy(ax.y(d)) << "\" y2=\""
      << xy(ax.y(d)) << "\"/><text class=\"tick depth-tick\" x=\"30\" y=\"" << xy(ax.y(d) + 3.5)
      << "\">" << short_number(d) << "</text>";
  }
  // Wall sections as alternating bands beside the wall.
  for (size_t k = 0; k < m.sections.size(); ++k) {
    // Each band is clipped to the wall, from depth 0 down to the wall length, and dropped when
    // nothing remains; s0 and s1 alternate the two fills.
    const WallSectionSummary& s = m.sections[k];
    const double y0 = ax.y(std::max(s.top, 0.0)), y1 = ax.y(std::min(s.bottom, m.length));
    if (!(y1 > y0)) continue;
    o << "<rect class=\"section s" << (k % 2) << "\" x=\"" << xy(wx - 7) << "\" y=\"" << xy(y0)
      << "\" width=\"14\" height=\"" << xy(y1 - y0) << "\"><title>wall section " << k + 1
      << ": cross section " << s.section << "</title></rect>";
    o << "<text class=\"label\" x=\"" << xy(wx + 10) << "\" y=\"" << xy((y0 + y1) / 2 + 3)
      << "\">CS" << s.section << "</text>";
  }
  if (m.ground) {
    const double ye = ax.y(m.excavation);
    o << "<line class=\"mark-excavation\" x1=\"36\" x2=\"" << xy(wx) << "\" y1=\"" << xy(ye)
      << "\" y2=\"" << xy(ye) << "\"/><text class=\"label\" x=\"40\" y=\"" << xy(ye - 3)
      << "\">exc.</text>";
    // Each water sign is a small downward triangle whose tip marks the table: the back table's
    // sign sits right of the wall at x 102 and the front's left of it at x 46, so equal tables
    // show two signs.
    for (double w : {m.water_back, m.water_front}) {
      if (w < ax.ticks().lo || w > ax.ticks().hi) continue;
      const double yw = ax.y(w);
      o << "<path class=\"water-sign\" d=\"M" << xy(w == m.water_back ? wx + 18 : 46) << ","
        << xy(yw - 6) << " l8,0 l-4,6 z\"/>";
    }
  }
  o << "<polyline class=\"series wall-line\" points=\"" << xy(wx) << "," << xy(ax.y(0)) << " "
    << xy(wx) << "," << xy(ax.y(m.length)) << "\"/>";
  for (const Marks::Support& s : m.supports) {
    const double ys = ax.y(s.depth);
    // Each support is a short stroke rising to the right from the wall at its depth, with its
    // label below the stroke.
    o << "<path class=\"support\" d=\"M" << xy(wx) << "," << xy(ys)
      << " l22,-8\"/><text class=\"label\" x=\"" << xy(wx + 4) << "\" y=\"" << xy(ys + 11) << "\">"
      << html_text(s.label) << "</text>";
  }
  o << "</svg>";
  return o.str();
}

// A p-y curve by its depth (ft / m), or by its station when it is a user
// curve of a problem whose increment length is not known.
std::string curve_name(const PyCurve& cv, const UnitNames& u, double h) {
  // Generated curves are named by depth, and user curves by station, with a depth of station * h
  // when h is known. Example: station 12 with h 6 in English units gives station 12 (6 ft).
  if (cv.generated) return "at " + short_number(cv.depth / u.depth_div) + " " + u.depth;
  std::string name = "station " + std::to_string(cv.station);
  if (h > 0) name += " (" + short_number(cv.station * h / u.depth_div) + " " + u.depth + ")";
  return name;
}

// The p-y curves, p against y, one colour per curve.
std::string py_chart(const PlotProblem& p, const UnitNames& u, double h) {
  // Both ranges start at 0, so the origin, where the axes cross, is always inside the plot.
  double ylo = 0, yhi = 0, plo = 0, phi = 0;
  for (const PyCurve& c : p.curves) {
    for (size_t k = 0; k < c.y.size(); ++k) {
      ylo = std::min(ylo, c.y[k]);
      yhi = std::max(yhi, c.y[k]);
      plo = std::min(plo, c.p[k]);
      phi = std::max(phi, c.p[k]);
    }
  }
  // The plot area runs from x 52 to 408 and from y 30 to 260; the margins hold the tick labels and
  // the axis titles.
  const double W = 420, H = 300, L = 52, R = 12, T = 30, B = 40;
  const Ticks tx = nice_ticks(ylo, yhi), tp = nice_ticks(plo, phi);
  const int px = axis_power(tx.lo, tx.hi), pp = axis_power(tp.lo, tp.hi);
  auto x = [&](double v) { return L + (v - tx.lo) / (tx.hi - tx.lo) * (W - L - R); };
  auto y = [&](double v) { return H - B - (v - tp.lo) / (tp.hi - tp.lo) * (H - T - B); };
  std::ostringstream o;
  o << "<svg class=\"chart py-chart\" data-chart=\"py\" viewBox=\"0 0 " << W << " " << H
    << "\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-label=\"p-y curves\">";
  o << "<text class=\"chart-title\" x=\"" << xy(W / 2) << "\" y=\"16\">p-y curves</text>";
  for (double v = tx.lo; v <= tx.hi + tx.step * 1e-6; v += tx.step) {
    o << "<line class=\"grid\" x1=\"" << xy(x(v)) << "\" x2=\"" << xy(x(v)) << "\" y1=\"" << T
      << "\" y2=\"" << H - B << "\"/>";
    if (std::llround(v / tx.step) % 2 == 0 || tx.hi - tx.lo <= 3.5 * tx.step) {
      o << "<text class=\"tick\" x=\"" << xy(x(v)) << "\" y=\"" << H - B + 13 << "\""
        << tick_anchor(v, tx) << ">"
        << short_number(std::fabs(v) < tx.step * 1e-9 ? 0.0 : v / std::pow(10.0, px)) << "</text>";
    }
  }
  for (double v = tp.lo; v <= tp.hi + tp.step * 1e-6; v += tp.step) {
    o << "<line class=\"grid\" x1=\"" << L << "\" x2=\"" << W - R << "\" y1=\"" << xy(y(v))
      << "\" y2=\"" << xy(y(v)) << "\"/><text class=\"tick py-tick\" x=\"" << L - 4 << "\" y=\""
      << xy(y(v) + 3.5) << "\">"
      << short_number(std::fabs(v) < tp.step * 1e-9 ? 0.0 : v / std::pow(10.0, pp)) << "</text>";
  }
  o << "<g class=\"axes\"><line class=\"axis axis-x\" x1=\"" << L << "\" x2=\"" << W - R
    << "\" y1=\"" << xy(y(0)) << "\" y2=\"" << xy(y(0)) << "\"/><line class=\"axis axis-y\" x1=\""
    << xy(x(0)) << "\" x2=\"" << xy(x(0)) << "\" y1=\"" << T << "\" y2=\"" << H - B << "\"/></g>";
  o << "<text class=\"unit\" x=\"" << xy((L + W - R) / 2) << "\" y=\"" << H - 8
    << "\">deflection y, " << power_text(px) << u.len << "</text>";
  o << "<text class=\"unit\" transform=\"translate(12," << xy((T + H - B) / 2)
    << ") rotate(-90)\">soil resistance p, " << power_text(pp) << html_text(u.per_len) << "</text>";
  for (size_t c = 0; c < p.curves.size(); ++c) {
    const PyCurve& cv = p.curves[c];
    const std::string name = curve_name(cv, u, h);
    o << "<polyline class=\"series\" data-series=\"" << html_text(name) << "\" stroke=\""
      << kPalette[c % 10] << "\" points=\"";
    for (size_t k = 0; k < cv.y.size(); ++k) {
      o << (k ? " " : "") << xy(x(cv.y[k])) << "," << xy(y(cv.p[k]));
    }
    o << "\"><title>" << html_text(name) << "</title></polyline>";
  }
  o << "</svg>";
  return o.str();
}

// cls is appended to the key class, as "dash" is for the mark keys; the colour fills the swatch
// element that chart_style sizes.
std::string legend_item(const std::string& color, const std::string& text, const char* cls = "") {
  return std::string("<span class=\"key ") + cls + "\"><i style=\"background:" + color + "\"></i>" +
         html_text(text) + "</span>";
}

// The earth-pressure parts a problem has: the total always, the others when
// they are not zero everywhere.
std::vector<Series> pressure_parts(const PlotProblem& p, const UnitNames& u) {
  std::vector<Series> parts;
  // Having no pressure rows gives no parts, which makes depth_panel leave out the earth-pressure
  // chart and its legend keys.
  if (p.pressure.empty()) return parts;
  struct Part {
    const char* name;
    const char* color;
    double PressureRow::*field;
  };
  // total must stay first, because depth_panel overlays only the earlier problem's first part and
  // starts its legend keys after it.
  const Part kParts[] = {{"total", "#000000", &PressureRow::total},
                         {"active", "#ff7f0e", &PressureRow::active},
                         {"water", "#1f77b4", &PressureRow::water},
                         {"surcharge", "#9467bd", &PressureRow::surcharge},
                         {"uniform surcharge", "#e377c2", &PressureRow::uniform},
                         {"cohesion", "#8c564b", &PressureRow::cohesion},
                         {"apparent", "#2ca02c", &PressureRow::apparent}};
  for (const Part& part : kParts) {
    Series sr{part.name, part.color, {}, {}};
    bool present = false;
    for (const PressureRow& r : p.pressure) {
      sr.value.push_back(r.*part.field);
      sr.depth.push_back(r.depth / u.depth_div);
      present = present || r.*part.field != 0;
    }
    // A part is kept when any of its rows is nonzero; total is kept even when it is zero
    // everywhere.
    if (present || part.field == &PressureRow::total) parts.push_back(std::move(sr));
  }
  return parts;
}

// One quantity along the stations, as a single series.
std::vector<Series> along(const PlotProblem& p, const UnitNames& u, const char* name,
                          const char* color, double StationRow::*field) {
  Series s{name, color, {}, {}};
  for (const StationRow& r : p.stations) {
    s.value.push_back(r.*field);
    s.depth.push_back(r.depth / u.depth_div);
  }
  return std::vector<Series>{s};
}

}  // namespace

// iunit 2 gives metres; any other value gives English units, whose depths are divided by 12 to
// turn inches into feet.
UnitNames unit_names(int iunit) {
  if (iunit == 2) return {"m", 1.0, "m", "kN-m", "kN", "kN/m"};
  return {"ft", 12.0, "in", "in-lb", "lb", "lb/in"};
}

const char* chart_style() {
  return R"(.py{flex:0 1 45%;width:45%}.py svg{width:100%;height:auto}.py .legend{font-size:11px}
.charts{display:flex;gap:2px;margin-top:8px}
.charts svg{flex:0 1 170px;min-width:0;height:auto}
.charts svg.wall{flex:0 1 118px}
svg text{font:10px "DejaVu Sans",Arial,sans-serif;fill:#222;text-anchor:middle}
svg .chart-title{font-size:12px;font-weight:bold}
svg .depth-tick,svg .py-tick{text-anchor:end}
svg .label{text-anchor:start;font-size:9px}
svg .grid{stroke:#e4e4e4;stroke-width:.6}
svg .axis{stroke:#333;stroke-width:1}
svg .tickmark{stroke:#333}
svg polyline.series{fill:none;stroke-width:1.6;stroke-linejoin:round}
svg .wall-line{stroke:#444!important;stroke-width:4!important}
svg .section.s0{fill:#c8c8c8}svg .section.s1{fill:#9e9e9e}
svg .mark-excavation{stroke:#7a5230;stroke-width:1.2;stroke-dasharray:5 3}
svg .mark-water{stroke:#1f77b4;stroke-width:1;stroke-dasharray:2 2}
svg .mark-support{stroke:#444;stroke-width:.8;stroke-dasharray:1 2}
svg .water-sign{fill:#1f77b4}
svg .support{stroke:#444;stroke-width:2;fill:none}
.legend{font-size:12px;margin:4px 0}
.key{margin-right:14px;white-space:nowrap}.key i{display:inline-block;width:16px;height:3px;vertical-align:middle;margin-right:4px}
)";
}

std::string py_panel(const PlotProblem& p, int iunit) {
  if (p.curves.empty()) return "";
  const UnitNames u = unit_names(iunit);
  // h is the spacing of the first two stations and gives user curves a depth; with fewer than two
  // stations it is 0, and names keep only the station.
  const double h = p.stations.size() > 1 ? p.stations[1].depth - p.stations[0].depth : 0.0;
  std::ostringstream o;
  o << "<div class=\"py\">" << py_chart(p, u, h) << "\n<p class=\"legend\">";
  for (size_t c = 0; c < p.curves.size(); ++c) {
    o << legend_item(kPalette[c % 10], curve_name(p.curves[c], u, h));
  }
  o << "</p></div>\n";
  return o.str();
}

// s and previous may be null. Without a solved summary there are no ground marks or sections, and
// without a comparable earlier problem there is no overlay.
std::string depth_panel(const PlotProblem& p, const ProblemSummary* s, int iunit,
                        const PlotProblem* previous) {
  const UnitNames u = unit_names(iunit);
  const bool results = p.results;
  // Marks on the depth axis.
  Marks marks;
  double max_depth = 0;
  // The wall length is the deepest station or pressure row, or the summary's length when that is
  // deeper.
  for (const StationRow& r : p.stations) max_depth = std::max(max_depth, r.depth);
  for (const PressureRow& r : p.pressure) max_depth = std::max(max_depth, r.depth);
  if (s != nullptr && s->solved) {
    marks.ground = s->ground;
    marks.excavation = s->excavation / u.depth_div;
    marks.water_back = s->water_back / u.depth_div;
    marks.water_front = s->water_front / u.depth_div;
    marks.sections = s->sections;
    max_depth = std::max(max_depth, s->length);
  }
  marks.length = max_depth / u.depth_div;
  for (const SupportRow& t : p.ties)
    marks.supports.push_back({"T" + std::to_string(t.number), t.depth});
  for (const SupportRow& t : p.struts)
    marks.supports.push_back({"S" + std::to_string(t.number), t.depth});
  // An earlier result of another unit system has nothing to compare with.
  const PlotProblem* before =
      previous != nullptr && previous->units() == p.units() ? previous : nullptr;
  // The axis also reaches the earlier result's depth so its overlay fits, while the wall still
  // ends at this problem's own length.
  double axis_depth = max_depth;
  if (before != nullptr) {
    for (const StationRow& r : before->stations) axis_depth = std::max(axis_depth, r.depth);
    for (const PressureRow& r : before->pressure) axis_depth = std::max(axis_depth, r.depth);
  }
  const DepthAxis ax(axis_depth / u.depth_div);

  // The earlier result's series of one chart; none when it has no results.
  auto earlier = [&](const char* name, const char* color, double StationRow::*field) {
    // Only an earlier problem that itself has results adds a line to the four station charts.
    if (before == nullptr || !before->results) return std::vector<Series>{};
    return along(*before, u, name, color, field);
  };
  std::ostringstream o;
  o << "<div class=\"charts\">" << wall_chart(marks, ax, u.depth);
  // The four station charts need results, while the earth-pressure chart is drawn whenever
  // pressure rows exist.
  if (results) {
    o << value_chart("deflection", "Deflection", u.len,
                     along(p, u, "deflection", "#1f77b4", &StationRow::defl), marks, ax,
                     earlier("deflection", "#1f77b4", &StationRow::defl))
      << value_chart("moment", "Moment", u.moment,
                     along(p, u, "moment", "#d62728", &StationRow::moment), marks, ax,
                     earlier("moment", "#d62728", &StationRow::moment))
      << value_chart("shear", "Shear", u.force, along(p, u, "shear", "#2ca02c", &StationRow::shear),
                     marks, ax, earlier("shear", "#2ca02c", &StationRow::shear))
      << value_chart("soil-reaction", "Soil reaction", u.per_len,
                     along(p, u, "soil reaction", "#8c564b", &StationRow::soil), marks, ax,
                     earlier("soil reaction", "#8c564b", &StationRow::soil));
  }
  const std::vector<Series> parts = pressure_parts(p, u);
  if (!parts.empty()) {
    // Only the earlier problem's total earth pressure is overlaid.
    std::vector<Series> before_total;
    if (before != nullptr) {
      std::vector<Series> b = pressure_parts(*before, u);
      if (!b.empty()) before_total.push_back(std::move(b.front()));
    }
    o << value_chart("earth-pressure", "Earth pressure", u.per_len, parts, marks, ax, before_total);
  }
  o << "</div>\n<p class=\"legend\">";
  // Keys start after total and list it last as total earth pressure, in the same black.
  for (size_t k = 1; k < parts.size(); ++k) o << legend_item(parts[k].color, parts[k].name);
  if (!parts.empty()) o << legend_item("#000000", "total earth pressure");
  if (marks.ground) {
    o << legend_item("#7a5230", "excavation line", "dash")
      << legend_item("#1f77b4", "water table", "dash");
  }
  if (!marks.supports.empty())
    o << legend_item("#444444", "supports (T tie back, S strut)", "dash");
  if (!marks.sections.empty()) o << legend_item("#c8c8c8", "wall sections (CS: cross section)");
  o << "</p>\n";
  return o.str();
}

}  // namespace korven::results
