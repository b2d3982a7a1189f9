#pragma once
// The map service search client's route requests and answers: driving, walking and transit
// plans between two positions (GCJ-02). A step's and a line's polyline are pairs
// "longitude,latitude" separated by ";". Plain values; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits/mapservice/MapServiceSearchTypes.h"

struct MapServiceRouteSearchBaseRequest : MapServiceSearchRequest {
  std::optional<MapServiceGeoPoint> origin;
  std::optional<MapServiceGeoPoint> destination;
};

// Driving strategies of the service: 0 fastest, 1 avoiding tolls, 2 shortest, 6 no expressway.
struct MapServiceDrivingCalRouteSearchRequest : MapServiceRouteSearchBaseRequest {
  int64_t strategy = 0;
};

struct MapServiceWalkingRouteSearchRequest : MapServiceRouteSearchBaseRequest {};

// Transit strategies: 0 fastest, 1 cheapest, 2 fewest transfers, 3 least walking.
struct MapServiceTransitRouteSearchRequest : MapServiceRouteSearchBaseRequest {
  int64_t strategy = 0;
  std::string city;
};

// One stretch along one road.
struct MapServiceStep {
  std::string instruction;
  std::string orientation;  // the compass text of the stretch ("东", "东北", ...)
  std::string road;
  int64_t distance = 0;     // metres
  int64_t duration = 0;     // seconds
  std::string polyline;
};

struct MapServicePath {
  int64_t distance = 0;
  int64_t duration = 0;
  std::string strategy;
  std::vector<MapServiceStep> steps;
  std::string polyline;
};

struct MapServiceBusStop {
  std::string name;
  MapServiceGeoPoint location;
};

struct MapServiceBusLine {
  std::string name;
  std::string polyline;
  MapServiceBusStop departureStop;
  MapServiceBusStop arrivalStop;
  std::vector<MapServiceBusStop> viaBusStops;  // the stops passed between them
  int64_t distance = 0;
  int64_t duration = 0;
};

struct MapServiceWalking {
  MapServiceGeoPoint origin;
  MapServiceGeoPoint destination;
  int64_t distance = 0;
  int64_t duration = 0;
  std::vector<MapServiceStep> steps;
};

// A walk, then the ride on one of the lines (the first is the one planned).
struct MapServiceSegment {
  std::optional<MapServiceWalking> walking;
  std::vector<MapServiceBusLine> buslines;
};

struct MapServiceTransit {
  int64_t cost = 0;
  int64_t duration = 0;
  int64_t walkingDistance = 0;
  int64_t distance = 0;
  std::vector<MapServiceSegment> segments;
};

struct MapServiceRoute {
  MapServiceGeoPoint origin;
  MapServiceGeoPoint destination;
  std::vector<MapServicePath> paths;        // driving and walking
  std::vector<MapServiceTransit> transits;  // transit
};

struct MapServiceRouteSearchResponse {
  int64_t count = 0;  // plans found
  std::optional<MapServiceRoute> route;
};
