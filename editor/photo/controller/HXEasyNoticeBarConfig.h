#pragma once
// What a notice bar shows: the message, its icon type, the icon's extra inset, the text
// colour and the status-bar style while it shows. A plain record.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/UIColor.h"

// Icon types; any other value shows no icon.
inline constexpr uint64_t HXEasyNoticeBarTypeInfo = 0;
inline constexpr uint64_t HXEasyNoticeBarTypeSuccess = 1;
inline constexpr uint64_t HXEasyNoticeBarTypeWarning = 2;
inline constexpr uint64_t HXEasyNoticeBarTypeError = 3;

struct HXEasyNoticeBarConfig {
  std::optional<std::string> title;
  uint64_t type = HXEasyNoticeBarTypeInfo;
  double margin = 20;
  UIColor textColor = UIColor::blackColor();
  // Kept with the configuration; the bar paints itself white.
  UIColor backgroundColor = UIColor::whiteColor();
  int64_t statusBarStyle = 0;
};
