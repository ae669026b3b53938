// Cross sections: reading, echo and the stiffness tables the solver takes.
#pragma once

namespace korven {
struct Store;

// Step 7 of a problem: cross sections, user EI sets and moment-curvature tables.
void read_sections(Store& store);

}  // namespace korven
