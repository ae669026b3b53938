#include "input/freeformat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <system_error>

#include "engine/run_end.h"
#include "input/fields.h"

namespace korven {
namespace {

// Blanks between values. A carriage return inside a line counts as a blank
// too, so that files with stray CR characters still read.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Characters that end an unquoted value.
bool ends_word(char c) { return is_blank(c) || c == ',' || c == '/'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The offending text as it may appear in a one-line message: control and
// non-ASCII bytes become '?', and long text is cut.
std::string printable(std::string_view text) {
  constexpr size_t kMaxShown = 40;
  std::string out;
  for (size_t k = 0; k < text.size() && k < kMaxShown; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    out += (c < 0x20 || c >= 0x7f) ? '?' : static_cast<char>(c);
  }
  if (text.size() > kMaxShown) out += "...";
  return out;
}

// What a failing read knows of its record: which field it was filling, and
// how far the record's first line went, so that a message can say where a
// value came from when the record ran over into the next lines.
struct ReadPlace {
  std::string_view record;           // the record's name
  size_t fields = 0;                 // the number of values it takes
  size_t field = std::string::npos;  // 0-based field being read; npos before any
  size_t first_line = 0;             // 1-based line the record starts on
  size_t held = 0;                   // values taken from the first line
};

// "field 3 `NXSEC` (number of cross sections)" from the field table, or
// "field 3" for a record the table does not hold.
std::string field_words(std::string_view record, size_t k) {
  std::string words = describe_field(record, k);
  return words.empty() ? "field " + std::to_string(k + 1) : words;
}

// "1 value", "11 values".
std::string values(size_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

[[noreturn]] void fail(const ReadPlace& at, size_t line, const std::string& what) {
  std::string text = "line " + std::to_string(line) + ", record " + std::string(at.record);
  if (at.field != std::string::npos) text += ", " + field_words(at.record, at.field);
  text += ": " + what;
  if (at.field != std::string::npos && line > at.first_line) {
    text += " (record " + std::string(at.record) + " takes " + values(at.fields) + "; line " +
            std::to_string(at.first_line) + " held " + std::to_string(at.held) +
            " of them, so the record went on into line " + std::to_string(at.first_line + 1) + ")";
  }
  input_error(text);
}

[[noreturn]] void fail_end_of_file(const ReadPlace& at, size_t line) {
  input_error("line " + std::to_string(line) + ", record " + std::string(at.record) +
              ": end of the file before the record was complete; the record takes " +
              values(at.fields));
}

// Optional sign and digits, nothing else. Returns false when the text is not
// an integer; sets `overflow` when it is one but does not fit.
bool parse_int(std::string_view s, int& out, bool& overflow) {
  overflow = false;
  size_t k = 0;
  bool negative = false;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) negative = s[k++] == '-';
  if (k == s.size()) return false;
  const int64_t limit = negative ? int64_t{std::numeric_limits<int>::max()} + 1
                                 : int64_t{std::numeric_limits<int>::max()};
  int64_t v = 0;
  for (; k < s.size(); ++k) {
    if (!is_digit(s[k])) return false;
    if (!overflow) {
      v = v * 10 + (s[k] - '0');
      if (v > limit) overflow = true;
    }
  }
  if (!overflow) out = static_cast<int>(negative ? -v : v);
  return true;
}

enum class RealParse { Ok, NotANumber, OutOfRange };

// An integer or a decimal number with an optional exponent: a letter E, e,
// D or d with an optional sign, or a sign alone ("1.0+3" is 1000). Values
// too small for a double read as zero; too large ones are out of range.
RealParse parse_real(std::string_view s, double& out) {
  size_t k = 0;
  std::string norm;  // the number rewritten in the form from_chars takes
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) {
    if (s[k] == '-') norm += '-';
    ++k;
  }
  const size_t int_start = k;
  while (k < s.size() && is_digit(s[k])) ++k;
  std::string_view int_digits = s.substr(int_start, k - int_start);
  std::string_view frac_digits;
  if (k < s.size() && s[k] == '.') {
    const size_t frac_start = ++k;
    while (k < s.size() && is_digit(s[k])) ++k;
    frac_digits = s.substr(frac_start, k - frac_start);
  }
  if (int_digits.empty() && frac_digits.empty()) return RealParse::NotANumber;
  std::string_view exp_digits;
  bool exp_negative = false;
  if (k < s.size()) {
    const char c = s[k];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++k;
      if (k < s.size() && (s[k] == '+' || s[k] == '-')) exp_negative = s[k++] == '-';
    } else if (c == '+' || c == '-') {
      exp_negative = c == '-';
      ++k;
    } else {
      return RealParse::NotANumber;
    }
    const size_t exp_start = k;
    while (k < s.size() && is_digit(s[k])) ++k;
    exp_digits = s.substr(exp_start, k - exp_start);
    if (exp_digits.empty() || k != s.size()) return RealParse::NotANumber;
  }
  norm.append(int_digits.empty() ? std::string_view("0") : int_digits);
  norm += '.';
  norm.append(frac_digits);
  if (!exp_digits.empty()) {
    norm += exp_negative ? "e-" : "e";
    norm.append(exp_digits);
  }
  double v = 0.0;
  const auto result = std::from_chars(norm.data(), norm.data() + norm.size(), v);
  if (result.ec == std::errc()) {
    out = v;
    return RealParse::Ok;
  }
  if (result.ec != std::errc::result_out_of_range) return RealParse::NotANumber;
  // Out of range: overflow when the decimal magnitude is positive, else the
  // value underflows to zero. Counts saturate so that no input overflows them.
  constexpr int64_t kCap = int64_t{1} << 40;
  int64_t exponent = 0;
  for (const char c : exp_digits) exponent = std::min(kCap, exponent * 10 + (c - '0'));
  if (exp_negative) exponent = -exponent;
  size_t lead = 0;
  while (lead < int_digits.size() && int_digits[lead] == '0') ++lead;
  int64_t magnitude = exponent;
  if (lead < int_digits.size()) {
    magnitude += static_cast<int64_t>(int_digits.size() - lead);
  } else {
    size_t zeros = 0;
    while (zeros < frac_digits.size() && frac_digits[zeros] == '0') ++zeros;
    magnitude -= static_cast<int64_t>(zeros);
  }
  if (magnitude > 0) return RealParse::OutOfRange;
  out = norm[0] == '-' ? -0.0 : 0.0;
  return RealParse::Ok;
}

// One value of a record: nothing (null), a word as written, or a quoted
// text with its quotes removed and doubled quotes made single.
struct Value {
  enum class Kind { Null, Word, Quoted };
  Kind kind = Kind::Null;
  std::string text;
  char quote = 0;
  size_t line = 0;  // 1-based line the value starts on

  // The value as the file shows it, for messages.
  std::string shown() const { return kind == Kind::Quoted ? quote + text + quote : text; }
};

// Walks the values of one record from the start of a line. The end of a
// line counts as a blank; lines are taken only while values are needed.
class Scanner {
 public:
  Scanner(const std::vector<std::string>& lines, size_t first, const ReadPlace& at)
      : lines_(lines), line_(first), at_(at) {}

  // Index of the line the scanner is on.
  size_t line() const { return line_; }

  // True when the rest of the current line holds a value (anything but
  // blanks and commas); the reader ignores it.
  bool more_on_line() const {
    const std::string& s = lines_[line_];
    for (size_t k = pos_; k < s.size(); ++k) {
      if (!is_blank(s[k]) && s[k] != ',') return true;
    }
    return false;
  }

  // Reads the next item: false when a slash ends the record. A null item or
  // "r*" gives a Null value; `count` is the repeat count of the item.
  bool next(Value& value, int64_t& count) {
    skip_blanks();
    if (after_value_ && here() == ',') {
      ++pos_;
      skip_blanks();
    }
    after_value_ = false;
    count = 1;
    value = Value();
    value.line = line_ + 1;
    if (here() == '/') return false;
    if (here() == ',') {
      ++pos_;
      return true;
    }
    after_value_ = true;
    const std::string& s = lines_[line_];
    size_t k = pos_;
    while (k < s.size() && is_digit(s[k])) ++k;
    if (k > pos_ && k < s.size() && s[k] == '*') {
      count = repeat_count(std::string_view(s).substr(pos_, k - pos_), s, k);
      pos_ = k + 1;
      if (pos_ >= s.size() || ends_word(s[pos_])) return true;
    }
    if (s[pos_] == '\'' || s[pos_] == '"') {
      read_quoted(value);
    } else {
      const size_t start = pos_;
      while (pos_ < s.size() && !ends_word(s[pos_])) ++pos_;
      value.kind = Value::Kind::Word;
      value.text = s.substr(start, pos_ - start);
    }
    return true;
  }

 private:
  char here() const { return lines_[line_][pos_]; }

  // Moves to the next character that is not a blank, over line ends.
  void skip_blanks() {
    for (;;) {
      const std::string& s = lines_[line_];
      while (pos_ < s.size() && is_blank(s[pos_])) ++pos_;
      if (pos_ < s.size()) return;
      if (line_ + 1 >= lines_.size()) fail_end_of_file(at_, line_ + 1);
      ++line_;
      pos_ = 0;
    }
  }

  int64_t repeat_count(std::string_view digits, const std::string& s, size_t star) {
    int64_t r = 0;
    for (const char c : digits) {
      r = r * 10 + (c - '0');
      if (r > std::numeric_limits<int>::max()) {
        size_t end = star + 1;
        while (end < s.size() && !ends_word(s[end])) ++end;
        fail(at_, line_ + 1,
             "repeat count in \"" + printable(std::string_view(s).substr(pos_, end - pos_)) +
                 "\" is out of range");
      }
    }
    if (r == 0) {
      size_t end = star + 1;
      while (end < s.size() && !ends_word(s[end])) ++end;
      fail(at_, line_ + 1,
           "repeat count in \"" + printable(std::string_view(s).substr(pos_, end - pos_)) +
               "\" must be at least 1");
    }
    return r;
  }

  // A quoted text may go on over line ends, which are not part of it.
  void read_quoted(Value& value) {
    value.kind = Value::Kind::Quoted;
    value.quote = lines_[line_][pos_++];
    const size_t first_line = line_;
    for (;;) {
      const std::string& s = lines_[line_];
      if (pos_ >= s.size()) {
        if (line_ + 1 >= lines_.size()) {
          fail(at_, first_line + 1,
               "quoted text " + printable(value.quote + value.text) +
                   " is not closed before the end of the file");
        }
        ++line_;
        pos_ = 0;
        continue;
      }
      const char c = s[pos_++];
      if (c == value.quote) {
        if (pos_ < s.size() && s[pos_] == value.quote) {
          value.text += c;
          ++pos_;
          continue;
        }
        break;
      }
      value.text += c;
    }
    const std::string& s = lines_[line_];
    if (pos_ < s.size() && !ends_word(s[pos_])) {
      size_t end = pos_;
      while (end < s.size() && !ends_word(s[end])) ++end;
      fail(at_, line_ + 1,
           "cannot read \"" + printable(value.shown() + s.substr(pos_, end - pos_)) +
               "\": a blank, comma or slash must follow the closing quote");
    }
  }

  const std::vector<std::string>& lines_;
  size_t line_;
  size_t pos_ = 0;
  const ReadPlace& at_;
  bool after_value_ = false;  // the last item was a value, so a comma is its separator
};

// Stores a non-null value into the field, or ends the run when it cannot be
// converted to the field's type.
void store(const Field& field, const Value& value, const ReadPlace& at) {
  switch (field.kind) {
    case Field::Kind::Int: {
      int v = 0;
      bool overflow = false;
      if (value.kind != Value::Kind::Word || !parse_int(value.text, v, overflow)) {
        fail(at, value.line, "cannot read \"" + printable(value.shown()) + "\" as an integer");
      }
      if (overflow) {
        fail(at, value.line, "integer \"" + printable(value.text) + "\" is out of range");
      }
      *field.i = v;
      break;
    }
    case Field::Kind::Real: {
      double v = 0.0;
      const RealParse result =
          value.kind == Value::Kind::Word ? parse_real(value.text, v) : RealParse::NotANumber;
      if (result == RealParse::NotANumber) {
        fail(at, value.line, "cannot read \"" + printable(value.shown()) + "\" as a real number");
      }
      if (result == RealParse::OutOfRange) {
        fail(at, value.line, "real number \"" + printable(value.text) + "\" is out of range");
      }
      *field.r = v;
      break;
    }
    case Field::Kind::Text: {
      const size_t width = field.width > 0 ? static_cast<size_t>(field.width) : 0;
      std::string text = value.text.substr(0, width);
      text.resize(width, ' ');
      *field.s = std::move(text);
      break;
    }
  }
}

}  // namespace

bool read_whole_file(const std::string& path, std::string& text, size_t limit) {
  // The system's own calls, not a C stream: opening and closing a stream
  // takes a lock that every thread of the process shares.
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  std::string got;
  // A regular file is read in one piece into room made once for its size
  // (a 100 kB p-y curve file would otherwise be copied as it grows); what
  // is left after it (a file still growing, anything else) comes in pieces.
  // One byte past the limit tells the caller that the file goes on: a
  // device that never ends stops there.
  const size_t most = limit < SIZE_MAX ? limit + 1 : limit;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    got.reserve(std::min(static_cast<size_t>(st.st_size), most));
  }
  bool failed = false;
  while (got.size() < most) {
    if (got.capacity() == got.size()) got.reserve(std::max(2 * got.size(), got.size() + 4096));
    const size_t at = got.size();
    got.resize(std::min(got.capacity(), most));
    const ssize_t n = ::read(fd, got.data() + at, got.size() - at);
    got.resize(at + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = n < 0;
      break;
    }
  }
  ::close(fd);
  if (failed) return false;
  text = std::move(got);
  return true;
}

bool InputFile::open(const std::string& path, size_t limit) {
  close();
  std::string text;
  if (!read_whole_file(path, text, limit)) return false;
  if (text.size() > limit) {
    too_long_ = true;
    return false;
  }
  open_text(text);
  return true;
}

void InputFile::open_text(std::string_view text) {
  close();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    start = end + 1;
  }
  open_ = true;
}

void InputFile::close() {
  too_long_ = false;
  lines_.clear();
  next_ = 0;
  open_ = false;
}

void InputFile::read(std::string_view record, std::initializer_list<Field> fields) {
  read(record, std::vector<Field>(fields));
}

void InputFile::read(std::string_view record, const std::vector<Field>& fields) {
  read(record, fields, nullptr);
}

void InputFile::read(std::string_view record, const std::vector<Field>& fields, ReadInfo* info) {
  ReadPlace at;
  at.record = record;
  at.fields = fields.size();
  at.first_line = next_ + 1;
  if (next_ >= lines_.size()) fail_end_of_file(at, lines_.size() + 1);
  Scanner scan(lines_, next_, at);
  if (info != nullptr) {
    info->first_line = static_cast<int>(next_) + 1;
    info->given.assign(fields.size(), false);
    info->rest = false;
  }
  Value value;
  int64_t repeat = 0;
  bool slash = false;
  try {
    for (size_t k = 0; k < fields.size(); ++k) {
      at.field = k;
      if (repeat == 0 && !scan.next(value, repeat)) {
        slash = true;
        break;
      }
      --repeat;
      if (value.kind != Value::Kind::Null) store(fields[k], value, at);
      if (value.line == at.first_line) ++at.held;
      if (info != nullptr && value.kind != Value::Kind::Null) info->given[k] = true;
    }
  } catch (const RunEnd&) {
    // Leave the line count at the line where the record failed.
    next_ = scan.line() + 1;
    throw;
  }
  if (info != nullptr) {
    info->last_line = static_cast<int>(scan.line()) + 1;
    info->rest = !slash && repeat == 0 && scan.more_on_line();
  }
  const size_t first = next_;
  next_ = scan.line() + 1;
  if (on_read) on_read(record, fields, static_cast<int>(first) + 1);
}

std::string InputFile::where(std::string_view record) const {
  return "line " + std::to_string(line_number()) + ", record " + std::string(record);
}

std::string InputFile::where(std::string_view record, size_t field) const {
  return where(record) + ", " + field_words(record, field);
}

std::string InputFile::read_text(std::string_view record, int w) {
  std::string out;
  if (!try_read_text(w, out)) {
    input_error("line " + std::to_string(lines_.size() + 1) + ", record " + std::string(record) +
                ": end of the file before the record was complete");
  }
  if (on_read) on_read(record, {}, static_cast<int>(next_));
  return out;
}

bool InputFile::try_read_text(int w, std::string& out) {
  if (next_ >= lines_.size()) return false;
  const size_t width = w > 0 ? static_cast<size_t>(w) : 0;
  out = lines_[next_++].substr(0, width);
  out.resize(width, ' ');
  return true;
}

}  // namespace korven
