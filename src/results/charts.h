// The SVG charts of a problem's results: the wall sketch and the deflection,
// moment, shear, soil-reaction and earth-pressure diagrams on one depth
// axis, and the p-y curves. The results page of a run and the workbench both
// draw them here, so the two always show the same picture.
#pragma once

#include <string>

#include "results/results_model.h"

namespace korven::results {

// Unit names of the charts and summaries of one unit system.
struct UnitNames {
  const char* depth;    // depth axis
  double depth_div;     // length unit per depth unit
  const char* len;      // deflection
  const char* moment;   // moment
  const char* force;    // shear, support forces
  const char* per_len;  // soil reaction, p, pressure times width
};

// The names of IUNIT 2 (SI), else of the English system.
UnitNames unit_names(int iunit);

// The style rules of the charts and their legends, for a page's <style>.
const char* chart_style();

// The p-y curves of a problem with their legend, as one
// `<div class="py">` block; empty when the problem has no curves.
std::string py_panel(const PlotProblem& p, int iunit);

// The charts along the wall of a problem that has results or an
// earth-pressure block, as one `<div class="charts">` row followed by its
// legend. summary may be null (the page of an earlier run without its
// record); when it is given and the problem was solved, it adds the ground,
// the water tables and the wall sections. previous, when given, is an
// earlier result of the same wall, drawn faintly under the new one on the
// same axes so that the effect of a change shows.
std::string depth_panel(const PlotProblem& p, const ProblemSummary* summary, int iunit,
                        const PlotProblem* previous = nullptr);

}  // namespace korven::results
