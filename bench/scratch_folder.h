// A scratch folder for a benchmark that writes files: the current folder
// while it lives, removed with everything in it at the end.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

class ScratchFolder {
 public:
  ScratchFolder() : home_(std::filesystem::current_path()) {
    char dir[] = "/tmp/korven-bench-XXXXXX";
    if (mkdtemp(dir) != nullptr && chdir(dir) == 0) path_ = dir;
  }
  ~ScratchFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::current_path(home_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  bool ok() const { return !path_.empty(); }

 private:
  std::filesystem::path home_;
  std::string path_;
};
