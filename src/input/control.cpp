#include "input/control.h"

#include "engine/store.h"

namespace korven {

void read_title_control(Store&) {}
void write_control_echo_and_wall(Store&) {}
void read_specdef_wallsec(Store&) {}
void read_continue(Store&) {}

}  // namespace korven
