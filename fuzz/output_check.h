// The check every run fuzzer makes after a run: no output file holds a
// value that is not a finite number. A real field shows one as "NaN",
// "Inf" or "Infinity" (any case, perhaps signed); the same word in the
// input (a title the report echoes), or the start of one of its words (a
// title is cut to its width: "INFINITE" may show as "INF"), is the input's
// own text and passes.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace korven::fuzzing {

// The words of the text, lowered (letters only).
inline std::set<std::string> words_of(const std::string& text) {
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
    found.insert(word);
  }
  return found;
}

// True for a word that reads as a value which is not finite.
inline bool non_finite(const std::string& word) {
  return word == "nan" || word == "inf" || word == "infinity";
}

// Traps when an output file of the run in the scratch folder holds such a
// word that the input does not.
inline void check_outputs(const uint8_t* data, size_t size) {
  const std::set<std::string> own =
      words_of(std::string(reinterpret_cast<const char*>(data), size));
  for (const char* name : {"out.txt", "plot.txt", "mon.txt", "py.txt", "ep.txt"}) {
    std::ifstream in(name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& word : words_of(text)) {
      if (!non_finite(word)) continue;
      bool echoed = false;
      for (const std::string& mine : own) echoed = echoed || mine.rfind(word, 0) == 0;
      if (!echoed) __builtin_trap();
    }
  }
}

}  // namespace korven::fuzzing
