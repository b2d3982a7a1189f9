#pragma once
// Plans the search client's routes on the world's road graph: driving and walking paths with
// one step per stretch of one road (its compass text from the stretch's bearing), and transit
// plans that walk to a stop, ride one line and walk on. Read only; any thread.
#include <optional>

#include "platform/kits/mapservice/MapServiceRoadGraph.h"
#include "platform/kits/mapservice/MapServiceRouteTypes.h"

class MapServiceRoutePlanner {
 public:
  explicit MapServiceRoutePlanner(const MapServiceWorld& world);

  // The route of the request; the count is 0 and no plan is given when none is found.
  MapServiceRouteSearchResponse driving(const MapServiceDrivingCalRouteSearchRequest& request) const;
  MapServiceRouteSearchResponse walking(const MapServiceWalkingRouteSearchRequest& request) const;
  MapServiceRouteSearchResponse transit(const MapServiceTransitRouteSearchRequest& request) const;

  // The eight compass texts ("北", "东北", "东", ...) of a bearing in degrees from north.
  static const char* compassText(double bearing);
  static double bearing(const MapServiceGeoPoint& from, const MapServiceGeoPoint& to);
  // "longitude,latitude;..." with six decimals.
  static std::string polylineText(const std::vector<MapServiceGeoPoint>& points);

 private:
  // The path between two positions: to the nearest open node, along the graph, and on.
  std::optional<MapServicePath> path(const MapServiceGeoPoint& from, const MapServiceGeoPoint& to,
                                     const MapServiceRoadGraph::Cost& cost) const;

  const MapServiceWorld& world_;
  MapServiceRoadGraph graph_;
};
