/*
 * Maps a provider name to a class name, has the class table create the object, and casts it to a
 * provider. The default provider takes the same path and is then given the app's declarations from
 * its property list.
 */
#include "plugins/location/ZPLocationServerManager.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSStringCase.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/location/ZPLocationServer.h"

const std::map<std::string, std::string>& ZPLocationServerManager::providerTable() {
  static const std::map<std::string, std::string> table = {
      {"system", "ZPSystemLocationServer"}, {"amap", "ZPLocationAMap"}, {"baidu", "ZPLocationBaidu"}};
  return table;
}

std::shared_ptr<ZPLocationServer> ZPLocationServerManager::getLocationServerPorvider(const nlohmann::json& name) {
  // Null passes this check because it stands for "system"; numbers, arrays and objects do not.
  if (!name.is_null() && !name.is_string()) return nullptr;
  const std::string key = name.is_null() ? "system" : lowercaseString(name.get<std::string>());
  auto entry = providerTable().find(key);
  if (entry == providerTable().end()) return nullptr;
  auto provider = std::dynamic_pointer_cast<ZPLocationServer>(ClassTable::shared().create(entry->second));
  // The provider carries the lower-cased key, so "AMap" is named "amap".
  if (provider) provider->setProviderName(key);
  return provider;
}

std::shared_ptr<ZPLocationServer> ZPLocationServerManager::getLocationServer() {
  // Asks the class table first, as a listed name does not prove that its class exists.
  const std::string name = ClassTable::shared().contains(providerTable().at("baidu")) ? "baidu" : "system";
  auto provider = getLocationServerPorvider(name);
  if (!provider) return nullptr;
  // Only this path reads the property list; a provider made by name keeps false and 0 until its
  // caller sets them.
  provider->setAllowsBackgroundLocationUpdates(appAllowsBackgroundLocationUpdates());
  provider->setLocationDescription(appLocationDescription());
  return provider;
}

bool ZPLocationServerManager::appAllowsBackgroundLocationUpdates() {
  const auto modes = NSBundle::mainBundle().objectForInfoDictionaryKey("UIBackgroundModes");
  if (!modes.is_array()) return false;
  for (const auto& mode : modes)
    if (mode == "location") return true;
  return false;
}

int64_t ZPLocationServerManager::appLocationDescription() {
  // Only the key's presence counts, so even an empty text gives 1.
  return NSBundle::mainBundle().objectForInfoDictionaryKey("NSLocationAlwaysUsageDescription").is_null() ? 0 : 1;
}
