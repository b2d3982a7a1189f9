#pragma once
// A polygon of the map component as the page gives it. A plain record.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

struct VNPolygonModel {
  nlohmann::json points;  // the page's point dictionaries
  double strokeWidth = 0;
  nlohmann::json strokeColor;
  nlohmann::json fillColor;
  int64_t zIndex = 0;
  std::optional<std::string> level;
};
