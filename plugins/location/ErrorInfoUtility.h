#pragma once
// Words the map service's error codes: a table of 42 codes to English texts, built once per
// process, and the developer text that points to the service's error-code page (its address
// the setting "mapServiceErrorCodeURL", docs/host-protocol.md). Any thread.
#include <cstdint>
#include <map>
#include <string>

class ErrorInfoUtility {
 public:
  static const std::map<int64_t, std::string>& errorInfoMapping();
  // "Error message:TEXT. Visit [ADDRESS] for more information.", "(null)" for an unknown code.
  static std::string errorDescriptionWithCode(int64_t code);
  // The error-code page: the setting, else the service's address with its documentation path.
  static std::string documentationURL();
};
