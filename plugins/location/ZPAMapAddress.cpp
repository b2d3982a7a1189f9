/*
 * Copies a reverse-geocode result field by field into the plugin's own address type, so that later
 * users of the address do not depend on the map kit's types.
 */
#include "plugins/location/ZPAMapAddress.h"

#include "platform/kits/mapservice/MapServiceReGeocode.h"

ZPAMapAddress::ZPAMapAddress(const MapServiceReGeocode& result) {
  province = result.province;
  city = result.city;
  district = result.district;
  street = result.street;
  streetNum = result.number;
  poiName = result.POIName;
  addresses = result.formattedAddress;
}

std::shared_ptr<ZPAMapAddress> ZPAMapAddress::addressWithGeoCodeResult(const MapServiceReGeocode& result) {
  return std::make_shared<ZPAMapAddress>(result);
}
