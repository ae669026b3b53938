// The check every run fuzzer makes after a run: no output file holds a
// value that is not a finite number. A real field shows one as "NaN",
// "Inf" or "Infinity" (any case, perhaps signed); the same word in the
// input (a title the report echoes) is the input's own text and passes.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace korven::fuzzing {

// The words of the text, lowered, that read as a value which is not finite.
inline std::set<std::string> non_finite_words(const std::string& text) {
  std::set<std::string> found;
  size_t k = 0;
  while (k < text.size()) {
    if (!std::isalpha(static_cast<unsigned char>(text[k]))) {
      ++k;
      continue;
    }
    std::string word;
    while (k < text.size() && std::isalpha(static_cast<unsigned char>(text[k]))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(text[k++])));
    }
    if (word == "nan" || word == "inf" || word == "infinity") found.insert(word);
  }
  return found;
}

// Traps when an output file of the run in the scratch folder holds such a
// word that the input does not.
inline void check_outputs(const uint8_t* data, size_t size) {
  const std::set<std::string> own =
      non_finite_words(std::string(reinterpret_cast<const char*>(data), size));
  for (const char* name : {"out.txt", "plot.txt", "mon.txt", "py.txt", "ep.txt"}) {
    std::ifstream in(name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& word : non_finite_words(text)) {
      if (own.count(word) == 0) __builtin_trap();
    }
  }
}

}  // namespace korven::fuzzing
