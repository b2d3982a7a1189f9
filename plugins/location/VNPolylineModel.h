#pragma once
// A polyline of the map component as the page gives it; colours stay texts until the map
// controller converts them into `colorList`. A plain record.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/UIColor.h"

struct VNPolylineModel {
  nlohmann::json points;      // the page's point dictionaries {"latitude", "longitude"}
  nlohmann::json _colorList;  // the page's colour texts
  std::vector<UIColor> colorList;
  std::optional<std::string> color;
  double width = 0;
  bool dottedLine = false;
  bool arrowLine = false;
  nlohmann::json arrowIconPath;
  nlohmann::json borderColor;
  double borderWidth = 0;
  std::optional<std::string> level;  // "abovebuildings" selects the lower overlay level
};
