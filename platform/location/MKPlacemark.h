#pragma once
// A place for the system maps app: a coordinate and its address dictionary (the "Name" key
// names it). A plain value; any thread.
#include <map>
#include <string>

#include "platform/location/CLLocation.h"

struct MKPlacemark {
  CLLocationCoordinate2D coordinate;
  std::map<std::string, std::string> addressDictionary;

  // initWithCoordinate:addressDictionary:
  static MKPlacemark initWithCoordinate(CLLocationCoordinate2D coordinate,
                                        std::map<std::string, std::string> addressDictionary = {}) {
    return {coordinate, std::move(addressDictionary)};
  }
};
