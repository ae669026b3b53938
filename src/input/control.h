// TITLE, CONTROL, WALL, SPECDEF, WALLSEC and CONTINUE, with their echoes.
#pragma once

namespace korven {
struct Store;

// Steps 1 and 2 of a problem: TITLE and CONTROL.
void read_title_control(Store& store);
// Step 5: PROGRAM CONTROL PARAMETERS, then WALL and its echo.
void write_control_echo_and_wall(Store& store);
// Step 6: SPECDEF and WALLSEC with their echoes; clears the station arrays.
void read_specdef_wallsec(Store& store);
// Step 12: CONTINUE.
void read_continue(Store& store);

}  // namespace korven
