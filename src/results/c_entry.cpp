// KORVEN_RUN, the re-entrant entry of libkorven: the engine's run of one
// input into one folder, and, when asked, the results model of the run
// written beside its files at full precision.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/entry.h"
#include "korven.h"
#include "model/load.h"
#include "results/collect.h"
#include "results/results_json.h"

namespace {

using korven::copy_message;

// Runs a classic input, or a named one through its classic translation,
// which is kept in the output folder as NAME.toml.dat (or .json.dat) while
// the outputs are named after NAME, as the korven program does.
int32_t run_input(const char* input, const char* output_dir, int32_t flags, char* message,
                  int32_t size, const korven::ProblemObserver* observer, std::string* base) {
  namespace fs = std::filesystem;
  namespace model = korven::model;
  if (input == nullptr || output_dir == nullptr || *input == '\0' || *output_dir == '\0' ||
      model::form_of(input) == model::InputForm::Classic) {
    return korven::korven_run(input, output_dir, flags, message, size, observer, base);
  }
  const fs::path in(input);
  const fs::path dir(output_dir);
  std::string classic;
  try {
    classic = model::render(model::load_input(input), model::InputForm::Classic);
  } catch (const model::LoadError& e) {
    copy_message(e.what(), message, size);
    return KORVEN_INPUT_ERROR;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path translation = dir / (in.filename().string() + ".dat");
  std::ofstream out(translation, std::ios::binary);
  out << classic;
  out.close();
  if (!out) {
    copy_message("cannot write " + translation.string(), message, size);
    return KORVEN_INPUT_ERROR;
  }
  std::string stem = in.stem().string();
  if (stem.empty()) stem = in.filename().string();
  return korven::korven_run(translation.c_str(), output_dir, flags, message, size, observer, base,
                            stem);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t KORVEN_RUN(const char* input,
                                                                     const char* output_dir,
                                                                     int32_t flags, char* message,
                                                                     int32_t size) {
  if ((flags & KORVEN_RESULTS_JSON) == 0) {
    try {
      return run_input(input, output_dir, flags, message, size, nullptr, nullptr);
    } catch (...) {
      copy_message("internal error", message, size);
      return KORVEN_INPUT_ERROR;
    }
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
        run_input(input, output_dir, flags, closing, sizeof closing, &observer, &base);
    const std::string text = closing;
    if (!base.empty()) {
      korven::results::ResultsModel model = collector.take();
      model.input = input;
      model.status = status;
      model.message = text;
      std::ofstream out(base + ".results.json", std::ios::binary);
      // Written straight from the model: building the JSON tree first would
      // cost a caller's run more than its analysis.
      out << korven::results::results_json_text(model) << "\n";
      out.close();
      if (!out) {
        const std::string failed = "cannot write " + base + ".results.json";
        copy_message(failed, message, size);
        return status == KORVEN_COMPLETED ? KORVEN_INPUT_ERROR : status;
      }
    }
    copy_message(text, message, size);
    return status;
  } catch (...) {
    copy_message("internal error", message, size);
    return KORVEN_INPUT_ERROR;
  }
}
