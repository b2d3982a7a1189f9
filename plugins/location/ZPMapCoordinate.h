#pragma once
// A point of the maps feature, in degrees (GCJ-02 on the map service's maps). Pages write it
// {"longitude", "latitude"}, each a number or a numeric text; scripts get it as a
// vexo.maps.Point. A value; any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/location/CLLocation.h"

class ZPMapCoordinate {
 public:
  double latitude = 0;
  double longitude = 0;

  static ZPMapCoordinate pointWithLongitude(double longitude, double latitude) { return {latitude, longitude}; }
  // None unless a dictionary; a key missing or of another kind reads 0. A value that is not
  // finite makes it no point, so scripts never carry nan or inf.
  static std::optional<ZPMapCoordinate> pointWithJSON(const nlohmann::json& value);
  // The point objects of an array, others skipped; none unless an array.
  static std::optional<std::vector<ZPMapCoordinate>> arrayWithJSON(const nlohmann::json& value);
  nlohmann::json toJSON() const;
  // "function (){    var point = new vexo.maps.Point(%f, %f);    return point;    }()"
  std::string JSObject() const;
  CLLocationCoordinate2D point2CLCoordinate() const { return {latitude, longitude}; }

  // "lng,lat,lng,lat,...": a point per pair, an unpaired last value ignored; none for "".
  static std::optional<std::vector<ZPMapCoordinate>> coordinateListString2Array(const std::string& text);
  // The token (default ",") separates values, pairs read longitude then latitude; `count`
  // gets the number of pairs.
  static std::vector<CLLocationCoordinate2D> coordinatesForString(const std::string& text, size_t* coordinateCount,
                                                                  const std::string& parseToken = ",");
  static std::vector<ZPMapCoordinate> coordinateListWithCoords(const CLLocationCoordinate2D* coords, size_t count);
  // One array of platform coordinates for the kit; empty for an empty list.
  static std::vector<CLLocationCoordinate2D> array2CLCoordinatesAlloc(const std::vector<ZPMapCoordinate>& points);
};
