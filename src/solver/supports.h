// Tie backs and struts as station springs and loads, and their forces after
// the last solve.
#pragma once

namespace korven {
struct Store;
struct Support;

// pi as the single-precision value of 3.1416, as the support angles use it.
inline constexpr double kPiSingle = static_cast<double>(3.1416f);

// Sets THETA, the spring stiffness SSUP and the prestress load QSUP of a
// support from its record, referred to the wall width WREF: the stiffness of
// the free length carries cos(theta) once; the prestress pulls the wall
// toward the retained side.
void support_spring(const Store& store, Support& sup);

// Forces of every support from the deflections Y of the last solve: the
// horizontal force per station, the force along the support per station and
// per support, and the wale values.
void support_results(Store& store);

}  // namespace korven
