// Reader of the plot-data file: the earth-pressure, p-y and results blocks
// of every problem, for the page of a run made earlier.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "results/results_model.h"

namespace korven::cli {

// A plot-data file that cannot be read to its end: missing, cut inside a
// block, or holding a line that no block has.
struct PlotDataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The blocks the reader fills are those of the results model.
using results::PlotData;
using results::PlotProblem;
using results::PressureRow;
using results::PyCurve;
using results::StationRow;
using results::SupportRow;
using results::WaleRow;

// Reads the plot-data file; throws PlotDataError naming the file, the line
// and what was expected there.
PlotData read_plot_data(const std::string& path);

}  // namespace korven::cli
