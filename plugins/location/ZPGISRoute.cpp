/*
 * Makes routes in two ways: straight from two points given by a page, or from the steps of a
 * planned path. Both leave markers and a polyline in the shared base.
 */
#include "plugins/location/ZPGISRoute.h"

#include <nlohmann/json.hpp>

#include "platform/core/base/VNLocalizable.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/kits/mapservice/MapServicePolyline.h"
#include "plugins/location/ZPGISMarker.h"

std::shared_ptr<ZPGISRoute> ZPGISRoute::initWithUUID(const std::string& uuid, const nlohmann::json& args) {
  auto route = std::make_shared<ZPGISRoute>();
  route->setUUID(uuid);
  const auto start = ZPMapCoordinate::pointWithJSON(ZPPluginParamHelper::at(args, 0));
  const auto end = ZPMapCoordinate::pointWithJSON(ZPPluginParamHelper::at(args, 1));
  // An unreadable point falls back to a default coordinate, so there are two markers in either
  // case; the line below needs both real points.
  const auto a = start.value_or(ZPMapCoordinate{}).point2CLCoordinate();
  const auto b = end.value_or(ZPMapCoordinate{}).point2CLCoordinate();
  route->addMarker(a, VNLocalizable::userLocalizedStringForKey("starting point"), ZPGISMarkerTypeStart, 0);
  route->addMarker(b, VNLocalizable::userLocalizedStringForKey("terminal point"), ZPGISMarkerTypeEnd, 0);
  if (start && end) {
    const CLLocationCoordinate2D line[] = {a, b};
    route->polyline = MapServicePolyline::polylineWithCoordinates(line, 2);
  }
  return route;
}

// The route has no UUID yet; the caller must set one before its script is written. A path without
// steps gets no markers, because finishLine then has no last coordinate.
std::shared_ptr<ZPGISRoute> ZPGISRoute::routeWithRoute(const MapServicePath& path, const MapServiceGeoPoint& withOrigin,
                                                       const MapServiceGeoPoint& withDest) {
  auto route = std::make_shared<ZPGISRoute>();
  std::vector<CLLocationCoordinate2D> coords;
  for (size_t i = 0; i < path.steps.size(); ++i) route->addStep(path.steps[i], i == 0, coords);
  route->finishLine(coords, path.distance, withOrigin, withDest);
  return route;
}
