#pragma once
// The bubble the map component draws over a marker, as the page describes it. A plain record;
// its marker model owns it. Main thread or the map queue, one at a time.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/UIColor.h"

struct VNMapCalloutModel {
  virtual ~VNMapCalloutModel() = default;

  std::string content;
  std::optional<UIColor> color;
  double fontSize = 0;
  double borderRadius = 0;
  double borderWidth = 0;
  std::optional<UIColor> borderColor;
  std::optional<UIColor> bgColor;
  double padding = 0;
  // "ALWAYS" shows the bubble permanently; anything else while the marker is selected.
  std::string display;
  int64_t textAlign = 1;  // 0 left, 1 centre, 2 right
  int64_t anchorX = 0;    // points
  int64_t anchorY = 0;
};
