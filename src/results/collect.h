// Fills a results model from the store as the run driver tells each event of
// a problem: the same blocks, rows and curves the plot-data file of the run
// gets, scaled the same way, at the precision the store holds them.
#pragma once

#include <utility>
#include <vector>

#include "engine/summary.h"
#include "model/deck.h"
#include "results/results_model.h"

namespace korven {
struct Store;
}

namespace korven::results {

// Give observe() every event of a run (it fits RunState::observer), then take
// the model. A problem the run ends inside keeps the blocks it had written:
// the earth-pressure block once its loads are on the stations, the p-y block
// once the curve table is built. The run's input, status and message are the
// caller's to set.
class ResultsCollector {
 public:
  ResultsCollector() = default;
  // values: the design values of each problem in run order (from a named
  // input); a problem beyond them has none.
  explicit ResultsCollector(std::vector<DesignValues> values) : values_(std::move(values)) {}
  // Gives the design values once the input is read, before the run starts.
  void set_design_values(std::vector<DesignValues> values) { values_ = std::move(values); }
  void observe(ProblemEvent event, const Store& store);
  const ResultsModel& model() const { return model_; }
  ResultsModel take() { return std::move(model_); }

 private:
  ResultsModel model_;
  std::vector<DesignValues> values_;  // design values per problem
  bool loaded_ = false;               // the current problem's earth-pressure step is done
  bool solved_ = false;               // the current problem's RESULTS block is written
};

// The design values of each problem of a deck, in run order: a problem
// that leaves a design value out keeps the one of the problem before, as
// every value of the named input does. Empty when the deck gives none.
std::vector<DesignValues> design_values(const model::Deck& deck);

}  // namespace korven::results
