/*
 * Makes the location feature reachable by name: classes and their operations are entered in the
 * class table, where callers look them up by string. Providers get a factory that builds and
 * initializes them, while the manager and helper expose class operations only. The maps feature is
 * registered last through its own function.
 */
#include "plugins/location/ZPLocation.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/ClassTable.h"
#include "plugins/location/ZPGeolocation.h"
#include "plugins/location/ZPMap.h"
#include "plugins/location/ZPLocationAMap.h"
#include "plugins/location/ZPLocationHelper.h"
#include "plugins/location/ZPLocationServerManager.h"
#include "plugins/location/ZPSystemLocationServer.h"

namespace {
// A provider class whose objects are set up by `init` once they are shared.
template <class T>
void addProvider(ClassTable& table, const char* name) {
  table.add<T>(name, "ZPLocationServer");
  // Initialization cannot move into the constructor: ZPLocationAMap::init hands out a weak
  // reference to itself, which needs an object already owned by a shared_ptr.
  table.setFactory(name, [] {
    auto provider = std::make_shared<T>();
    provider->init();
    return std::static_pointer_cast<NSObject>(provider);
  });
}
}  // namespace

void registerZPLocation(ClassTable& table) {
  using G = ZPGeolocation;
  // These strings are what callers send, as the tests do with "locationAuthorized", so renaming
  // one breaks callers without a compile error. A trailing colon marks an operation that takes an
  // argument.
  table.add<ZPGeolocation>("ZPGeolocation", "ZPPlugin")
      .method("getCurrentPosition:", &G::getCurrentPosition)
      .method("watchPosition:", &G::watchPosition)
      .method("clearWatch:", &G::clearWatch)
      .classMethod("locationServicesEnabled", &G::locationServicesEnabled)
      .classMethod("locationAuthorized", &G::locationAuthorized)
      .classMethod("locationReducedAccuracy", &G::locationReducedAccuracy);

  table.add<ZPLocationServer>("ZPLocationServer");
  addProvider<ZPSystemLocationServer>(table, "ZPSystemLocationServer");
  addProvider<ZPLocationAMap>(table, "ZPLocationAMap");

  // The core names no provider type: it gets objects.
  table.add<ZPLocationServerManager>("ZPLocationServerManager")
      .classMethod("getLocationServerPorvider:", +[](const nlohmann::json& name) -> std::shared_ptr<NSObject> {
        return ZPLocationServerManager::getLocationServerPorvider(name);
      })
      .classMethod("getLocationServer", +[]() -> std::shared_ptr<NSObject> {
        return ZPLocationServerManager::getLocationServer();
      });
  table.add<ZPLocationHelper>("ZPLocationHelper")
      .classMethod("getLocationTestAuthentication:withReslutBlock:", &ZPLocationHelper::getLocationTestAuthentication);

  registerZPMap(table);
}
