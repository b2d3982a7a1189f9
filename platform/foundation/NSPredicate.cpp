/*
 * Matches the format against one fixed pattern and pairs the captured key with the caller's
 * number.
 */
#include "platform/foundation/NSPredicate.h"

#include <regex>

std::optional<NSPredicate> NSPredicate::predicateWithFormat(const std::string& format, int64_t value) {
  static const std::regex kForm(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*==\s*%l?d\s*$)");
  std::smatch match;
  if (!std::regex_match(format, match, kForm)) return std::nullopt;
  return NSPredicate{match[1].str(), value};
}
