// Logical output files: a report line under construction and the file.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // Hands the rest of the text to the file and closes it; false when a write
  // or the close failed (error() says why). No effect when not open.
  bool close();
  bool is_open() const { return f_ != nullptr; }
  const std::string& path() const { return path_; }
  // The system's reason for the first write or close of the file that
  // failed; empty while none has. After a failure nothing more is written.
  const std::string& error() const { return error_; }
  // Hands the text so far to the file and ends the run (input error) when a
  // write of it has failed, naming the file as what ("report file") and the
  // reason.
  void check(const char* what);
  // The message of a failed write of this file, named as what.
  std::string write_failure(const char* what) const;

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
  // Lines gather in pending_ and go to the file in blocks of about this
  // size: one write for many lines instead of a library call per line.
  static constexpr size_t kBlockSize = 1 << 16;
  // Layouts looked up by the address of their text in a small table before
  // the map: a report prints the same few layouts over and over.
  static constexpr size_t kRecentSlots = 64;
  struct Recent {
    const char* text = nullptr;      // address of the layout text, nullptr when empty
    size_t size = 0;                 // its length in characters
    const Layout* layout = nullptr;  // its steps, held by layouts_
  };

  std::FILE* f_ = nullptr;
  std::string path_;     // the path the file was opened by
  std::string error_;    // the reason of the first failed write or close; empty when none
  std::string pending_;  // written text not yet handed to the file
  std::string line_;     // the open line of the field writers
  // The layouts printed so far, each read once, by the address of its text
  // (a text found at a known address is compared before its steps are used).
  std::unordered_map<const char*, Layout> layouts_;
  Recent recent_[kRecentSlots];
  const Layout& layout(std::string_view text);
  const Layout& layout_slow(std::string_view text);
  void flush_if_full() {
    if (pending_.size() >= kBlockSize) flush();
  }
  void flush();
  template <class Write>
  void print_with(Write&& write);
};

}  // namespace korven
