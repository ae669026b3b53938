#include "engine/files.h"

#include <cstdint>

namespace korven {

bool OutFile::open(const std::string& path) {
  close();
  f_ = std::fopen(path.c_str(), "w");
  if (f_ == nullptr) return false;
  // The file gets whole blocks from pending_: a buffer of its own would only
  // copy them once more.
  std::setvbuf(f_, nullptr, _IONBF, 0);
  pending_.reserve(kBlockSize + kBlockSize / 4);
  return true;
}

void OutFile::close() {
  if (f_ == nullptr) return;
  if (!line_.empty()) end_line();
  flush();
  std::fclose(f_);
  f_ = nullptr;
  line_.clear();
}

void OutFile::flush() {
  if (f_ != nullptr && !pending_.empty()) std::fwrite(pending_.data(), 1, pending_.size(), f_);
  pending_.clear();
}

void OutFile::put(std::string_view text) {
  if (f_ == nullptr) return;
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
  if (f_ == nullptr) {
    pending_.resize(before);
    return;
  }
  flush_if_full();
}

void OutFile::print(std::string_view layout_text, std::initializer_list<Value> values) {
  print_with([&](std::string& out) { format_to(out, layout(layout_text), values); });
}

void OutFile::print(std::string_view layout_text, const std::vector<Value>& values) {
  print_with([&](std::string& out) { format_to(out, layout(layout_text), values); });
}

void OutFile::print_free(std::initializer_list<Value> values) {
  print_with([&](std::string& out) { free_line_to(out, values); });
}

void OutFile::write_blanks(int n) {
  if (n > 0) line_.append(static_cast<size_t>(n), ' ');
}

void OutFile::write_int(int w, long long v) { line_ += edit_I(v, w); }

void OutFile::write_real(int w, int d, double x) { line_ += real_field(w, d, x); }

void OutFile::write_text(std::string_view text) { line_ += text; }

void OutFile::end_line() {
  line_ += " \n";
  put(line_);
  line_.clear();
}

}  // namespace korven
