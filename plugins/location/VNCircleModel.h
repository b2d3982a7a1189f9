#pragma once
// A circle of the map component; the radius is in metres. A plain record.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/location/CLLocation.h"

struct VNCircleModel {
  CLLocationCoordinate2D coord;
  double radius = 0;  // metres
  nlohmann::json color;
  nlohmann::json fillColor;
  double strokeWidth = 0;
  std::optional<std::string> level;
};
