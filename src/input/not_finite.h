// The end of a run whose input makes a pressure, a load or a curve that is
// not a finite number. The values come into the engine finite; only their
// products and sums can leave a double's range. The check sits where a
// computed value is first written or used; the message then names the
// input field most likely behind it: the one whose value lies farthest
// from 1 in orders of magnitude, among the fields the value is made of.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace korven {

struct SoilTables;
struct ControlTables;

// One input value, as the input gave it.
struct InputValue {
  std::string record;  // record name as the field table knows it ("SURLOAD")
  int number;          // its place among records of that name (1..), 0 when it has none
  size_t field;        // 0-based index of the field in the record
  double value;        // the value as given (mm of SI surcharge distances included)
};

// What the earth pressure of the ground and the p-y curves are made of: the
// wall's increment, SOILWALL, the uniform surface pressure and the single
// surcharge of SURCHARGE, and each layer's depths and top and bottom values.
std::vector<InputValue> ground_values(const ControlTables& c, const SoilTables& s);
// The values of listed surcharge k (0-based), in the unit system iunit.
std::vector<InputValue> surcharge_load_values(const SoilTables& s, int k, int iunit);

// Ends the run (input error): "record SURLOAD 2, field 3 `SX` (...): what;
// the value 1e160 is beyond what the engine can compute". Without a value
// of note among the candidates, the message says what alone.
[[noreturn]] void not_finite_end(const std::vector<InputValue>& candidates,
                                 const std::string& what);

// A depth for a message: "12.5 ft" or "3.2 m" (depth held in in or m).
std::string depth_text(double depth, int iunit);

}  // namespace korven
