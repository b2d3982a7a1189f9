#pragma once
// The map service search client's requests and answers: geocoding both ways, POI searches
// and input tips. Requests are shared objects: an answer names the request it answers.
// Plain values; any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits/mapservice/MapServiceReGeocode.h"

struct MapServiceGeoPoint {
  double latitude = 0;
  double longitude = 0;
};

struct MapServiceSearchRequest {
  virtual ~MapServiceSearchRequest() = default;
};

// An address to positions: the address text and, optionally, the city it is in.
struct MapServiceGeocodeSearchRequest : MapServiceSearchRequest {
  std::string address;
  std::optional<std::string> city;
};

// A position (GCJ-02) to its address.
struct MapServiceReGeocodeSearchRequest : MapServiceSearchRequest {
  MapServiceGeoPoint location;
};

struct MapServicePOISearchBaseRequest : MapServiceSearchRequest {
  std::optional<std::string> types;
  int64_t sortrule = 0;  // the kit's default: by distance
  int64_t offset = 20;   // page size, the kit's default
  int64_t page = 1;
  std::optional<std::string> city;
};

struct MapServicePOIAroundSearchRequest : MapServicePOISearchBaseRequest {
  std::optional<std::string> keywords;
  std::optional<MapServiceGeoPoint> location;
  int64_t radius = 3000;  // metres
};

struct MapServicePOIKeywordsSearchRequest : MapServicePOISearchBaseRequest {
  std::optional<std::string> keywords;
  std::optional<MapServiceGeoPoint> location;
  bool cityLimit = false;
};

// POIs inside the rectangle that the polygon's points span.
struct MapServicePOIPolygonSearchRequest : MapServicePOISearchBaseRequest {
  std::optional<std::string> keywords;
  std::vector<MapServiceGeoPoint> polygon;
};

struct MapServiceInputTipsSearchRequest : MapServiceSearchRequest {
  std::optional<std::string> keywords;
  std::optional<std::string> city;
  std::optional<std::string> types;
  std::optional<std::string> location;  // "longitude,latitude"
};

struct MapServicePOI {
  std::string uid;
  std::string name;
  std::string type;
  std::string typecode;
  MapServiceGeoPoint location;
  std::string address;
  std::string tel;
  int64_t distance = 0;  // metres from the request's location; 0 without one
  std::string postcode;
  std::string province;
  std::string city;
  std::string citycode;
  std::string district;
  std::string adcode;
};

struct MapServicePOISearchResponse {
  int64_t count = 0;  // all matches, not only this page
  std::vector<MapServicePOI> pois;
};

struct MapServiceTip {
  std::string uid;
  std::string name;
  std::string adcode;
  std::string district;
  std::string address;
  std::optional<MapServiceGeoPoint> location;
  std::string typecode;
};

struct MapServiceInputTipsSearchResponse {
  int64_t count = 0;
  std::vector<MapServiceTip> tips;
};

// One place an address names.
struct MapServiceGeocode {
  std::string formattedAddress;
  std::string city;
  MapServiceGeoPoint location;
};

struct MapServiceGeocodeSearchResponse {
  int64_t count = 0;
  std::vector<MapServiceGeocode> geocodes;
};

struct MapServiceStreetNumber {
  std::string street;
  std::string number;
  MapServiceGeoPoint location;
  int64_t distance = 0;
};

struct MapServiceReGeocodeSearchResponse {
  // None: the service found nothing to say about the position.
  std::optional<MapServiceReGeocode> regeocode;
  std::optional<MapServiceStreetNumber> streetNumber;
};
