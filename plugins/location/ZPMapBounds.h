#pragma once
// An area of the maps feature: its north-east and south-west corners. Pages write it
// {"northease": point, "southwest": point} (the key is spelled so). A value; any thread.
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "plugins/location/ZPMapCoordinate.h"

class ZPMapBounds {
 public:
  ZPMapCoordinate northease;
  ZPMapCoordinate southwest;

  // None unless both corners are points.
  static std::optional<ZPMapBounds> boundsWithJSON(const nlohmann::json& value);
  static ZPMapBounds boundsWithNorthEase(CLLocationCoordinate2D northEast, CLLocationCoordinate2D southWest);
  nlohmann::json toJSON() const;
};
