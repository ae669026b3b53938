#include "engine/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/run_end.h"

namespace korven {

bool OutFile::open(const std::string& path, OutTarget target) {
  close();
  path_ = path;
  error_.clear();
  if (target.file) {
    do {
      fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return false;
  }
  kept_ = target.kept;
  if (kept_ != nullptr) kept_->emplace();
  open_ = true;
  pending_.reserve(kBlockSize + kBlockSize / 4);
  return true;
}

bool OutFile::close() {
  if (!open_) return error_.empty();
  if (!line_.empty()) end_line();
  flush();
  // A file system may report a lost write only when the file is closed.
  if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR && error_.empty()) {
    error_ = std::strerror(errno);
  }
  fd_ = -1;
  kept_ = nullptr;
  open_ = false;
  line_.clear();
  return error_.empty();
}

void OutFile::flush() {
  if (pending_.empty()) return;
  if (kept_ != nullptr) **kept_ += pending_;
  // After a failed write the rest would land after a gap, or not at all.
  const char* p = pending_.data();
  size_t left = pending_.size();
  while (fd_ >= 0 && left > 0 && error_.empty()) {
    const ssize_t n = ::write(fd_, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error_ = n < 0 ? std::strerror(errno) : "the write was cut short";
    }
  }
  pending_.clear();
}

bool write_whole_file(const std::string& path, std::string_view text, std::string& error) {
  OutFile file;
  if (!file.open(path)) {
    error = std::strerror(errno);
    return false;
  }
  file.put(text);
  if (file.close()) return true;
  error = file.error();
  return false;
}

std::string OutFile::write_failure(const char* what) const {
  return std::string("cannot write the ") + what + " '" + path_ + "': " + error_;
}

void OutFile::check(const char* what) {
  flush();
  if (!error_.empty()) input_error(write_failure(what));
}

void OutFile::put(std::string_view text) {
  if (!open_) return;
  pending_ += text;
  flush_if_full();
}

const Layout& OutFile::layout(std::string_view text) {
  // The address picks the slot; texts a few bytes apart land in different ones.
  const auto key = reinterpret_cast<std::uintptr_t>(text.data());
  Recent& slot = recent_[(key ^ (key >> 7)) % kRecentSlots];
  if (slot.text == text.data() && slot.size == text.size() && slot.layout->text() == text) {
    return *slot.layout;
  }
  const Layout& found = layout_slow(text);
  slot = Recent{text.data(), text.size(), &found};
  return found;
}

const Layout& OutFile::layout_slow(std::string_view text) {
  // Report layouts are literals, so their number is small; texts built at
  // run time could add without end, so past a bound the cache starts over.
  constexpr size_t kMaxLayouts = 512;
  const auto found = layouts_.find(text.data());
  if (found != layouts_.end()) {
    if (found->second.text() != text) found->second = Layout(text);
    return found->second;
  }
  if (layouts_.size() >= kMaxLayouts) {
    layouts_.clear();
    for (Recent& r : recent_) r = Recent{};
  }
  return layouts_.emplace(text.data(), Layout(text)).first->second;
}

// A print that fails on a layout mistake leaves nothing of its text
// behind; a print to a file that is not open writes nothing.
template <class Write>
void OutFile::print_with(Write&& write) {
  const size_t before = pending_.size();
  try {
    write(pending_);
  } catch (...) {
    pending_.resize(before);
    throw;
  }
  if (!open_) {
    pending_.resize(before);
    return;
  }
  flush_if_full();
}

namespace {

// No output file holds a value that is not a number. The engine checks the
// values it makes where they are made and names the input field behind them;
// this is the last guard, for a value no check foresaw.
template <class Values>
void refuse_non_finite(const Values& values) {
  for (const Value& v : values) {
    if (v.kind == Value::Kind::Real && !std::isfinite(v.r)) {
      input_error(
          "a result to be written is not a finite number: a value of the input is beyond what "
          "the engine can compute");
    }
  }
}

}  // namespace

void OutFile::print(std::string_view layout_text, std::initializer_list<Value> values) {
  refuse_non_finite(values);
  print_with([&](std::string& out) { format_to(out, layout(layout_text), values); });
}

void OutFile::print(std::string_view layout_text, const std::vector<Value>& values) {
  refuse_non_finite(values);
  print_with([&](std::string& out) { format_to(out, layout(layout_text), values); });
}

void OutFile::print_free(std::initializer_list<Value> values) {
  refuse_non_finite(values);
  print_with([&](std::string& out) { free_line_to(out, values); });
}

void OutFile::write_blanks(int n) {
  if (n > 0) line_.append(static_cast<size_t>(n), ' ');
}

void OutFile::write_int(int w, long long v) { line_ += edit_I(v, w); }

void OutFile::write_real(int w, int d, double x) {
  refuse_non_finite(std::initializer_list<Value>{x});
  line_ += real_field(w, d, x);
}

void OutFile::write_text(std::string_view text) { line_ += text; }

void OutFile::end_line() {
  line_ += " \n";
  put(line_);
  line_.clear();
}

}  // namespace korven
