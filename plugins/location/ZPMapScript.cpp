/*
 * Escapes texts for script literals and adapts format strings so that fmt can fill them in.
 */
#include "plugins/location/ZPMapScript.h"

#include <cstdio>

std::string ZPMapScript::quoted(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because where char is signed the bytes of UTF-8 text would be negative and fall
    // under the 0x20 test below.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '\'': out += "\\'"; continue;
      case '"': out += "\\\""; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    // U+2028 and U+2029 end a line in script sources: E2 80 A8 and E2 80 A9.
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
      continue;
    }
    // Two hex digits at all times, so a digit that follows is not taken into the escape: byte 1
    // gives \x01.
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
      continue;
    }
    out += static_cast<char>(c);
  }
  return out;
}

std::string ZPMapScript::withPrintfTexts(const char* format) {
  std::string out(format);
  // Rewrites in place, as both markers are two characters long: '%@', %d becomes '%s', %d.
  for (size_t at = out.find("%@"); at != std::string::npos; at = out.find("%@", at + 2)) out[at + 1] = 's';
  return out;
}
