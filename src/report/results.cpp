#include "report/results.h"

#include "engine/store.h"

namespace korven {

void write_results(Store&) {}
void write_plot_summary(Store&) {}
void write_plot_closing(Store&) {}

}  // namespace korven
