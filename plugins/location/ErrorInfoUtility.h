#pragma once
// Words the map service's error codes: a table of 42 codes to English texts, built once per
// process, and the developer text that points to the service's error-code page
// (ZPMapSettings::errorCodeURL). Any thread.
#include <cstdint>
#include <map>
#include <string>

class ErrorInfoUtility {
 public:
  static const std::map<int64_t, std::string>& errorInfoMapping();
  // "Error message:TEXT. Visit [ADDRESS] for more information.", "(null)" for an unknown code.
  static std::string errorDescriptionWithCode(int64_t code);
};
