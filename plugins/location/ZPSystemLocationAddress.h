#pragma once
// The address of a platform placemark: country, administrative area as province, locality as
// city, sub-locality as district, thoroughfare and its number, postal code, and the
// placemark's name as the one-line address. Immutable; any thread.
#include <memory>

#include "plugins/location/ZPLocationAddress.h"

struct CLPlacemark;

class ZPSystemLocationAddress : public ZPLocationAddress {
 public:
  explicit ZPSystemLocationAddress(const CLPlacemark& placemark);  // initWithCLPlacemark:
  static std::shared_ptr<ZPSystemLocationAddress> addressWithCLPlacemark(const CLPlacemark& placemark);
};
