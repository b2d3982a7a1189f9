#pragma once
// What the platform's geocoder says about a place: its name and address parts, each absent
// when not known, and the location it describes. A plain value; any thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/location/CLLocation.h"

struct CLPlacemark {
  std::optional<std::string> name;
  std::optional<std::string> thoroughfare;           // street
  std::optional<std::string> subThoroughfare;        // street number
  std::optional<std::string> locality;               // city
  std::optional<std::string> subLocality;            // district
  std::optional<std::string> administrativeArea;     // province or state
  std::optional<std::string> subAdministrativeArea;  // county
  std::optional<std::string> postalCode;
  std::optional<std::string> ISOcountryCode;
  std::optional<std::string> country;
  std::shared_ptr<CLLocation> location;
};
