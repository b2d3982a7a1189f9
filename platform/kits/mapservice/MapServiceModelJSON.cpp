/*
 * Flattens search results into JSON objects for pages: a position becomes top-level latitude and
 * longitude keys instead of a nested object.
 */
#include "platform/kits/mapservice/MapServiceModelJSON.h"

#include <nlohmann/json.hpp>

#include "platform/kits/mapservice/MapServiceSearchTypes.h"

nlohmann::json vn_modelToJSONObject(const MapServicePOI& poi) {
  // Each inner pair starts with a string, so nlohmann builds an object here, not an array of
  // arrays.
  return {{"uid", poi.uid},         {"name", poi.name},         {"type", poi.type},
          {"typecode", poi.typecode}, {"latitude", poi.location.latitude}, {"longitude", poi.location.longitude},
          {"address", poi.address}, {"tel", poi.tel},           {"distance", poi.distance},
          {"postcode", poi.postcode}, {"province", poi.province}, {"city", poi.city},
          {"citycode", poi.citycode}, {"district", poi.district}, {"adcode", poi.adcode}};
}

nlohmann::json vn_modelToJSONObject(const MapServiceTip& tip) {
  nlohmann::json out = {{"uid", tip.uid},           {"name", tip.name},         {"adcode", tip.adcode},
                        {"district", tip.district}, {"address", tip.address}, {"typecode", tip.typecode}};
  // A tip without a position leaves both keys out, so readers must test for them.
  if (tip.location) {
    out["latitude"] = tip.location->latitude;
    out["longitude"] = tip.location->longitude;
  }
  return out;
}
