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

// Writes the banner, the file lines, the date and time and the problem line.
void write_header(Store& store);

}  // namespace korven
