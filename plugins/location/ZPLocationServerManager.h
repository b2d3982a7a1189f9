#pragma once
// The provider table and the providers made from it by class name: "system" is
// ZPSystemLocationServer, "amap" ZPLocationAMap, "baidu" ZPLocationBaidu (a class this app
// does not have, so that name yields no provider). The runtime core reaches the class
// operations by name. Main thread only.
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/runtime/NSObject.h"

class ZPLocationServer;

class ZPLocationServerManager : public NSObject {
 public:
  // Provider name to class name; built once.
  static const std::map<std::string, std::string>& providerTable();
  // A new provider of that name (lower-cased; null means "system"), named so; null for a name
  // that is no text, not in the table, or whose class is absent. No validity check.
  static std::shared_ptr<ZPLocationServer> getLocationServerPorvider(const nlohmann::json& name);
  // The default provider ("baidu" when its class exists, else "system"), with the app's
  // background-updates and "always" declarations from its property list.
  static std::shared_ptr<ZPLocationServer> getLocationServer();

  // From the app's property list: UIBackgroundModes holds "location".
  static bool appAllowsBackgroundLocationUpdates();
  // From the app's property list: 1 when it declares NSLocationAlwaysUsageDescription, else 0.
  static int64_t appLocationDescription();
};
