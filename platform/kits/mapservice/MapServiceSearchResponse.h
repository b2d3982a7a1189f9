#pragma once
// The search client's answers to geocoding requests. Plain values; main thread only.
#include <optional>
#include <string>
#include <vector>

#include "platform/location/CLLocation.h"

// One place an address names.
struct MapServiceGeocode {
  std::string formattedAddress;
  std::string city;
  CLLocationCoordinate2D location;
};

struct MapServiceGeocodeSearchResponse {
  int64_t count = 0;
  std::vector<MapServiceGeocode> geocodes;
};

// The street number nearest to a reverse-geocoded position.
struct MapServiceStreetNumber {
  std::string street;
  std::string number;
  CLLocationCoordinate2D location;
};

struct MapServiceSearchReGeocode {
  std::string formattedAddress;
  MapServiceStreetNumber streetNumber;
};

struct MapServiceReGeocodeSearchResponse {
  std::optional<MapServiceSearchReGeocode> regeocode;
};
