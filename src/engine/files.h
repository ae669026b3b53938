// Logical output files: a report line under construction and the file.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/format.h"

namespace korven {

// Writes text as the whole of the file at path (created or truncated);
// false with the system's reason in error when it could not.
bool write_whole_file(const std::string& path, std::string_view text, std::string& error);

// Where the text written to an OutFile goes: the file at its path, and a
// copy of the whole text that the run keeps for its caller.
struct OutTarget {
  bool file = true;                            // the text is written to the file at the path
  std::optional<std::string>* kept = nullptr;  // the whole text is also gathered here; nullptr: not
};

// An output file opened by name and written from its first line. It is
// written through the system's own calls, not a C stream: opening and
// closing a stream takes a lock that every thread of the process shares.
class OutFile {
 public:
  OutFile() = default;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile() { close(); }

  // Creates or truncates the file (when target.file); false on failure.
  // target.kept, when given, is set to an empty text that gathers all that
  // is written.
  bool open(const std::string& path, OutTarget target = {});
  // Hands the rest of the text to the file and closes it; false when a write
  // or the close failed (error() says why). No effect when not open.
  bool close();
  bool is_open() const { return open_; }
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

  bool open_ = false;                           // open() succeeded and close() has not come
  int fd_ = -1;                                 // the file's descriptor; -1 when it has none
  std::optional<std::string>* kept_ = nullptr;  // the caller's copy of the text; nullptr: none
  std::string path_;                            // the path the file was opened by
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
