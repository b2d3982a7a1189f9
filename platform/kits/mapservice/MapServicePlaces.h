#pragma once
// The map service's knowledge of places, held in the process: a small table of well-known
// places in China, each with its GCJ-02 position, the radius it answers for and its address.
// Reverse geocoding answers the nearest place whose radius covers the position. Read only;
// any thread.
#include <optional>
#include <vector>

#include "platform/kits/mapservice/MapServiceReGeocode.h"
#include "platform/location/CLLocation.h"

struct MapServicePlace {
  CLLocationCoordinate2D position;  // GCJ-02
  double radius = 0;                // metres
  MapServiceReGeocode address;
};

class MapServicePlaces {
 public:
  static const std::vector<MapServicePlace>& all();
  static std::optional<MapServiceReGeocode> reverseGeocode(CLLocationCoordinate2D gcj02);
};
