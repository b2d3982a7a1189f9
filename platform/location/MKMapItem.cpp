#include "platform/location/MKMapItem.h"

#include "platform/device/URLOpener.h"

std::shared_ptr<MKMapItem> MKMapItem::mapItemForCurrentLocation() {
  auto item = std::make_shared<MKMapItem>(MKPlacemark{});
  item->currentLocation_ = true;
  return item;
}

bool MKMapItem::openMapsWithItems(const std::vector<std::shared_ptr<MKMapItem>>& mapItems,
                                  const std::map<std::string, std::string>& launchOptions) {
  OpenedMapItems opened;
  opened.launchOptions = launchOptions;
  for (const auto& item : mapItems) {
    if (!item) continue;
    std::string name = item->name();
    if (name.empty())
      if (auto it = item->placemark().addressDictionary.find("Name"); it != item->placemark().addressDictionary.end())
        name = it->second;
    opened.items.push_back({item->placemark().coordinate.latitude, item->placemark().coordinate.longitude,
                            std::move(name), item->isCurrentLocation()});
  }
  URLOpener::shared().openMapItems(std::move(opened));
  return true;
}
