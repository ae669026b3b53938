// The named model: a wall problem with readable names, read from and written
// to TOML, JSON and the classic records, checked, described and templated.
// Everything here is built on the field table of the input reader
// (input/fields.h) and sits above the engine: no engine file includes it.
#pragma once

#include "model/deck.h"
#include "model/named.h"
