#pragma once
// The map service's world: its POIs, street-number points, named ways and bus lines, read
// once from world.json of the kit's bundle (MapServiceKit.bundle beside the executable).
// Ways join where they share a point, which makes the road graph. Read only once loaded;
// any thread.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/kits/mapservice/MapServiceRouteTypes.h"
#include "platform/kits/mapservice/MapServiceSearchTypes.h"

enum class MapServiceWayKind { Road, Expressway, Footway };

struct MapServiceWay {
  std::string name;
  MapServiceWayKind kind = MapServiceWayKind::Road;
  std::vector<MapServiceGeoPoint> points;
};

struct MapServiceWorldBusLine {
  std::string name;
  std::vector<MapServiceBusStop> stops;  // in the line's order; it runs both ways
};

class MapServiceWorld {
 public:
  // The kit bundle's world; empty when the file is missing or unreadable.
  static const MapServiceWorld& shared();
  // A world from its JSON form (that of world.json); parts of the wrong shape are skipped.
  static MapServiceWorld fromJSON(const nlohmann::json& world);
  // The kit's bundle folder, holding world.json and the kit's images.
  static std::string bundlePath();

  const std::vector<MapServicePOI>& pois() const { return pois_; }
  const std::vector<MapServiceStreetNumber>& streetNumbers() const { return streetNumbers_; }
  const std::vector<MapServiceWay>& ways() const { return ways_; }
  const std::vector<MapServiceWorldBusLine>& busLines() const { return busLines_; }

 private:
  std::vector<MapServicePOI> pois_;
  std::vector<MapServiceStreetNumber> streetNumbers_;
  std::vector<MapServiceWay> ways_;
  std::vector<MapServiceWorldBusLine> busLines_;
};
