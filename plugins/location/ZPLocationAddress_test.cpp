/*
 * Checks the JSON and text forms of an address, first on hand-filled objects and then on ones
 * built from a device placemark and a map service result. The JSON is compared as dumped text, so
 * a change in key order fails as surely as a change in value.
 */
#include "plugins/location/ZPLocationAddress.h"

#include <gtest/gtest.h>

#include "platform/kits/mapservice/MapServiceReGeocode.h"
#include "platform/location/CLPlacemark.h"
#include "plugins/location/ZPAMapAddress.h"
#include "plugins/location/ZPSystemLocationAddress.h"

TEST(ZPLocationAddressTest, JSObjectLeavesOutOrNullsAbsentPartsInTheFixedOrder) {
  ZPLocationAddress empty;
  // With nothing known, "address" remains as an empty object while "addresses" goes altogether.
  EXPECT_EQ(empty.toJSObject(false).dump(), R"({"address":{}})");
  EXPECT_EQ(empty.toJSObject(true).dump(),
            R"({"address":{"country":null,"province":null,"city":null,"district":null,"street":null,"poiName":null,)"
            R"("postalCode":null,"cityCode":null,"streetNum":null},"addresses":null})");

  ZPLocationAddress full;
  // The parts are filled in a different order from the expected output, which shows that the order
  // comes from toJSObject and not from the assignments.
  full.streetNum = "9";
  full.cityCode = "010";
  full.postalCode = "100000";
  full.poiName = "P";
  full.street = "S";
  full.district = "D";
  full.city = "C";
  full.province = "V";
  full.country = "N";
  full.addresses = "One line";
  EXPECT_EQ(full.toJSObject(false).dump(),
            R"({"address":{"country":"N","province":"V","city":"C","district":"D","street":"S","poiName":"P",)"
            R"("postalCode":"100000","cityCode":"010","streetNum":"9"},"addresses":"One line"})");
  EXPECT_EQ(full.fullAddress(), "CDSOne line");
  ZPLocationAddress part;
  part.district = "D";
  part.addresses = "A";
  EXPECT_EQ(part.fullAddress(), "DA");
}

TEST(ZPLocationAddressTest, DeviceAndMapServiceAddressesFillTheirOwnParts) {
  CLPlacemark placemark;
  placemark.name = "A1";
  placemark.country = "China";
  placemark.administrativeArea = "Beijing";
  placemark.locality = "Beijing City";
  placemark.subLocality = "Dongcheng";
  placemark.thoroughfare = "Chang'an Avenue";
  placemark.subThoroughfare = "1";
  placemark.postalCode = "100006";
  placemark.ISOcountryCode = "CN";
  // The placemark's name becomes the one-line address. The ISO country code appears nowhere in the
  // output, and cityCode and poiName stay absent.
  EXPECT_EQ(ZPSystemLocationAddress::addressWithCLPlacemark(placemark)->toJSObject(false).dump(),
            R"({"address":{"country":"China","province":"Beijing","city":"Beijing City","district":"Dongcheng",)"
            R"("street":"Chang'an Avenue","postalCode":"100006","streetNum":"1"},"addresses":"A1"})");

  MapServiceReGeocode result;
  result.formattedAddress = "F";
  result.country = "中国";
  result.province = "V";
  result.city = "C";
  result.district = "D";
  result.citycode = "010";
  result.adcode = "110101";
  result.street = "S";
  result.number = "1号";
  result.POIName = "P";
  // Country, citycode and adcode are set on the result, yet none of them reaches the JSON, so
  // these expectations pin which fields the map service address leaves unfilled.
  EXPECT_EQ(ZPAMapAddress::addressWithGeoCodeResult(result)->toJSObject(false).dump(),
            R"({"address":{"province":"V","city":"C","district":"D","street":"S","poiName":"P","streetNum":"1号"},)"
            R"("addresses":"F"})");
}
