/*
 * Measures, changes case of and parses UTF-8 text, working byte by byte.
 */
#include "platform/runtime/NSString.h"

#include <cctype>
#include <cstdlib>

uint64_t NSString::length() const {
  uint64_t units = 0;
  for (size_t i = 0; i < value_.size(); ++i) {
    auto c = static_cast<unsigned char>(value_[i]);
    // Continuation bytes add nothing, so the two-byte "é" counts 1 and a four-byte emoji 2.
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;  // characters beyond the BMP take a surrogate pair
  }
  return units;
}

std::string NSString::uppercaseString() const {
  std::string out = value_;
  // The unsigned cast matters: toupper is undefined for negative char values.
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string NSString::lowercaseString() const {
  std::string out = value_;
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int32_t NSString::intValue() const {
  long long v = std::strtoll(value_.c_str(), nullptr, 10);
  // Clamps to the 32-bit range: "3000000000" gives 2147483647. Text without a leading number gives
  // 0.
  return static_cast<int32_t>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
}

double NSString::doubleValue() const { return std::strtod(value_.c_str(), nullptr); }
