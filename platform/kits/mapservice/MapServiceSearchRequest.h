#pragma once
// The search client's requests. Each request is an object: its answer comes back with it, so
// a caller tells its own answers from others'. Plain values; main thread only.
#include <string>

#include "platform/location/CLLocation.h"
#include "platform/runtime/NSObject.h"

class MapServiceSearchRequest : public NSObject {
 public:
  ~MapServiceSearchRequest() override = default;
  // One line saying what was asked, for the kit's log.
  virtual std::string describe() const = 0;
};

// An address to a position: the address text and, optionally, the city it is in.
class MapServiceGeocodeSearchRequest : public MapServiceSearchRequest {
 public:
  std::string address;
  std::string city;
  std::string describe() const override { return "geocode " + address + (city.empty() ? "" : " in " + city); }
};

// A position (GCJ-02) to its address.
class MapServiceReGeocodeSearchRequest : public MapServiceSearchRequest {
 public:
  CLLocationCoordinate2D location;
  bool requireExtension = false;
  std::string describe() const override;
};
