#pragma once
// An address a provider found for a position: its parts and the one-line address, each absent
// when not known. Immutable once built; its subclasses fill it from the platform's placemark
// (ZPSystemLocationAddress) or from the map service's result (ZPAMapAddress). Any thread.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class ZPLocationAddress {
 public:
  virtual ~ZPLocationAddress() = default;

  std::optional<std::string> country, province, city, district, street, streetNum, poiName, postalCode, cityCode,
      addresses;

  // {"address": {"country", "province", "city", "district", "street", "poiName", "postalCode",
  // "cityCode", "streetNum"}, "addresses": ...} in that order; an absent part is left out, or
  // written as null when `isNull` is set. "address" is always there.
  nlohmann::ordered_json toJSObject(bool isNull) const;
  // City, district, street and the one-line address run together, each when present.
  std::string fullAddress() const;

  static void setDict(nlohmann::ordered_json& dict, const std::optional<std::string>& value, const char* forKey,
                      bool isNull);
};
