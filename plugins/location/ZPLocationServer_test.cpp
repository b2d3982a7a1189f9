/*
 * Exercises the providers as the runtime core gets them, by name, against a simulated device and
 * map service kit. A recording delegate turns each report into a line of text, so tests can
 * compare what arrived, in what order and how often. The run loop has to turn before simulated
 * positions and failures are delivered, while a refusal to start is reported inside the call.
 */
#include "plugins/location/ZPLocationServer.h"

#include <gtest/gtest.h>

#include "platform/location/CLLocationManager.h"
#include "platform/kits/mapservice/MapServiceLocationManager.h"
#include "plugins/location/LocationTestFixture.h"
#include "plugins/location/ZPLocationAMap.h"
#include "plugins/location/ZPLocationAddress.h"
#include "plugins/location/ZPLocationServerDelegete.h"
#include "plugins/location/ZPLocationServerManager.h"
#include "plugins/location/ZPSystemLocationServer.h"

using nlohmann::json;

namespace {
// What a provider reports, one short line each.
class Reports : public ZPLocationServerDelegete {
 public:
  std::optional<Done> locationServer(ZPLocationServer&, const Locations& l,
                                     const std::shared_ptr<ZPLocationAddress>&) override {
    lines.push_back("locations " + std::to_string(l.size()));
    return done;
  }
  std::optional<Done> amapLocationServer(ZPLocationServer&, const Locations& l,
                                         const std::shared_ptr<ZPLocationAddress>& a) override {
    // An address without one-line text would still add a trailing space, so a bare "map locations
    // 1" proves that the address pointer was null.
    lines.push_back("map locations " + std::to_string(l.size()) + (a ? " " + a->addresses.value_or("") : ""));
    return done;
  }
  std::optional<Done> locationServer(ZPLocationServer&, const NSError& e) override {
    lines.push_back(e.domain + " " + std::to_string(e.code) + " " + e.localizedDescription());
    return done;
  }
  std::vector<std::string> lines;
};

class ZPLocationServerTest : public LocationTestFixture {
 protected:
  // As the core asks for a provider by name.
  static std::shared_ptr<ZPLocationServer> byName(const json& name) {
    auto made = sendClassMessage<std::shared_ptr<NSObject>, const json&>("ZPLocationServerManager",
                                                                         "getLocationServerPorvider:", name);
    // An unanswered message and a refused name both come out as null here.
    return made ? std::dynamic_pointer_cast<ZPLocationServer>(*made) : nullptr;
  }
  std::shared_ptr<Reports> reports = std::make_shared<Reports>();
};
}  // namespace

TEST_F(ZPLocationServerTest, TheCoreMakesProvidersByName) {
  // The result is an optional holding a pointer, so the next check tests both layers.
  auto fallback = sendClassMessage<std::shared_ptr<NSObject>>("ZPLocationServerManager", "getLocationServer");
  ASSERT_TRUE(fallback && *fallback);
  auto device = std::dynamic_pointer_cast<ZPSystemLocationServer>(*fallback);
  ASSERT_TRUE(device) << "the \"baidu\" class is absent";
  EXPECT_EQ(device->providerName(), "system");
  // This and the next value come from the app's property list, which getLocationServer reads.
  EXPECT_TRUE(device->allowsBackgroundLocationUpdates());
  EXPECT_EQ(device->locationDescription(), 1);

  // Mixed case on purpose: the lookup lower-cases the name, and the provider keeps the lower-cased
  // form.
  auto map = byName("AMap");
  ASSERT_TRUE(std::dynamic_pointer_cast<ZPLocationAMap>(map));
  EXPECT_EQ(map->providerName(), "amap");
  // Inherited from the base class, since ZPLocationAMap does not override it; gcj02 comes from
  // getSupportCoorType instead.
  EXPECT_EQ(map->getDefalutCoorType(), "wgs84");
  ASSERT_TRUE(byName(nullptr));
  EXPECT_EQ(byName(nullptr)->providerName(), "system");
  // One case for each way to get nothing: 5 and the array are not text, "baidu" is in the table
  // but has no class, and "nowhere" is not in the table.
  for (const json& none : {json(5), json("baidu"), json("nowhere"), json::array()}) EXPECT_FALSE(byName(none)) << none;
}

TEST_F(ZPLocationServerTest, CoordinateTypesEachProviderAccepts) {
  auto device = byName("system"), map = byName("amap");
  // Each row holds the asked value, the device's answer and the map service's answer. Null picks
  // each provider's own type. The device returns "WGS84" as the page spelled it, whereas the map
  // service turns "GcJ02" into "gcj02".
  const std::tuple<json, std::optional<std::string>, std::optional<std::string>> cases[] = {
      {nullptr, "wgs84", "gcj02"},     {"wgs84", "wgs84", std::nullopt}, {"WGS84", "WGS84", std::nullopt},
      {"GcJ02", std::nullopt, "gcj02"}, {"", std::nullopt, std::nullopt},  {5, std::nullopt, std::nullopt},
      {"bd09ll", std::nullopt, std::nullopt}};
  for (const auto& [asked, forDevice, forMap] : cases) {
    EXPECT_EQ(device->getSupportCoorType(asked), forDevice) << asked;
    EXPECT_EQ(map->getSupportCoorType(asked), forMap) << asked;
  }
}

TEST_F(ZPLocationServerTest, TheDeviceProviderSetsUpItsManagerAndReportsWhatItCannotDo) {
  allow();
  auto provider = std::dynamic_pointer_cast<ZPSystemLocationServer>(byName("system"));
  provider->setDelegate(reports);
  // Set before startLocation, and checked below on the platform manager once it has started.
  provider->setAllowsBackgroundLocationUpdates(true);
  provider->startLocation(false);
  auto manager = provider->locationManager();
  EXPECT_EQ(manager->distanceFilter(), 10);
  EXPECT_EQ(manager->desiredAccuracy(), kCLLocationAccuracyHundredMeters);
  EXPECT_FALSE(manager->pausesLocationUpdatesAutomatically());
  EXPECT_TRUE(manager->allowsBackgroundLocationUpdates());
  // A second start on the same manager must replace the coarse settings: the filter goes from 10
  // to none and the accuracy from a hundred metres to best.
  provider->startLocation(true);
  EXPECT_EQ(manager->distanceFilter(), kCLDistanceFilterNone);
  EXPECT_EQ(manager->desiredAccuracy(), kCLLocationAccuracyBest);
  // Two positions fed together arrive as one update, hence "locations 2" and not two lines.
  device.feed({fix(1, 2), fix(1.1, 2)});
  runUntilIdle();
  device.fail(kCLErrorNetwork);
  runUntilIdle();
  EXPECT_EQ(reports->lines, (std::vector<std::string>{"locations 2", "ZPLocation 2 Unable to get location"}));
  EXPECT_FALSE(manager->TEST_isUpdatingLocation()) << "a failure stops it";

  const std::pair<LocationPermission, const char*> refused[] = {
      {LocationPermission::Restricted, "ZPLocation 1 Application's use of location services is restricted."},
      {LocationPermission::Denied, "ZPLocation 1 User has explicitly denied authorization for this application"}};
  for (const auto& [permission, line] : refused) {
    device.setPermission(permission);
    // Cleared so that the comparison below demands exactly one line per refusal. The run loop does
    // not turn in between, so the report must come from within startLocation.
    reports->lines.clear();
    provider->startLocation(true);
    EXPECT_EQ(reports->lines, std::vector<std::string>{line});
  }
}

TEST_F(ZPLocationServerTest, TheDeviceProviderAsksForThePermissionTheAppDeclares) {
  // Leaves the prompt unanswered, so that showing it and answering it can be checked apart.
  device.setPromptAnswer(DeviceLocation::PromptAnswer::Wait);
  auto provider = byName("system");
  // 0 means "when in use". It is set before the run loop turns because the permission request is
  // made in the callback delivered then, and the permission granted at the end depends on it.
  provider->setLocationDescription(0);
  runUntilIdle();  // the platform tells the new manager "not determined"
  EXPECT_EQ(device.promptsShown(), 1);
  device.setPromptAnswer(DeviceLocation::PromptAnswer::Allow);
  runUntilIdle();
  EXPECT_EQ(device.permission(), LocationPermission::AuthorizedWhenInUse);
}

TEST_F(ZPLocationServerTest, TheMapServiceProviderDeclaresKeyAndConsentThenLocatesThroughTheKit) {
  allow();
  auto provider = std::dynamic_pointer_cast<ZPLocationAMap>(byName("amap"));
  // Checked before any start: making the provider is enough to declare the key and the consent.
  EXPECT_EQ(MapServiceSharedServices::sharedServices().apiKey(), "test-key");
  EXPECT_FALSE(MapServiceSharedServices::sharedServices().enableHTTPS()) << "left alone";
  // The whole list is compared, so the two declarations must come once each and in this order.
  EXPECT_EQ(MapServicePrivacy::shared().calls(MapServiceKitClass::LocationManager),
            (std::vector<std::string>{"agree 1", "show 1 1"}));
  provider->setDelegate(reports);
  // Switched on before the start, which passes the choice on to the kit's manager.
  provider->setReGeocode(true);
  device.feed({fix(39.9, 116.4)});
  provider->startLocation(false);
  auto kit = provider->locationManager();
  EXPECT_TRUE(kit->locatingWithReGeocode());
  EXPECT_EQ(kit->distanceFilter(), 10);
  EXPECT_EQ(kit->locationAccuracyMode(), 2);
  runUntilIdle();
  // One position gives one report, with its address in the same update and no separate geocoding
  // report.
  ASSERT_EQ(reports->lines.size(), 1u);
  EXPECT_EQ(reports->lines[0], "map locations 1 北京市东城区东华门街道东长安街1号天安门");

  provider->setWatchLocation(true);
  provider->setReGeocode(false);
  provider->startLocation(true);
  // `kit` was fetched before this second start, so the check also shows that the provider still
  // uses the same manager. With watching on, it goes on updating.
  EXPECT_TRUE(kit->TEST_isUpdatingLocation());
  device.feed({fix(48.8584, 2.2945)});
  runUntilIdle();
  // With reverse geocoding off, the report carries no address at all.
  EXPECT_EQ(reports->lines.back(), "map locations 1");
  device.fail(kCLErrorLocationUnknown);
  runUntilIdle();
  // The same domain and code as the device provider's failure; only the message text differs.
  EXPECT_EQ(reports->lines.back(), "ZPLocation 2 不能获取到位置");
}

namespace {
class WithoutConsent : public LocationTestFixture {
 protected:
  // The fixture's settings with consent withheld; the provider passes this on to the kit when it
  // is made.
  json settings() override { return {{"mapServicePrivacyAgreed", false}}; }
};
}  // namespace

TEST_F(WithoutConsent, TheKitIsToldNotAgreedAndRefusesService) {
  allow();
  auto provider = sendClassMessage<std::shared_ptr<NSObject>, const json&>("ZPLocationServerManager",
                                                                           "getLocationServerPorvider:", json("amap"));
  auto map = std::dynamic_pointer_cast<ZPLocationServer>(provider.value_or(nullptr));
  ASSERT_TRUE(map);
  // Only the agreement changes to 0; the "show" declaration is the same as with consent.
  EXPECT_EQ(MapServicePrivacy::shared().calls(MapServiceKitClass::LocationManager),
            (std::vector<std::string>{"agree 0", "show 1 1"}));
  auto reports = std::make_shared<Reports>();
  map->setDelegate(reports);
  // Permission and a position are both available, so the failure below can only come from the
  // missing consent.
  device.feed({fix(39.9, 116.4)});
  map->startLocation(true);
  runUntilIdle();
  // The kit's refusal reaches the delegate as the ordinary "no position" failure, so a caller
  // cannot tell the two apart by code or message.
  EXPECT_EQ(reports->lines, std::vector<std::string>{"ZPLocation 2 不能获取到位置"});
}
