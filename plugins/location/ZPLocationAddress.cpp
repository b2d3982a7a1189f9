/*
 * Turns an address's optional parts into ordered JSON and one line of text, testing only whether a
 * part is present, so an empty string still counts as a value.
 */
#include "plugins/location/ZPLocationAddress.h"

void ZPLocationAddress::setDict(nlohmann::ordered_json& dict, const std::optional<std::string>& value,
                                const char* forKey, bool isNull) {
  // A present value is written whatever `isNull` says; the flag matters only for an absent one.
  if (value) dict[forKey] = *value;
  else if (isNull) dict[forKey] = nullptr;
}

nlohmann::ordered_json ZPLocationAddress::toJSObject(bool isNull) const {
  nlohmann::ordered_json address = nlohmann::ordered_json::object();
  setDict(address, country, "country", isNull);
  setDict(address, province, "province", isNull);
  setDict(address, city, "city", isNull);
  setDict(address, district, "district", isNull);
  setDict(address, street, "street", isNull);
  setDict(address, poiName, "poiName", isNull);
  setDict(address, postalCode, "postalCode", isNull);
  setDict(address, cityCode, "cityCode", isNull);
  setDict(address, streetNum, "streetNum", isNull);
  nlohmann::ordered_json out;
  // Added before "addresses" because ordered_json keeps insertion order.
  out["address"] = std::move(address);
  setDict(out, addresses, "addresses", isNull);
  return out;
}

std::string ZPLocationAddress::fullAddress() const {
  std::string text;
  // Parts are joined with no separator: city "C", district "D" and street "S" give "CDS".
  for (const auto* part : {&city, &district, &street, &addresses})
    if (*part) text += **part;
  return text;
}
