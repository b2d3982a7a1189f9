/*
 * Turns one JSON value into an optional bool, integer or double. Values that ZPPluginParamHelper
 * counts as numbers go to that helper, strings go to the text readers here, and the rest gives
 * nullopt, so a caller can keep its default. The text readers share one scan of blanks and sign
 * and ignore what follows the part they understand. Text therefore always gives a value: with
 * nothing usable in it, it reads as 0 or false.
 */
#include "plugins/media/shared/ZPOptionValues.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"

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

// Decimal digits only: the platform's text numbers know no "inf", "nan" or hexadecimal.
int64_t integerOfText(const std::string& text) {
  bool negative = false;
  size_t i = afterBlanksAndSign(text, &negative);
  int64_t number = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    const int digit = text[i] - '0';
    // Tested before the multiplication, because signed overflow is undefined: number * 10 + digit
    // fits exactly when number <= (max - digit) / 10. The text of the lowest int64 also leaves
    // here, with its exact value.
    if (number > (std::numeric_limits<int64_t>::max() - digit) / 10)
      return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    number = number * 10 + digit;
  }
  return negative ? -number : number;
}

double floatOfText(const std::string& text) {
  bool negative = false;
  const size_t start = afterBlanksAndSign(text, &negative);
  size_t i = start;
  while (i < text.size() && isDigit(text[i])) ++i;
  const size_t wholeDigits = i - start;
  size_t fractionDigits = 0;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++fractionDigits;
  // A lone sign, a lone "." or a word has no digit and reads as 0, while "5." and ".5" go on.
  if (wholeDigits + fractionDigits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '-' || text[e] == '+')) ++e;
    // The exponent counts only with a digit behind it: "1e3" is 1000, but "5em" ends after the 5.
    if (e < text.size() && isDigit(text[e])) {
      while (e < text.size() && isDigit(text[e])) ++e;
      i = e;
    }
  }
  // The sign is outside the substring and is put back below. The cast rounds to single precision,
  // so "92.7" gives about 92.699997.
  const double number = static_cast<float>(std::strtod(text.substr(start, i - start).c_str(), nullptr));
  return negative ? -number : number;
}

// YES when, after blanks, a sign and zeros, the text goes on with Y, y, T, t or a digit 1 to 9.
bool boolOfText(const std::string& text) {
  bool negative = false;
  size_t i = afterBlanksAndSign(text, &negative);
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  // "007" arrives here at the 7 and is true; "0.5" arrives at the "." and is false.
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}
}  // namespace

namespace zpoption {

std::optional<bool> boolValue(const nlohmann::json& value) {
  if (ZPPluginParamHelper::isNumber(value)) return ZPPluginParamHelper::getBoolValue(value, false);
  if (value.is_string()) return boolOfText(value.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<int64_t> integerValue(const nlohmann::json& value) {
  if (ZPPluginParamHelper::isNumber(value)) return ZPPluginParamHelper::getIntValue(value, 0);
  if (value.is_string()) return integerOfText(value.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<double> floatValue(const nlohmann::json& value) {
  if (ZPPluginParamHelper::isNumber(value)) return ZPPluginParamHelper::getFloatValue(value, 0);
  if (value.is_string()) return floatOfText(value.get_ref<const std::string&>());
  return std::nullopt;
}

// 99999999999 becomes 2147483647 instead of wrapping round.
int32_t int32Value(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace zpoption
