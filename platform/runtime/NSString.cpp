#include "platform/runtime/NSString.h"

#include <cctype>
#include <cstdlib>
#include <limits>

uint64_t NSString::length() const {
  uint64_t units = 0;
  for (size_t i = 0; i < value_.size(); ++i) {
    auto c = static_cast<unsigned char>(value_[i]);
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;  // characters beyond the BMP take a surrogate pair
  }
  return units;
}

std::string NSString::uppercaseString() const {
  std::string out = value_;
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
  return static_cast<int32_t>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
}

double NSString::doubleValue() const { return std::strtod(value_.c_str(), nullptr); }

namespace {
// Where the number after leading blanks and an optional sign begins.
size_t afterBlanksAndSign(const std::string& text, bool* negative) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  *negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  return i;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

int64_t NSString::integerValue() const {
  bool negative = false;
  size_t i = afterBlanksAndSign(value_, &negative);
  int64_t number = 0;
  for (; i < value_.size() && isDigit(value_[i]); ++i) {
    const int digit = value_[i] - '0';
    if (number > (std::numeric_limits<int64_t>::max() - digit) / 10)
      return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    number = number * 10 + digit;
  }
  return negative ? -number : number;
}

float NSString::floatValue() const {
  bool negative = false;
  const size_t start = afterBlanksAndSign(value_, &negative);
  size_t i = start;
  while (i < value_.size() && isDigit(value_[i])) ++i;
  if (i < value_.size() && value_[i] == '.')
    for (++i; i < value_.size() && isDigit(value_[i]);) ++i;
  if (i == start || (i == start + 1 && value_[start] == '.')) return 0;
  if (i < value_.size() && (value_[i] == 'e' || value_[i] == 'E')) {
    size_t e = i + 1;
    if (e < value_.size() && (value_[e] == '-' || value_[e] == '+')) ++e;
    if (e < value_.size() && isDigit(value_[e])) {
      while (e < value_.size() && isDigit(value_[e])) ++e;
      i = e;
    }
  }
  // Only the decimal form is handed on, so "inf", "nan" and hexadecimal read as the platform reads them.
  const float number = std::strtof(value_.substr(start, i - start).c_str(), nullptr);
  return negative ? -number : number;
}

bool NSString::boolValue() const {
  bool negative = false;
  size_t i = afterBlanksAndSign(value_, &negative);
  while (i < value_.size() && value_[i] == '0') ++i;
  if (i >= value_.size()) return false;
  const char c = value_[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}
