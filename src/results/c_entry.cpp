// KORVEN_RUN, the re-entrant entry of libkorven: the engine's run of one
// input into one folder, and, when asked, the results model of the run
// written beside its files at full precision.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/entry.h"
#include "korven.h"
#include "results/collect.h"
#include "results/results_json.h"

extern "C" __attribute__((visibility("default"))) int32_t KORVEN_RUN(const char* input,
                                                                     const char* output_dir,
                                                                     int32_t flags, char* message,
                                                                     int32_t size) {
  if ((flags & KORVEN_RESULTS_JSON) == 0) {
    return korven::korven_run(input, output_dir, flags, message, size);
  }
  try {
    korven::results::ResultsCollector collector;
    const korven::ProblemObserver observer = [&](korven::ProblemEvent event,
                                                 const korven::Store& store) {
      collector.observe(event, store);
    };
    std::string base;
    char closing[512] = "";
    const int32_t status =
        korven::korven_run(input, output_dir, flags, closing, sizeof closing, &observer, &base);
    const std::string text = closing;
    if (!base.empty()) {
      korven::results::ResultsModel model = collector.take();
      model.input = input;
      model.status = status;
      model.message = text;
      std::ofstream out(base + ".results.json", std::ios::binary);
      out << korven::results::results_json(model).dump(
                 1, ' ', false, nlohmann::json::error_handler_t::replace)
          << "\n";
      out.close();
      if (!out) {
        const std::string failed = "cannot write " + base + ".results.json";
        if (message != nullptr && size > 0) {
          std::strncpy(message, failed.c_str(), static_cast<size_t>(size - 1));
          message[size - 1] = '\0';
        }
        return status == KORVEN_COMPLETED ? KORVEN_INPUT_ERROR : status;
      }
    }
    if (message != nullptr && size > 0) {
      std::strncpy(message, text.c_str(), static_cast<size_t>(size - 1));
      message[size - 1] = '\0';
    }
    return status;
  } catch (...) {
    if (message != nullptr && size > 0) {
      std::strncpy(message, "internal error", static_cast<size_t>(size - 1));
      message[size - 1] = '\0';
    }
    return KORVEN_INPUT_ERROR;
  }
}
