// The study command of the korven program.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace korven::study {

// What the command line gives the study command.
struct StudyOptions {
  std::string file;                // the study file
  std::string out;                 // output folder ("" : beside the study file, named after it)
  int jobs = 0;                    // worker threads (0: one per core)
  bool keep = false;               // keep each variant's files in OUT/variants
  bool list = false;               // print the study's variants as JSON and run nothing
  std::string range;               // "FIRST..LAST": run only these variants and write their rows
  std::string rows;                // the rows file of --variants ("" : OUT/rows-FIRST-LAST.jsonl)
  std::vector<std::string> merge;  // rows files to make the table and page from, running nothing
};

// Adds the study subcommand to the program's parser; its options go to `options`.
CLI::App* add_study_command(CLI::App& app, StudyOptions& options);

// Runs the study: writes study.csv and study.html into the output folder and
// prints a summary. 0 when the study ran and its files were written (a
// search: and found a value), 1 otherwise. With a range, runs those variants
// alone and writes their rows; with rows files to merge, writes the table
// and page of the whole study from them; with list, prints the variants.
int study_command(const StudyOptions& options);

}  // namespace korven::study
