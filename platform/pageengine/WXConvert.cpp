/*
 * Turns JSON values from the page into text, truth, numbers, colours and lengths, each with a
 * plain fallback for kinds it cannot use. Number text goes through one lenient reader that takes
 * the leading number and ignores the rest, while other kinds go to ZPPluginParamHelper. NSUInteger
 * builds on NSInteger and WXPixelType on CGFloat, so a change to the reader reaches them too.
 */
#include "platform/pageengine/WXConvert.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/ui/UIScreen.h"

namespace {
// The leading number of a text (blanks, a sign, digits, a fraction, an exponent), 0 without one.
double leadingNumber(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double d = std::strtod(begin, &end);
  // Text such as "inf", or "1e999" which overflows, also gives 0, so callers get a finite number.
  return end == begin || !std::isfinite(d) ? 0 : d;
}

std::string numberText(double d) {
  // Whole values print without a fraction, 7.0 as "7"; the bound keeps the cast within int64_t.
  if (std::abs(d) < 9e15 && d == std::trunc(d)) return std::to_string(static_cast<int64_t>(d));
  nlohmann::json number = d;
  return number.dump();
}
}  // namespace

std::optional<std::string> WXConvert::NSString(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (value.is_number()) return numberText(value.get<double>());
  return std::nullopt;
}

bool WXConvert::BOOL(const nlohmann::json& value) {
  if (value.is_string()) {
    const auto text = value.get<std::string>();
    if (text == "true" || text == "yes" || text == "YES") return true;
    return leadingNumber(text) != 0;
  }
  return ZPPluginParamHelper::getBoolValue(value, false);
}

double WXConvert::CGFloat(const nlohmann::json& value) {
  if (value.is_string()) return leadingNumber(value.get<std::string>());
  const double d = ZPPluginParamHelper::getFloatValue(value, 0);
  return std::isfinite(d) ? d : 0;
}

int64_t WXConvert::NSInteger(const nlohmann::json& value) {
  if (value.is_string()) return ZPPluginParamHelper::getIntValue(nlohmann::json(leadingNumber(value.get<std::string>())), 0);
  return ZPPluginParamHelper::getIntValue(value, 0);
}

uint64_t WXConvert::NSUInteger(const nlohmann::json& value) {
  const int64_t n = NSInteger(value);
  // Clamped before the cast, since -3 would otherwise wrap to a huge unsigned value.
  return n < 0 ? 0 : static_cast<uint64_t>(n);
}

std::optional<::UIColor> WXConvert::UIColor(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  return ::UIColor::colorWithCSS(value.get<std::string>());
}

double WXConvert::WXPixelType(const nlohmann::json& value, double scaleFactor, double viewport) {
  // With a 375 point screen and a viewport of 750 the factor becomes 0.5, so a length of 100 gives
  // 50.
  if (scaleFactor <= 0) scaleFactor = viewport > 0 ? UIScreen::mainScreen().bounds().size.width / viewport : 1;
  return CGFloat(value) * scaleFactor;
}
