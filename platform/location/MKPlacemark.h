#pragma once
// A place on the map for a map item: a coordinate and, optionally, its address. A plain
// value; any thread.
#include <nlohmann/json.hpp>

#include "platform/location/CLLocation.h"

class MKPlacemark {
 public:
  MKPlacemark(CLLocationCoordinate2D coordinate, nlohmann::json addressDictionary)
      : coordinate_(coordinate), addressDictionary_(std::move(addressDictionary)) {}
  CLLocationCoordinate2D coordinate() const { return coordinate_; }
  const nlohmann::json& addressDictionary() const { return addressDictionary_; }

 private:
  CLLocationCoordinate2D coordinate_;
  nlohmann::json addressDictionary_;
};
