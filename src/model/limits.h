// Which count of an input passes the engine's storage, for the message that
// goes with TOO MUCH DATA FOR AVAILABLE STORAGE.
#pragma once

#include <string>

#include "model/deck.h"

namespace korven::model {

// The first count in file order that the engine cannot hold, with its limit
// ("NINC = 500; at most 409", "NTIE + NSTRUT = 25; at most 20"); "" when
// every count of the deck is within its limit.
std::string over_limit(const Deck& deck);

}  // namespace korven::model
