#pragma once
// A route on the maps feature's map views: its ends, the line's points, the length the service
// reports, the markers along it and the kit polyline. Planned routes are registered under
// "nativeroute" UUIDs so pages can add them to map views and show or hide them. Main thread
// only; the plugin's registry owns it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/engine/ZPPlugin.h"
#include "platform/kits/mapservice/MapServiceRouteTypes.h"
#include "plugins/location/ZPMapCoordinate.h"
#include "plugins/location/ZPMapOverlayBase.h"

class ClassTable;
class MapServicePolyline;
class ZPGISMarker;

class ZPGISOverlay : public ZPMapOverlayBase {
 public:
  ZPMapCoordinate startPoint;
  ZPMapCoordinate endPoint;
  uint64_t pointCount = 0;
  uint64_t distance = 0;  // metres
  std::vector<ZPMapCoordinate> pointList;
  std::optional<std::string> routeTip;
  std::vector<std::shared_ptr<ZPGISMarker>> markers;
  std::shared_ptr<MapServicePolyline> polyline;

  // The route's script object (vexo.maps.Route), its texts quoted.
  std::string JSObject() const;
  // Shows or hides the markers and the line on the map view it is on.
  void setVisable(bool visible);

  // ---- page methods ----
  ZPSyncResult showJS(const nlohmann::json& args);
  ZPSyncResult hideJS(const nlohmann::json& args);

 protected:
  // A step of a plan: its marker (type 0 when `start`, else by its direction, 4 or 3) at the
  // step's first coordinate, and its coordinates appended to the line's.
  void addStep(const MapServiceStep& step, bool start, std::vector<CLLocationCoordinate2D>& coords);
  // The end marker at the last coordinate (when there is one), the line, the length and ends.
  void finishLine(const std::vector<CLLocationCoordinate2D>& coords, int64_t distance, const MapServiceGeoPoint& origin,
                  const MapServiceGeoPoint& destination);
  void addMarker(CLLocationCoordinate2D at, std::string title, int64_t type, int64_t degree);
};

// The route classes: ZPGISOverlay, ZPGISRoute and ZPGISBusline.
void registerZPGISOverlay(ClassTable& table);
