// Soil, surcharge and earth-pressure input of the current problem.
#pragma once

namespace korven {

struct SoilTables {
  double WA = 0.0;  // loaded width of the wall at and above ZWIDTH (in / m)
  double WP = 0.0;  // loaded width of the wall below ZWIDTH (in / m)
};

}  // namespace korven
