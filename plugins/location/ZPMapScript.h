#pragma once
// The maps feature's scripts are texts with values put in: every text placed between quotes
// in such a script goes through quoted(), so no page-chosen text (an object's UUID, a
// callback id, a name) can end the literal and run as script in the pages the script is
// sent to. Ordinary ids come out unchanged. Pure functions; any thread.
#include <string>

#include <fmt/printf.h>

class ZPMapScript {
 public:
  // The text escaped for a JavaScript string literal in single or double quotes: backslash,
  // both quotes, line breaks, U+2028, U+2029 and other control characters.
  static std::string quoted(const std::string& text);

  // printf formatting of a script ("%f" prints six decimals, "%d" integers, "%@" texts).
  template <class... A>
  static std::string format(const char* format, const A&... args) {
    return fmt::sprintf(withPrintfTexts(format), args...);
  }

 private:
  // "%@" becomes "%s".
  static std::string withPrintfTexts(const char* format);
};
