/*
 * Prints integers, and whole doubles below 1e15 in magnitude, without a decimal point (3.0 gives
 * "3"), others with up to 17 significant digits.
 */
#include "platform/runtime/NSNumber.h"

#include <cmath>
#include <cstdio>

std::string NSNumber::stringValue() const {
  if (isInteger_ || (std::isfinite(value_) && value_ == std::floor(value_) && std::fabs(value_) < 1e15))
    return std::to_string(static_cast<int64_t>(value_));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", value_);
  return buffer;
}
