#pragma once
// The label beside a marker, as the page describes it. A new label is fully transparent
// nowhere: `alpha` starts at 1, everything else zero or none. A plain record.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/UIColor.h"

struct VNMapLabelModel {
  std::string content;
  std::optional<UIColor> color;
  double fontSize = 0;
  double anchorX = 0;  // points
  double anchorY = 0;
  double borderWidth = 0;
  std::optional<UIColor> borderColor;
  double borderRadius = 0;
  std::optional<UIColor> bgColor;
  double padding = 0;
  int64_t textAlign = 0;  // 0 left, 1 centre, 2 right
  double width = 0;       // points; 0: sized to the text
  double height = 0;
  double alpha = 1.0;
};
