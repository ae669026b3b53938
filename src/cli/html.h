// The results page: one self-contained HTML file per run with a summary and
// inline SVG charts of every problem, drawn from the results model of the
// run just made, or from the plot-data file of an earlier run.
#pragma once

#include <string>

#include "cli/plotdata.h"
#include "cli/record.h"

namespace korven::cli {

// The page of a run. record may be null when the run left none: the page
// then shows what the plot-data file alone holds.
std::string render_page(const std::string& name, const PlotData& data, const RunRecord* record);

// Writes the page of a run just made beside its report (through a temporary
// file), from the run's results model and record.
void write_page(const RunPaths& paths, const PlotData& data, const RunRecord& record);

// Reads the run's plot-data file and record, and writes its page beside the
// report (through a temporary file). Throws PlotDataError or
// std::runtime_error, leaving no page behind, when the plot-data file is
// missing or cut short.
void write_page(const RunPaths& paths);

}  // namespace korven::cli
