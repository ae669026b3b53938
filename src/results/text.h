// Text from input files and paths made fit for where it goes: JSON and HTML
// take only valid UTF-8 (and HTML its markup escaped), and a terminal must not receive control
// characters that it would act on.
#pragma once

#include <string>

namespace korven::results {

// The text with every byte that is not part of valid UTF-8 replaced by
// U+FFFD, exactly as the JSON writer's replace mode does it.
std::string valid_utf8(const std::string& text);

// The text for a terminal, on one line: valid UTF-8, and every control
// character (C0, DEL, C1) shown as an escape ("\n", "\t", "\x1b", "\u009b").
std::string shown(const std::string& text);

// The text for an HTML page: valid UTF-8 with the markup characters escaped;
// a control character, which HTML does not allow, shows as U+FFFD (tabs and
// line ends stay).
std::string html_text(const std::string& text);

// A number in a few significant digits (%g), for charts and summaries that a
// person reads; "0" for zero.
std::string short_number(double v, int digits = 4);

}  // namespace korven::results
