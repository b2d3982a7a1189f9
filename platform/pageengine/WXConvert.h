#pragma once
// The engine's conversions of page values. Booleans and numbers are one kind, as the
// platform's boxed numbers are; texts convert as the platform reads numbers and truth from
// text. A missing or null value gives none, NO or 0. Pure functions; any thread.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/UIColor.h"

class WXConvert {
 public:
  // A text as it is; a number or boolean as its decimal text.
  static std::optional<std::string> NSString(const nlohmann::json& value);
  static bool BOOL(const nlohmann::json& value);
  static double CGFloat(const nlohmann::json& value);
  // Truncated toward zero.
  static int64_t NSInteger(const nlohmann::json& value);
  // Negative values give 0.
  static uint64_t NSUInteger(const nlohmann::json& value);
  // CSS colour text (UIColor::colorWithCSS); none for anything else.
  static std::optional<::UIColor> UIColor(const nlohmann::json& value);
  // A page length in points: the length times `scaleFactor`. A text may end in "px". A
  // scale factor of 0 or less is taken as the screen's width over `viewport`.
  static double WXPixelType(const nlohmann::json& value, double scaleFactor, double viewport);
};
