/*
 * Turns a page's path array into the kit's polygon overlay, both at creation and on a later path
 * change; the two ways meet in updateWithPath.
 */
#include "plugins/location/ZPMapPolygon.h"

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/kits/mapservice/MapServicePolygon.h"

std::shared_ptr<ZPMapPolygon> ZPMapPolygon::initWithUUID(const std::string& uuid, const nlohmann::json& args) {
  auto shape = std::make_shared<ZPMapPolygon>();
  shape->setUUID(uuid);
  if (args.is_array()) shape->updateWithPath(ZPPluginParamHelper::at(args, 0));
  return shape;
}

ZPSyncResult ZPMapPolygon::setPathJS(const nlohmann::json& args) {
  const auto& path = ZPPluginParamHelper::at(args, 0);
  // The path is read here first so that one without a usable point never starts a rebuild;
  // updateWithPath then reads it again.
  if (pathCoordinates(path)) rebuildOnMap([&] { updateWithPath(path); });
  return std::nullopt;
}

void ZPMapPolygon::updateWithPath(const nlohmann::json& path) {
  auto coords = pathCoordinates(path);
  if (!coords) return;
  setOverlay(MapServicePolygon::polygonWithCoordinates(coords->data(), coords->size()));
}
