#include "engine/files.h"

namespace korven {

bool OutFile::open(const std::string& path) {
  close();
  f_ = std::fopen(path.c_str(), "w");
  if (f_ == nullptr) return false;
  // Reports run to hundreds of kilobytes: a larger buffer writes them in
  // fewer, larger pieces.
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  std::setvbuf(f_, buffer_.get(), _IOFBF, kBufferSize);
  return true;
}

void OutFile::close() {
  if (f_ == nullptr) return;
  if (!line_.empty()) end_line();
  std::fclose(f_);
  f_ = nullptr;
  line_.clear();
}

void OutFile::put(std::string_view text) {
  if (f_ != nullptr) std::fwrite(text.data(), 1, text.size(), f_);
}

void OutFile::print(std::string_view layout, std::initializer_list<Value> values) {
  text_.clear();
  format_to(text_, layout, values);
  put(text_);
}

void OutFile::print(std::string_view layout, const std::vector<Value>& values) {
  text_.clear();
  format_to(text_, layout, values);
  put(text_);
}

void OutFile::print_free(std::initializer_list<Value> values) {
  text_.clear();
  free_line_to(text_, values);
  put(text_);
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
