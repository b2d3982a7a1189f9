/*
 * Turns an area from page JSON or the platform's coordinates into a value and back into JSON,
 * leaving the reading and writing of each corner to ZPMapCoordinate.
 */
#include "plugins/location/ZPMapBounds.h"

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"

std::optional<ZPMapBounds> ZPMapBounds::boundsWithJSON(const nlohmann::json& value) {
  auto ne = ZPMapCoordinate::pointWithJSON(ZPPluginParamHelper::member(value, "northease"));
  auto sw = ZPMapCoordinate::pointWithJSON(ZPPluginParamHelper::member(value, "southwest"));
  // One bad corner voids the whole area, so no half-filled one gets out.
  if (!ne || !sw) return std::nullopt;
  return ZPMapBounds{*ne, *sw};
}

ZPMapBounds ZPMapBounds::boundsWithNorthEase(CLLocationCoordinate2D northEast, CLLocationCoordinate2D southWest) {
  return {ZPMapCoordinate::pointWithLongitude(northEast.longitude, northEast.latitude),
          ZPMapCoordinate::pointWithLongitude(southWest.longitude, southWest.latitude)};
}

nlohmann::json ZPMapBounds::toJSON() const {
  return {{"northease", northease.toJSON()}, {"southwest", southwest.toJSON()}};
}
