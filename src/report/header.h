// The report header of each problem and its problem line.
#pragma once

#include <string>

namespace korven {
struct Store;

// Drive, folder, name and extension of a path, by this platform's rules.
struct PathParts {
  std::string drive;      // always empty here: POSIX paths have no drive
  std::string folder;     // up to and including the last '/'
  std::string name;       // file name without its extension
  std::string extension;  // from the last '.' of the file name, with the dot
};
PathParts split_path(const std::string& path);

// The problem line as written, ending in a newline.
std::string problem_line(const Store& store);

// The problem line: the stage, the title or the long-term case, after the
// given number of empty lines.
class OutFile;
void write_problem_line(OutFile& out, const Store& store, int empty_lines);

// Writes the banner, the file lines, the date and time and the problem line.
void write_header(Store& store);

}  // namespace korven
