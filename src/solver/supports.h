// Tie backs and struts as station springs and loads.
#pragma once

namespace korven {
struct Store;
struct Support;

// Sets THETA, the spring stiffness SSUP and the prestress load QSUP of a
// support from its record, referred to the wall width WREF: the stiffness of
// the free length carries cos(theta) once; the prestress pulls the wall
// toward the retained side.
void support_spring(const Store& store, Support& sup);

}  // namespace korven
