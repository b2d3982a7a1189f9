#pragma once
// A route of the maps feature drawn from two points by a page ("route"), or a planned driving
// or walking path. Main thread only; the plugin's registry owns it.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "plugins/location/ZPGISOverlay.h"

class ZPGISRoute : public ZPGISOverlay {
 public:
  // [start point, end point]: the start and end markers, and a line between them when both
  // are points.
  static std::shared_ptr<ZPGISRoute> initWithUUID(const std::string& uuid, const nlohmann::json& args);
  // A marker per step (the start, then by direction), the end marker, the line of every step.
  static std::shared_ptr<ZPGISRoute> routeWithRoute(const MapServicePath& path, const MapServiceGeoPoint& withOrigin,
                                                    const MapServiceGeoPoint& withDest);
};
