/*
 * Implements the model commands of the command-line tool, each returning a process status: 0 on
 * success, 1 on a load or write failure, 2 for a bad argument value. Convert and check load a deck
 * with load_input and report a LoadError on standard error instead of letting it escape. Every
 * result is written through put, which targets a file or standard output.
 */
#include "cli/model_commands.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "model/check.h"
#include "model/load.h"
#include "model/schema.h"
#include "model/templates.h"

namespace korven::cli {
namespace {

namespace fs = std::filesystem;

// Writes text to a file, or to standard output when the name is empty.
bool put(const std::string& text, const std::string& output) {
  if (output.empty()) {
    std::cout << text;
    std::cout.flush();
    // Flushing first lets the stream state reveal a failed write to standard output.
    return static_cast<bool>(std::cout);
  }
  std::ofstream out(output, std::ios::binary);
  out << text;
  // Closing before the test makes a failure while flushing at close visible to !out.
  out.close();
  if (!out) {
    std::cerr << "korven: cannot write " << output << "\n";
    return false;
  }
  return true;
}

}  // namespace

int convert_command(const std::string& input, const std::string& to, const std::string& output) {
  // Toml is the default; any other unknown --to value returns 2 before the input is read.
  model::InputForm form = model::InputForm::Toml;
  if (to == "dat") {
    form = model::InputForm::Classic;
  } else if (to == "json") {
    form = model::InputForm::Json;
  } else if (to != "toml") {
    std::cerr << "korven: --to takes toml, dat or json, not \"" << to << "\"\n";
    return 2;
  }
  try {
    const model::Deck deck = model::load_input(input);
    // An output that does not exist yet cannot be the input, so the equivalence test runs only for
    // an existing file.
    if (!output.empty() && fs::exists(output) && fs::equivalent(output, input)) {
      std::cerr << "korven: " << output << " is the input itself; choose another file\n";
      return 1;
    }
    // A deck that ended early is still converted, up to where it stopped.
    if (!deck.ended_early.empty()) {
      std::cerr << "korven: warning: " << input << ": " << deck.ended_early
                << "; the conversion stops there\n";
    }
    if (form == model::InputForm::Classic && model::has_design_values(deck)) {
      std::cerr << "korven: note: " << input
                << ": the design values are not carried by classic records; they are left out\n";
    }
    return put(model::render(deck, form), output) ? 0 : 1;
  } catch (const model::LoadError& e) {
    std::cerr << "korven: " << e.what() << "\n";
    return 1;
  }
}

int check_command(const std::vector<std::string>& inputs) {
  // A failing file sets status 1, but the loop still checks the remaining inputs.
  int status = 0;
  for (const std::string& input : inputs) {
    try {
      const model::Deck deck = model::load_input(input);
      const model::CheckReport report = model::check_deck(deck);
      // The file name is printed as a header only when several inputs share the output.
      if (inputs.size() > 1) std::cout << input << "\n";
      std::cout << report.summary;
      if (report.warnings.empty()) {
        std::cout << "no warnings\n";
      } else {
        std::cout << model::warning_lines(report);
        // For example, 1 warning prints "1 warning", and 3 print "3 warnings".
        std::cout << report.warnings.size()
                  << (report.warnings.size() == 1 ? " warning" : " warnings")
                  << ": check the values above; korven reference gives every field's unit\n";
      }
    } catch (const model::LoadError& e) {
      std::cerr << "korven: " << e.what() << "\n";
      status = 1;
    }
  }
  return status;
}

int schema_command() { return put(model::named_schema().dump(2) + "\n", "") ? 0 : 1; }

int new_command(const std::string& kind, bool si, const std::string& output, bool force) {
  std::string text;
  try {
    text = model::template_toml(kind, si);
  } catch (const std::invalid_argument&) {
    std::cerr << "korven: no template \"" << kind << "\"; choose one of:";
    for (const std::string& k : model::template_kinds()) std::cerr << " " << k;
    std::cerr << "\n";
    return 2;
  }
  // This overload stores a probing error in ec instead of throwing, and the path then counts as
  // absent.
  std::error_code ec;
  // An empty output means standard output, which is never refused; force also skips this check.
  if (!output.empty() && !force && fs::exists(output, ec)) {
    std::cerr << "korven: " << output << " exists; choose another name or add --force\n";
    return 1;
  }
  if (!put(text, output)) return 1;
  if (!output.empty()) {
    std::cerr << "wrote " << output << "; next: korven check " << output << ", then korven run "
              << output << "\n";
  }
  return 0;
}

}  // namespace korven::cli
