/*
 * Turns a page's path array into the kit's line overlay, both at creation and on a later path
 * change; the two ways meet in updateWithPath.
 */
#include "plugins/location/ZPMapPolyline.h"

#include <nlohmann/json.hpp>

#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/kits/mapservice/MapServicePolyline.h"

std::shared_ptr<ZPMapPolyline> ZPMapPolyline::initWithUUID(const std::string& uuid, const nlohmann::json& args) {
  auto shape = std::make_shared<ZPMapPolyline>();
  shape->setUUID(uuid);
  if (args.is_array()) shape->updateWithPath(ZPPluginParamHelper::at(args, 0));
  return shape;
}

ZPSyncResult ZPMapPolyline::setPathJS(const nlohmann::json& args) {
  const auto& path = ZPPluginParamHelper::at(args, 0);
  // Rebuilding starts only when at least one point can be read, so an empty or malformed path
  // keeps the very same overlay object.
  if (pathCoordinates(path)) rebuildOnMap([&] { updateWithPath(path); });
  return std::nullopt;
}

void ZPMapPolyline::updateWithPath(const nlohmann::json& path) {
  auto coords = pathCoordinates(path);
  if (!coords) return;
  setOverlay(MapServicePolyline::polylineWithCoordinates(coords->data(), coords->size()));
}
