#pragma once
// One geocoding question waiting for the map service: an address (type 0) or a point
// (type 1), and the page and callback to answer. A value; main thread only.
#include <cstdint>
#include <string>

#include "platform/location/CLLocation.h"

struct ZPMapGeoReq {
  int64_t reqType = 0;  // 0 geocode, 1 reverse geocode
  std::string city;
  std::string address;
  std::string callbackId;
  CLLocationCoordinate2D coordinate2D;
  // The page that asked, answered even when another page called the feature since.
  std::string webviewId;
};
