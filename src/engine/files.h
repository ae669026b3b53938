// Logical output files: a report line under construction and the file.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/format.h"

namespace korven {

// An output file opened by name and written from its first line.
class OutFile {
 public:
  OutFile() = default;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile() { close(); }

  bool open(const std::string& path);  // creates or truncates; false on failure
  void close();                        // no effect when not open
  bool is_open() const { return f_ != nullptr; }

  // Writes text as it stands (lines end in '\n'). Nothing when not open.
  void put(std::string_view text);
  // Writes values through a layout (see format()).
  void print(std::string_view layout, std::initializer_list<Value> values = {});
  void print(std::string_view layout, const std::vector<Value>& values);
  // Writes one free-format line.
  void print_free(std::initializer_list<Value> values);

  // Field writers: append to the open line; end_line() closes it with one blank.
  void write_blanks(int n);
  void write_int(int w, long long v);
  void write_real(int w, int d, double x);
  void write_text(std::string_view text);
  void end_line();

 private:
  static constexpr size_t kBufferSize = 1 << 16;  // bytes buffered before a write
  std::FILE* f_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // the file's buffer, kept from one open to the next
  std::string line_;                // the open line of the field writers
  std::string text_;                // the lines of one print, kept so that its room is reused
};

}  // namespace korven
