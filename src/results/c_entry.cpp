// KORVEN_RUN and KORVEN_RUN_TEXTS, the re-entrant entries of libkorven: the
// engine's run of one input into one folder, or into memory, and, when
// asked, the results model of the run at full precision beside its files.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/entry.h"
#include "engine/files.h"
#include "engine/store.h"
#include "korven.h"
#include "model/load.h"
#include "results/collect.h"
#include "results/results_json.h"

namespace {

using korven::copy_message;

// The texts of a run, by KORVEN_TEXT_* index: the output files and the
// results document.
struct RunTexts {
  korven::OutputTexts files;           // the output files' texts, by OutputKind
  std::optional<std::string> results;  // NAME.results.json; empty when not made
};

// Runs a classic input, or a named one through its classic translation,
// which is kept in the output folder as NAME.toml.dat (or .json.dat) while
// the outputs are named after NAME, as the korven program does. Without
// files the translation is handed to the run in memory. The design values of
// a named input go to the collector, when there is one.
int32_t run_input(const char* input, const char* output_dir, int32_t flags, char* message,
                  int32_t size, korven::RunOptions& options,
                  korven::results::ResultsCollector* collector) {
  namespace fs = std::filesystem;
  namespace model = korven::model;
  if (input == nullptr || *input == '\0' || model::form_of(input) == model::InputForm::Classic) {
    return korven::korven_run(input, output_dir, flags, message, size, options);
  }
  const bool write_files = (flags & KORVEN_NO_FILES) == 0;
  if (write_files && (output_dir == nullptr || *output_dir == '\0')) {
    return korven::korven_run(input, output_dir, flags, message, size, options);
  }
  const fs::path in(input);
  const fs::path dir(output_dir == nullptr ? "" : output_dir);
  std::string classic;
  try {
    const model::Deck deck = model::load_input(input);
    classic = model::render(deck, model::InputForm::Classic);
    if (collector != nullptr) collector->set_design_values(korven::results::design_values(deck));
  } catch (const model::LoadError& e) {
    copy_message(e.what(), message, size);
    return KORVEN_INPUT_ERROR;
  }
  const fs::path translation = dir / (in.filename().string() + ".dat");
  if (write_files) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string error;
    if (!korven::write_whole_file(translation.string(), classic, error)) {
      copy_message("cannot write " + translation.string(), message, size);
      return KORVEN_INPUT_ERROR;
    }
  } else {
    options.input_text = &classic;
  }
  options.name = in.stem().string();
  if (options.name.empty()) options.name = in.filename().string();
  return korven::korven_run(translation.c_str(), output_dir, flags, message, size, options);
}

// One run as flags ask, its texts kept in texts when that is given.
int32_t run_entry(const char* input, const char* output_dir, int32_t flags, char* message,
                  int32_t size, RunTexts* texts) {
  korven::RunOptions options;
  if (texts != nullptr) options.texts = &texts->files;
  if ((flags & KORVEN_RESULTS_JSON) == 0) {
    return run_input(input, output_dir, flags, message, size, options, nullptr);
  }
  korven::results::ResultsCollector collector;
  const korven::ProblemObserver observer = [&](korven::ProblemEvent event,
                                               const korven::Store& store) {
    collector.observe(event, store);
  };
  std::string base;
  options.observer = &observer;
  options.base = &base;
  char closing[512] = "";
  const int32_t status =
      run_input(input, output_dir, flags, closing, sizeof closing, options, &collector);
  const std::string text = closing;
  if (!base.empty()) {
    korven::results::ResultsModel model = collector.take();
    model.input = input;
    model.status = status;
    model.message = text;
    // Written straight from the model: building the JSON tree first would
    // cost a caller's run more than its analysis.
    std::string document = korven::results::results_json_text(model) + "\n";
    std::string error;
    if ((flags & KORVEN_NO_FILES) == 0 &&
        !korven::write_whole_file(base + ".results.json", document, error)) {
      copy_message("cannot write " + base + ".results.json", message, size);
      return status == KORVEN_COMPLETED ? KORVEN_INPUT_ERROR : status;
    }
    if (texts != nullptr) texts->results = std::move(document);
  }
  copy_message(text, message, size);
  return status;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t KORVEN_RUN(const char* input,
                                                                     const char* output_dir,
                                                                     int32_t flags, char* message,
                                                                     int32_t size) {
  try {
    // Without a caller for them the texts stay in files.
    return run_entry(input, output_dir, flags & ~KORVEN_NO_FILES, message, size, nullptr);
  } catch (...) {
    copy_message("internal error", message, size);
    return KORVEN_INPUT_ERROR;
  }
}

extern "C" __attribute__((visibility("default"))) int32_t KORVEN_RUN_TEXTS(
    const char* input, const char* output_dir, int32_t flags, int32_t wanted, char** texts,
    int64_t* lengths, char* message, int32_t size) {
  for (int k = 0; k < KORVEN_TEXT_COUNT; ++k) {
    if (texts != nullptr) texts[k] = nullptr;
    if (lengths != nullptr) lengths[k] = -1;
  }
  try {
    RunTexts kept;
    const int32_t status = run_entry(input, output_dir, flags, message, size, &kept);
    static_assert(
        KORVEN_TEXT_REPORT == static_cast<int>(korven::OutputKind::Report) &&
            KORVEN_TEXT_PLOT == static_cast<int>(korven::OutputKind::Plot) &&
            KORVEN_TEXT_MONITOR == static_cast<int>(korven::OutputKind::Monitor) &&
            KORVEN_TEXT_PY == static_cast<int>(korven::OutputKind::Py) &&
            KORVEN_TEXT_EARTH_PRESSURE == static_cast<int>(korven::OutputKind::EarthPressure) &&
            KORVEN_TEXT_RESULTS == korven::kOutputKinds,
        "the text indexes of the C entry follow the output kinds");
    for (int k = 0; k < KORVEN_TEXT_COUNT; ++k) {
      const std::optional<std::string>& text =
          k == KORVEN_TEXT_RESULTS ? kept.results : kept.files[static_cast<size_t>(k)];
      if (!text.has_value()) continue;
      if (lengths != nullptr) lengths[k] = static_cast<int64_t>(text->size());
      if (texts == nullptr || (wanted & (1 << k)) == 0) continue;
      char* copy = static_cast<char*>(std::malloc(text->size() + 1));
      if (copy == nullptr) {
        for (int j = 0; j < k; ++j) {
          std::free(texts[j]);
          texts[j] = nullptr;
        }
        copy_message("internal error: no memory for the run's texts", message, size);
        return KORVEN_INPUT_ERROR;
      }
      std::memcpy(copy, text->data(), text->size());
      copy[text->size()] = '\0';
      texts[k] = copy;
    }
    return status;
  } catch (...) {
    for (int k = 0; k < KORVEN_TEXT_COUNT && texts != nullptr; ++k) {
      std::free(texts[k]);
      texts[k] = nullptr;
    }
    copy_message("internal error", message, size);
    return KORVEN_INPUT_ERROR;
  }
}

extern "C" __attribute__((visibility("default"))) void KORVEN_FREE(char* text) { std::free(text); }
