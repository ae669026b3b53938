// What a deck says, in an engineer's words and units, and the values in it
// that look wrong: a depth typed in feet where inches belong, a unit weight
// in pcf where pci belongs, soil that stops above the wall tip. Nothing is
// solved; the warnings do not stop a run.
#pragma once

#include <string>
#include <vector>

#include "model/deck.h"

namespace korven::model {

// One implausible value.
struct CheckWarning {
  size_t problem = 0;   // problem number (1-based)
  std::string where;    // file, line (and column) and record or key path of the value
  std::string message;  // what looks wrong and what to do
};

struct CheckReport {
  std::string summary;                 // what the input says, problem by problem
  std::vector<CheckWarning> warnings;  // implausible values, in file order
};

CheckReport check_deck(const Deck& deck);

// "warning: wall.toml:12:1: soil.free_height: ..." lines of the warnings.
std::string warning_lines(const CheckReport& report);

}  // namespace korven::model
