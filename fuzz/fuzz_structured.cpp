// Runs whole problems whose numbers are mutated while their record layout is
// kept: blanks, commas, slashes, line ends and texts stay where they are, so
// that every record of a valid seed is still read and the mutated values
// reach the code behind it (soil criteria, counts, solver) instead of
// failing the reader at the first changed character.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "output_check.h"
#include "run_input.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

struct Token {
  size_t begin;  // offset of the number in the text
  size_t size;   // its length
  bool real;     // written with a point or an exponent
};

bool digit(char c) { return c >= '0' && c <= '9'; }

// Numbers of the text: optional sign, digits, an optional point and an
// optional exponent, standing alone between separators. Words that hold
// digits (a section name such as PZ27) are left alone.
std::vector<Token> numbers(const std::string& s) {
  std::vector<Token> out;
  size_t i = 0;
  const auto separator = [&](size_t k) {
    return k >= s.size() || s[k] == ' ' || s[k] == ',' || s[k] == '\n' || s[k] == '\t' ||
           s[k] == '/' || s[k] == '\r' || s[k] == '*';
  };
  while (i < s.size()) {
    if (!(i == 0 || separator(i - 1))) {
      ++i;
      continue;
    }
    size_t k = i;
    if (k < s.size() && (s[k] == '-' || s[k] == '+')) ++k;
    const size_t digits = k;
    bool real = false;
    while (k < s.size() && (digit(s[k]) || s[k] == '.')) real |= s[k++] == '.';
    if (k == digits || (k == digits + 1 && s[digits] == '.')) {
      ++i;
      continue;
    }
    if (k < s.size() && (s[k] == 'E' || s[k] == 'e' || s[k] == 'D' || s[k] == 'd')) {
      size_t e = k + 1;
      if (e < s.size() && (s[e] == '-' || s[e] == '+')) ++e;
      if (e < s.size() && digit(s[e])) {
        while (e < s.size() && digit(s[e])) ++e;
        k = e;
        real = true;
      }
    }
    if (separator(k)) out.push_back({i, k - i, real});
    i = k + 1;
  }
  return out;
}

// Values that sit on the edges the engine must handle: zero, signs, counts
// at and past the table sizes, the int limits, and reals at the edges of a
// double.
const char* const kIntegers[] = {"0",    "-1",   "1",     "2",          "3",          "7",
                                 "20",   "21",   "50",    "400",        "409",        "410",
                                 "2000", "9999", "10000", "2147483647", "-2147483648"};
const char* const kReals[] = {"0.0",    "-0.0",    "1e-14",  "1e-300", "4.9e-324", "1e300",
                              "1e308",  "-1e308",  "1e12",   "-1e12",  "3e10",     "-3e10",
                              "0.0001", "-0.0001", "89.999", "90.0",   "100.0",    "1.0D+30"};

std::string mutate_number(const std::string& text, bool real, std::minstd_rand& rng) {
  const int how = static_cast<int>(rng() % 8);
  if (how == 0)
    return real ? kReals[rng() % std::size(kReals)] : kIntegers[rng() % std::size(kIntegers)];
  if (how == 1) return kIntegers[rng() % std::size(kIntegers)];
  const double v = std::strtod(text.c_str(), nullptr);
  double w = v;
  switch (how) {
    case 2:
      w = -v;
      break;
    case 3:
      w = v * std::pow(10.0, static_cast<int>(rng() % 25) - 12);
      break;
    case 4:
      w = v + (static_cast<int>(rng() % 21) - 10);
      break;
    case 5:
      w = v * (0.5 + static_cast<double>(rng() % 1000) / 500.0);
      break;
    default:
      w = (static_cast<double>(rng()) / 2147483646.0 - 0.5) * std::pow(10.0, rng() % 12);
      break;
  }
  char buf[40];
  if (real) {
    std::snprintf(buf, sizeof buf, "%.6g", w);
    // The reader takes "1e+30" but the text must stay a real: keep a point.
    if (std::strpbrk(buf, ".eEn") == nullptr) std::strcat(buf, ".0");
  } else {
    const double r = std::nearbyint(w);
    if (!(std::fabs(r) < 9.0e18)) return kIntegers[rng() % std::size(kIntegers)];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(r));
  }
  return buf;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  korven::fuzzing::enter_scratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korven::fuzzing::run_input(data, size);
  korven::fuzzing::check_outputs(data, size);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
  std::minstd_rand rng(seed | 1u);
  std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<Token> tokens = numbers(text);
  // Now and then, or when there is nothing to work on, the generic mutations.
  if (tokens.empty() || rng() % 16 == 0) return LLVMFuzzerMutate(data, size, max_size);
  // One to four numbers change; the rest of the text is copied as it is.
  std::vector<size_t> chosen;
  const int n = 1 + static_cast<int>(rng() % 4);
  for (int k = 0; k < n; ++k) chosen.push_back(rng() % tokens.size());
  std::string out;
  size_t at = 0;
  for (size_t t = 0; t < tokens.size(); ++t) {
    bool pick = false;
    for (const size_t c : chosen) pick |= c == t;
    if (!pick) continue;
    const Token& tok = tokens[t];
    out.append(text, at, tok.begin - at);
    out += mutate_number(text.substr(tok.begin, tok.size), tok.real, rng);
    at = tok.begin + tok.size;
  }
  out.append(text, at, std::string::npos);
  if (out.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
  std::memcpy(data, out.data(), out.size());
  return out.size();
}
