/*
 * Describes map items as JSON and hands them to the maps app together with the launch options.
 * Opening a single item goes through the same path as opening a list.
 */
#include "platform/location/MKMapItem.h"

#include "platform/device/MapsApp.h"

// The absent placemark is what marks the current location in description().
std::shared_ptr<MKMapItem> MKMapItem::mapItemForCurrentLocation() { return std::make_shared<MKMapItem>(std::nullopt); }

bool MKMapItem::openMapsWithItems(const std::vector<std::shared_ptr<MKMapItem>>& mapItems,
                                  const nlohmann::json& launchOptions) {
  nlohmann::json items = nlohmann::json::array();
  for (const auto& item : mapItems)
    if (item) items.push_back(item->description());
  // Null options are sent as an empty object, so the app gets an object in that case too.
  MapsApp::shared().open({{"items", items}, {"options", launchOptions.is_null() ? nlohmann::json::object() : launchOptions}});
  return true;
}

bool MKMapItem::openInMapsWithLaunchOptions(const nlohmann::json& launchOptions) {
  // The list holds shared pointers, so the item needs a shared owner.
  return openMapsWithItems({selfAs<MKMapItem>()}, launchOptions);
}

nlohmann::json MKMapItem::description() const {
  nlohmann::json d = nlohmann::json::object();
  if (placemark_) {
    d["latitude"] = placemark_->coordinate().latitude;
    d["longitude"] = placemark_->coordinate().longitude;
  } else {
    d["currentLocation"] = true;
  }
  // Without a name of its own the item goes by its placemark's.
  if (name_) d["name"] = *name_;
  else if (placemark_ && placemark_->addressDictionary().is_object() && placemark_->addressDictionary().contains("Name"))
    d["name"] = placemark_->addressDictionary()["Name"];
  return d;
}
