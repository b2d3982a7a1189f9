#pragma once
// The address of the map service's reverse-geocode result: province, city, district, street
// and number, the nearest point of interest, and the formatted one-line address; the service
// gives no country, postal code or city code here. Immutable; any thread.
#include <memory>

#include "plugins/location/ZPLocationAddress.h"

struct MapServiceReGeocode;

class ZPAMapAddress : public ZPLocationAddress {
 public:
  explicit ZPAMapAddress(const MapServiceReGeocode& result);  // initWithGeoCodeResult:
  static std::shared_ptr<ZPAMapAddress> addressWithGeoCodeResult(const MapServiceReGeocode& result);
};
