// Results report, plot-data summaries and the monitoring file.
#pragma once

namespace korven {
struct Store;

// The results blocks of a solved problem, with their plot-data records.
void write_results(Store& store);
// Plot-data summary of a problem that another problem follows.
void write_plot_summary(Store& store);
// Closing summary of the plot-data file at the end of the run.
void write_plot_closing(Store& store);

}  // namespace korven
