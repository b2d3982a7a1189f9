/*
 * Turns world.json into the POIs, street numbers, ways and bus lines that searches and routes
 * read. The shared world is loaded once, on first use, and is const from then on, so readers need
 * no lock. Parsing is lenient: an entry of the wrong shape is dropped and the rest still load.
 */
#include "platform/kits/mapservice/MapServiceWorld.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSBundle.h"

using json = nlohmann::json;

namespace {
// A missing key or a value that is not a string reads as empty, so a numeric adcode would be lost.
std::string text(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// [longitude, latitude]
bool readPoint(const json& value, MapServiceGeoPoint& point) {
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) return false;
  // Swaps the order: [116.3975, 39.9087] becomes latitude 39.9087 and longitude 116.3975.
  point = {value[1].get<double>(), value[0].get<double>()};
  return true;
}

// An unknown or missing kind counts as an ordinary road.
MapServiceWayKind kindOf(const std::string& kind) {
  if (kind == "expressway") return MapServiceWayKind::Expressway;
  if (kind == "footway") return MapServiceWayKind::Footway;
  return MapServiceWayKind::Road;
}

const json& arrayAt(const json& world, const char* key) {
  // Static because the function returns a reference, which must outlive the call.
  static const json empty = json::array();
  const auto it = world.find(key);
  return it != world.end() && it->is_array() ? *it : empty;
}
}  // namespace

std::string MapServiceWorld::bundlePath() {
  return NSBundle::bundleForClass("MapServiceSearch")->bundlePath() + "/MapServiceKit.bundle";
}

const MapServiceWorld& MapServiceWorld::shared() {
  static const MapServiceWorld world = [] {
    const auto bytes = readFileBytes(bundlePath() + "/world.json").value_or(std::vector<uint8_t>{});
    // With exceptions off, bad or empty input parses to a discarded value. That is not an object,
    // so fromJSON returns an empty world.
    return fromJSON(json::parse(bytes, nullptr, false));
  }();
  return world;
}

MapServiceWorld MapServiceWorld::fromJSON(const json& world) {
  MapServiceWorld w;
  if (!world.is_object()) return w;
  int n = 0;
  for (const auto& p : arrayAt(world, "pois")) {
    MapServicePOI poi;
    // Skips before the counter moves, so uids stay consecutive. A missing location defaults to
    // null, which readPoint refuses.
    if (!p.is_object() || !readPoint(p.value("location", json()), poi.location)) continue;
    poi.uid = "W0" + std::to_string(++n);
    poi.name = text(p, "name");
    poi.address = text(p, "address");
    poi.city = text(p, "city");
    poi.province = text(p, "province");
    poi.district = text(p, "district");
    poi.adcode = text(p, "adcode");
    poi.citycode = text(p, "citycode");
    poi.tel = text(p, "tel");
    poi.postcode = text(p, "postcode");
    poi.type = text(p, "type");
    poi.typecode = text(p, "typecode");
    w.pois_.push_back(std::move(poi));
  }
  for (const auto& s : arrayAt(world, "streetNumbers")) {
    MapServiceStreetNumber number;
    if (!s.is_object() || !readPoint(s.value("location", json()), number.location)) continue;
    number.street = text(s, "street");
    number.number = text(s, "number");
    w.streetNumbers_.push_back(std::move(number));
  }
  for (const auto& way : arrayAt(world, "ways")) {
    if (!way.is_object()) continue;
    MapServiceWay parsed{text(way, "name"), kindOf(text(way, "kind")), {}};
    for (const auto& p : arrayAt(way, "points")) {
      MapServiceGeoPoint point;
      // An unreadable point is left out, which joins its neighbours directly.
      if (readPoint(p, point)) parsed.points.push_back(point);
    }
    // A single point makes no segment to travel along.
    if (parsed.points.size() >= 2) w.ways_.push_back(std::move(parsed));
  }
  for (const auto& line : arrayAt(world, "busLines")) {
    if (!line.is_object()) continue;
    MapServiceWorldBusLine parsed{text(line, "name"), {}};
    for (const auto& s : arrayAt(line, "stops")) {
      MapServiceBusStop stop;
      if (s.is_object() && readPoint(s.value("location", json()), stop.location)) {
        stop.name = text(s, "name");
        parsed.stops.push_back(std::move(stop));
      }
    }
    // As with ways, a line needs two usable stops to lead anywhere.
    if (parsed.stops.size() >= 2) w.busLines_.push_back(std::move(parsed));
  }
  return w;
}
