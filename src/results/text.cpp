/*
 * Makes any bytes fit for JSON, a terminal or an HTML page, and formats numbers for people to
 * read. valid_utf8 is the first step of both shown and html_text. Pure ASCII comes back as it is;
 * anything else is dumped by nlohmann::json in replace mode and parsed back, so invalid bytes
 * become U+FFFD. shown then escapes control characters byte by byte, and html_text escapes markup.
 * short_number stands apart from the rest.
 */
#include "results/text.h"

#include <cstdio>

#include "nlohmann/json.hpp"

namespace korven::results {

std::string valid_utf8(const std::string& text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return text;
  // The JSON writer's own replacement, read back: the run record, the JSON
  // export and the page then hold the same text for the same bytes.
  const std::string quoted =
      nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(quoted).get<std::string>();
}

std::string shown(const std::string& text) {
  const std::string utf8 = valid_utf8(text);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    char escape[8];
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else if (c == 0xc2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xa0) {
      // U+0080 to U+009F: the C1 controls, which some terminals obey.
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(utf8[i + 1]));
      out += escape;
      ++i;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

std::string html_text(const std::string& text) {
  std::string out;
  for (char c : valid_utf8(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\t':
      case '\n':
      case '\r':
        out += c;
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          // U+FFFD as its three UTF-8 bytes. Bytes of multibyte characters are at or above 0x80,
          // so they reach the other branch unchanged.
          out += "\xEF\xBF\xBD";
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string short_number(double v, int digits) {
  // Zero, negative zero included, gives "0". Any other value goes through %.*g, so 123456 with 4
  // digits gives 1.235e+05.
  if (v == 0) return "0";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

}  // namespace korven::results
