// The study command of the korven program.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace korven::study {

// What the command line gives the study command.
struct StudyOptions {
  std::string file;   // the study file
  std::string out;    // output folder ("" : beside the study file, named after it)
  int jobs = 0;       // worker threads (0: one per core)
  bool keep = false;  // keep each variant's files in OUT/variants
};

// Adds the study subcommand to the program's parser; its options go to `options`.
CLI::App* add_study_command(CLI::App& app, StudyOptions& options);

// Runs the study: writes study.csv and study.html into the output folder and
// prints a summary. 0 when the study ran and its files were written (a
// search: and found a value), 1 otherwise.
int study_command(const StudyOptions& options);

}  // namespace korven::study
