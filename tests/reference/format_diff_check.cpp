// Runs the Fortran runtime's field writer (format_diff.f90) and checks that
// the report formatter writes every one of its fields byte for byte alike.
// Usage: format_diff_check <fortran program> <seed> <lines>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "report/format.h"

namespace {

// One line "R <hex bits> <descriptor> |<text>|" or "I <value> <descriptor>
// |<text>|"; false when it does not parse.
bool check_line(const std::string& line, long& mismatches) {
  // The kind letter and one blank take columns 0 and 1. The size check rejects lines too short to
  // hold a letter, a blank and the two bars.
  const size_t bar = line.find('|');
  if (line.size() < 4 || bar == std::string::npos || line.back() != '|') return false;
  // head runs from column 2 to just before the blank in front of the first bar. For "I 42 I5 |
  // 42|", bar is 8 and head is "42 I5".
  const std::string head = line.substr(2, bar - 3);
  // The expected text lies between the first bar and the final one, so any further '|' inside it
  // stays part of the text.
  const std::string expected = line.substr(bar + 1, line.size() - bar - 2);
  const size_t blank = head.find(' ');
  if (blank == std::string::npos) return false;
  const std::string number = head.substr(0, blank);
  const std::string descriptor = head.substr(blank + 1);
  std::string got;
  if (line[0] == 'R') {
    // Copying the hex bits into the double passes every bit pattern to the formatter exactly,
    // including signed zeros and NaNs.
    const uint64_t bits = std::strtoull(number.c_str(), nullptr, 16);
    double x = 0.0;
    std::memcpy(&x, &bits, sizeof x);
    got = korven::format("(" + descriptor + ")", {x});
  } else if (line[0] == 'I') {
    got = korven::format("(" + descriptor + ")", {std::strtoll(number.c_str(), nullptr, 10)});
  } else {
    return false;
  }
  // The formatter ends its record with a newline. The "%.*s" width of size − 1 drops that newline
  // when printing.
  if (got != expected + "\n") {
    // Every mismatch is counted, but only the first 20 are printed.
    if (++mismatches <= 20) {
      std::fprintf(stderr, "%s %s: Fortran |%s|, formatter |%.*s|\n", number.c_str(),
                   descriptor.c_str(), expected.c_str(), static_cast<int>(got.size()) - 1,
                   got.c_str());
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <fortran program> <seed> <lines>\n", argv[0]);
    return 2;
  }
  // The program path is put in single quotes for the shell. The seed and the line count go through
  // atoll/atol and to_string, so only a number reaches the command line, and non-numeric text
  // becomes 0.
  const std::string command = std::string("'") + argv[1] + "' " +
                              std::to_string(std::atoll(argv[2])) + " " +
                              std::to_string(std::atol(argv[3]));
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    std::perror("popen");
    return 2;
  }
  long lines = 0, mismatches = 0, malformed = 0;
  std::string line;
  char buf[512];
  // fgets returns at most 511 characters at a time, so a longer line builds up in line until its
  // newline arrives. A last line without a newline is neither counted nor checked.
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) {
    line += buf;
    if (line.empty() || line.back() != '\n') continue;
    line.pop_back();
    ++lines;
    if (!check_line(line, mismatches)) ++malformed;
    line.clear();
  }
  const int status = pclose(pipe);
  std::printf("%ld fields, %ld differ, %ld malformed\n", lines, mismatches, malformed);
  // The run passes only if the child exits with 0, it produced exactly the requested number of
  // lines, and none of them differed or failed to parse.
  const bool ok = status == 0 && lines == std::atol(argv[3]) && mismatches == 0 && malformed == 0;
  return ok ? 0 : 1;
}
