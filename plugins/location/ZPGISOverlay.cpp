/*
 * Builds and shows the native side of a route. A factory feeds the steps of a plan through
 * addStep, which places markers and gathers coordinates in one shared list, then calls finishLine
 * once to turn that list into the line, the points and the totals. JSObject describes the result
 * to a page, and setVisable passes showing and hiding on to the map view.
 */
#include "plugins/location/ZPGISOverlay.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/base/VNLocalizable.h"
#include "platform/core/base/ZPObject.h"
#include "platform/kits/mapservice/MapServicePolyline.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/location/ZPGISBusline.h"
#include "plugins/location/ZPGISCategories.h"
#include "plugins/location/ZPGISMarker.h"
#include "plugins/location/ZPGISRoute.h"
#include "plugins/location/ZPMAMapView.h"
#include "plugins/location/ZPMapScript.h"

// The result is a function called on the spot, so it can stand as a value inside a larger script.
// Points go in as script expressions and are not quoted; a missing tip becomes an empty text.
// Markers and the polyline stay native.
std::string ZPGISOverlay::JSObject() const {
  std::vector<std::string> points;
  for (const auto& p : pointList) points.push_back(p.JSObject());
  return ZPMapScript::format(
      " function (){        var route = new vexo.maps.Route(%@, %@, false);        route._UUID_ = '%@';        "
      "route.pointCount = %d;        route.pointList = %@;        route.distance = %d;        route.routeTip = '%@';"
      "        return route;    }()",
      startPoint.JSObject(), endPoint.JSObject(), ZPMapScript::quoted(UUID()), pointCount, ZPObject::JSArray(points),
      distance, ZPMapScript::quoted(routeTip.value_or("")));
}

// Without a map view only the hidden flag changes.
void ZPGISOverlay::setVisable(bool visible) {
  if (auto mapView = belongMapview()) mapView->setGISOverlay(selfAs<ZPGISOverlay>(), visible);
  setHidden(!visible);
}

ZPSyncResult ZPGISOverlay::showJS(const nlohmann::json&) {
  setVisable(true);
  return std::nullopt;
}

ZPSyncResult ZPGISOverlay::hideJS(const nlohmann::json&) {
  setVisable(false);
  return std::nullopt;
}

void ZPGISOverlay::addStep(const MapServiceStep& step, bool start, std::vector<CLLocationCoordinate2D>& coords) {
  size_t count = 0;
  const auto stepCoords = ZPMapCoordinate::coordinatesForString(step.polyline, &count, ";");
  int64_t degree = getDegressWithOrientation(step);
  int64_t type = ZPGISMarkerTypeRoute;
  // Being first wins over direction. A later step with degree -1 becomes type 3 with degree 0; one
  // with 90 stays type 4 with 90.
  if (start) type = ZPGISMarkerTypeStart;
  else if (degree == -1) type = ZPGISMarkerTypeRail, degree = 0;
  // A step without a coordinate marks where the line stands so far; before any, nowhere.
  if (!stepCoords.empty()) addMarker(stepCoords.front(), step.instruction, type, degree);
  else if (!coords.empty()) addMarker(coords.back(), step.instruction, type, degree);
  // Appended after the marker is placed, so that coords.back() above still means the end of the
  // previous step.
  coords.insert(coords.end(), stepCoords.begin(), stepCoords.end());
}

void ZPGISOverlay::finishLine(const std::vector<CLLocationCoordinate2D>& coords, int64_t planDistance,
                              const MapServiceGeoPoint& origin, const MapServiceGeoPoint& destination) {
  if (!coords.empty())
    addMarker(coords.back(), VNLocalizable::userLocalizedStringForKey("terminal point"), ZPGISMarkerTypeEnd, 0);
  polyline = MapServicePolyline::polylineWithCoordinates(coords.data(), coords.size());
  pointList = ZPMapCoordinate::coordinateListWithCoords(coords.data(), coords.size());
  pointCount = pointList.size();
  // Clamped before the cast, since -1 would wrap to a huge unsigned length.
  distance = static_cast<uint64_t>(std::max<int64_t>(planDistance, 0));
  startPoint = getZPMapCoordiante(origin);
  endPoint = getZPMapCoordiante(destination);
}

void ZPGISOverlay::addMarker(CLLocationCoordinate2D at, std::string title, int64_t type, int64_t degree) {
  auto m = std::make_shared<ZPGISMarker>();
  m->setCoordinate(at);
  m->setTitle(std::move(title));
  m->setType(type);
  m->setDegree(degree);
  markers.push_back(std::move(m));
}

void registerZPGISOverlay(ClassTable& table) {
  table.add<ZPGISOverlay>("ZPGISOverlay")
      .method("showJS:", &ZPGISOverlay::showJS)
      .method("hideJS:", &ZPGISOverlay::hideJS);
  // Both subclasses name ZPGISOverlay as their parent and list no methods of their own.
  table.add<ZPGISRoute>("ZPGISRoute", "ZPGISOverlay");
  table.add<ZPGISBusline>("ZPGISBusline", "ZPGISOverlay");
}
