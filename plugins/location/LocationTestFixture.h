/*
 * Builds each test's app from files in a temporary bundle and starts the engine on it. The device
 * and map service objects are shared by the process, so they are reset before the test and again
 * after it. A derived test shapes the bundle by overriding settings(), which is read before the
 * engine starts.
 */
#pragma once
// Location plugin tests: a running engine on a bundle with the geolocation feature (the app
// declares "always" use, background location updates and a map service key), a new phone with
// a fresh map service kit, page calls and the answers each callback received. Main thread.
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceLocation.h"
#include "platform/kits/mapservice/MapServicePrivacy.h"
#include "platform/kits/mapservice/MapServiceSharedServices.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/testing/TempDir.h"
#include "plugins/location/ZPGeolocation.h"
#include "plugins/location/ZPLocation.h"

class LocationTestFixture : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    resetWorld();
    registerZPLocation(ClassTable::shared());
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete when startEngine receives the bundle's path.
    std::ofstream(bundle_.file("app.json")) << R"({"id": "LocationTest", "name": "Location Test"})";
    std::ofstream(bundle_.file("features.json")) << R"({"Geolocation": "ZPGeolocation"})";
    std::ofstream(bundle_.file("Info.json")) << R"({"UIBackgroundModes": ["location"],
        "NSLocationAlwaysUsageDescription": "for the test", "amap": {"appkey": "test-key"}})";
    std::ofstream(bundle_.file("settings.json")) << settings().dump();
    startEngine(bundle_.path());
  }
  void TearDown() override {
    // The base is torn down before the shared state is reset, the reverse of the order in SetUp.
    PluginEngineFixture::TearDown();
    resetWorld();
  }
  // The bundle's settings.json.
  virtual nlohmann::json settings() { return nlohmann::json::object(); }
  static void resetWorld() {
    DeviceLocation::current().reset();
    Device::current().reset();
    MapServicePrivacy::shared().reset();
    MapServiceSharedServices::sharedServices().reset();
  }

  using PluginEngineFixture::call;
  // Declaring this overload hides the base's call functions, which the using line brings back; the
  // body needs the four-argument one.
  void call(const std::string& action, nlohmann::json args, const std::string& page = "p1") {
    call(page, "Geolocation", action, std::move(args));
  }
  std::shared_ptr<ZPGeolocation> plugin(const std::string& page = "p1") {
    // The cast gives null if the page's plugin is of another class.
    return std::dynamic_pointer_cast<ZPGeolocation>(app()->pluginFor(app()->openFrame(page), "Geolocation"));
  }
  static LocationFix fix(double latitude, double longitude) {
    LocationFix f;
    f.latitude = latitude;
    f.longitude = longitude;
    f.altitude = 50;
    f.horizontalAccuracy = 10;
    f.verticalAccuracy = 15;
    return f;
  }
  // Grants use while the app is open, which is less than the "always" use the bundle declares.
  static void allow() { DeviceLocation::current().setPermission(LocationPermission::AuthorizedWhenInUse); }
  static PlaceDescription named(const std::string& name) {
    PlaceDescription p;
    p.name = name;
    return p;
  }

  TempDir bundle_;
  DeviceLocation& device = DeviceLocation::current();
};
