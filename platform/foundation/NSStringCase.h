#pragma once
// The platform's case and trimming operations on texts, for the ASCII keywords pages and
// protocols compare (header names, schemes, style names). Pure functions; any thread.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

// lowercaseString: ASCII letters lowered, other bytes kept.
inline std::string lowercaseString(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// stringByTrimmingCharactersInSet: the text without leading and trailing characters of `set`.
inline std::string stringByTrimmingCharactersInSet(const std::string& text, std::string_view set = " \t\r\n") {
  const auto begin = text.find_first_not_of(set);
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(set) - begin + 1);
}
