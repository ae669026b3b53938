// Values with units in the named input: "30 ft", "9.5 m", "120 pcf",
// "18 kN/m3", "25 deg", converted into the unit a field takes in the
// problem's unit system (input/fields.h).
#pragma once
