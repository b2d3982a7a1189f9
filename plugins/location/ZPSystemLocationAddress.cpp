/*
 * Copies a placemark's fields into the inherited address fields in the constructor, which the
 * factory wraps in a shared pointer. Values are taken as they are, with no fallback between
 * fields.
 */
#include "plugins/location/ZPSystemLocationAddress.h"

#include "platform/location/CLPlacemark.h"

ZPSystemLocationAddress::ZPSystemLocationAddress(const CLPlacemark& placemark) {
  country = placemark.country;
  province = placemark.administrativeArea;
  city = placemark.locality;
  district = placemark.subLocality;
  street = placemark.thoroughfare;
  streetNum = placemark.subThoroughfare;
  postalCode = placemark.postalCode;
  addresses = placemark.name;
}

std::shared_ptr<ZPSystemLocationAddress> ZPSystemLocationAddress::addressWithCLPlacemark(const CLPlacemark& placemark) {
  return std::make_shared<ZPSystemLocationAddress>(placemark);
}
