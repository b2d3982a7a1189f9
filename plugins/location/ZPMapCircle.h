#pragma once
// A circle of the maps feature: a centre and a radius in metres. Without a valid centre it
// has no kit overlay and cannot be put on a map. Main thread only.
#include <optional>
#include <string>

#include "plugins/location/ZPMapCoordinate.h"
#include "plugins/location/ZPMapOverlay.h"

class ZPMapCircle : public ZPMapOverlay {
 public:
  // initWithUUID:args: args [centre point, radius (number or numeric text, single precision)].
  static std::shared_ptr<ZPMapCircle> initWithUUID(const std::string& uuid, const nlohmann::json& args);

  const std::optional<ZPMapCoordinate>& center() const { return center_; }
  double radius() const { return radius_; }

  ZPSyncResult setCenterJS(const nlohmann::json& args);
  ZPSyncResult setRadiusJS(const nlohmann::json& args);
  // Nothing changes without a centre.
  void updateWithCenter(const std::optional<ZPMapCoordinate>& center, double radius);

 private:
  std::optional<ZPMapCoordinate> center_;
  double radius_ = 0;
};
