// Results report, plot-data summaries and the monitoring file.
#pragma once

namespace korven {
struct Store;

// The results blocks of a solved problem: RESULTS with its message (also to
// the monitoring file) and, when the analysis completed, the station and
// support tables. Computes the support results first.
void write_results(Store& store);
// Plot-data summary of a problem that another problem follows.
void write_plot_summary(Store& store);
// Closing summary of the plot-data file at the end of the run.
void write_plot_closing(Store& store);

}  // namespace korven
