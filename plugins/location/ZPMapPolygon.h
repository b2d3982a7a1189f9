#pragma once
// A polygon of the maps feature: its path of points in the order given. Main thread only.
#include <string>

#include "plugins/location/ZPMapOverlay.h"

class ZPMapPolygon : public ZPMapOverlay {
 public:
  // initWithUUID:args: args [path: an array of point objects].
  static std::shared_ptr<ZPMapPolygon> initWithUUID(const std::string& uuid, const nlohmann::json& args);

  ZPSyncResult setPathJS(const nlohmann::json& args);
  // Entries that are no points are skipped; without any point the geometry stays.
  void updateWithPath(const nlohmann::json& path);
};
