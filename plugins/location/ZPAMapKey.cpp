/*
 * Sets up the map kit on the first call, from the app's property list, and afterwards just reads
 * back the key the kit holds. The once flag makes concurrent first calls wait for the one doing
 * the setup.
 */
#include "plugins/location/ZPAMapKey.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSBundle.h"
#include "platform/kits/mapservice/MapServiceMapView.h"
#include "platform/kits/mapservice/MapServiceSharedServices.h"
#include "plugins/location/ZPMapServiceConsent.h"

std::string ZPAMapKey::verify() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& services = MapServiceSharedServices::sharedServices();
    services.setEnableHTTPS(true);
    const auto amap = NSBundle::mainBundle().objectForInfoDictionaryKey("amap");
    const auto key = amap.is_object() ? amap.value("appkey", nlohmann::json()) : nlohmann::json();
    // Without a text key the setup ends here, with HTTPS on but no consent declared, and the flag
    // prevents another attempt in this process.
    if (!key.is_string()) return;
    services.setApiKey(key.get<std::string>());
    ZPMapServiceConsent::declare(&MapServiceMapView::updatePrivacyShow, &MapServiceMapView::updatePrivacyAgree,
                                 ZPMapServiceConsent::Order::ShowFirst);
  });
  return MapServiceSharedServices::sharedServices().apiKey();
}
