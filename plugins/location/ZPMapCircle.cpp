/*
 * Keeps a circle's centre and radius beside the kit overlay made from them. Creation and both page
 * setters end in updateWithCenter, which makes a new overlay instead of changing the old one. The
 * setters therefore run it inside rebuildOnMap.
 */
#include "plugins/location/ZPMapCircle.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/kits/mapservice/MapServiceCircle.h"

std::shared_ptr<ZPMapCircle> ZPMapCircle::initWithUUID(const std::string& uuid, const nlohmann::json& args) {
  auto circle = std::make_shared<ZPMapCircle>();
  circle->setUUID(uuid);
  if (!args.is_array()) return circle;
  const auto& radius = ZPPluginParamHelper::at(args, 1);
  if (ZPPluginParamHelper::isNumber(radius)) circle->radius_ = static_cast<float>(ZPPluginParamHelper::getFloatValue(radius, 0));
  else if (radius.is_string()) circle->radius_ = static_cast<float>(std::strtod(radius.get_ref<const std::string&>().c_str(), nullptr));
  // The radius is stored before this call, which does nothing without a centre, so a later
  // setCenterJS still finds it.
  circle->updateWithCenter(ZPMapCoordinate::pointWithJSON(ZPPluginParamHelper::at(args, 0)), circle->radius_);
  return circle;
}

ZPSyncResult ZPMapCircle::setCenterJS(const nlohmann::json& args) {
  auto point = ZPMapCoordinate::pointWithJSON(ZPPluginParamHelper::at(args, 0));
  if (point) rebuildOnMap([&] { updateWithCenter(point, radius_); });
  return std::nullopt;
}

ZPSyncResult ZPMapCircle::setRadiusJS(const nlohmann::json& args) {
  // Numbers only here: a text such as "50", good at creation, is ignored.
  const auto& radius = ZPPluginParamHelper::at(args, 0);
  if (ZPPluginParamHelper::isNumber(radius))
    rebuildOnMap([&] { updateWithCenter(center_, ZPPluginParamHelper::getFloatValue(radius, 0)); });
  return std::nullopt;
}

void ZPMapCircle::updateWithCenter(const std::optional<ZPMapCoordinate>& center, double radius) {
  if (!center) return;
  // The centre passed in may be center_ itself, as from setRadiusJS.
  setOverlay(MapServiceCircle::circleWithCenterCoordinate(center->point2CLCoordinate(), radius));
  center_ = center;
  radius_ = radius;
}
