/*
 * Drives the geolocation plugin directly against a simulated device, checking how waiting, running
 * and cleared requests share one provider. Each test sets permission and geocoder places, starts
 * requests under callback ids, then feeds fixes or failures and counts the answers per id. The
 * order of those steps is what is being tested, since prompts, addresses and fixes may arrive
 * after a request was made or cleared. The last test instead calls class operations by name and
 * checks provider lookup.
 */
#include "plugins/location/ZPGeolocation.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/location/CLLocationManager.h"
#include "plugins/location/LocationTestFixture.h"
#include "plugins/location/ZPLocationServer.h"
#include "plugins/location/ZPSystemLocationServer.h"

using nlohmann::json;

namespace {
class ZPGeolocationTest : public LocationTestFixture {
 protected:
  // getCurrentPosition on the device provider; `geocode` as the page asks.
  void oneShot(const std::string& id, bool geocode = false) {
    // Naming "system" keeps the map service and its coordinate shift out, so latitudes can be
    // compared exactly.
    call("getCurrentPosition", {id, false, nullptr, nullptr, "system", geocode});
  }
  void watch(const std::string& id, const std::string& watchId, bool geocode = true) {
    // The watch id sits second, which moves every later argument one place to the right of its
    // getCurrentPosition position.
    call("watchPosition", {id, watchId, false, nullptr, "system", geocode});
  }
  // False also covers a provider of another class, because the cast then gives null.
  bool deviceProviderRuns() {
    auto provider = std::dynamic_pointer_cast<ZPSystemLocationServer>(plugin()->getLocationServerPorvider("system"));
    return provider && provider->locationManager()->TEST_isUpdatingLocation();
  }
  // A success message is the position itself, while an address failure carries it under "result".
  // A missing latitude reads as 0, which no test here expects.
  static double latitudeOf(const QLRPluginResult& r) {
    const auto& position = r.status() == 1 ? r.message() : r.message()["result"];
    return position.value("latitude", 0.0);
  }
};
}  // namespace

TEST_F(ZPGeolocationTest, RequestsMadeWhileTheUserIsAskedAllGoOnWhenAllowed) {
  // Wait leaves the prompt open, so both requests stay unanswered although a fix is already there.
  // The second joins the first one's prompt rather than raising another.
  device.setPromptAnswer(DeviceLocation::PromptAnswer::Wait);
  device.feed({fix(39.9, 116.4)});
  oneShot("a");
  oneShot("b");
  EXPECT_TRUE(answersTo("a").empty());
  EXPECT_TRUE(answersTo("b").empty());
  EXPECT_EQ(device.promptsShown(), 1);
  device.setPromptAnswer(DeviceLocation::PromptAnswer::Allow);
  // Allowing does not act inside setPromptAnswer: the status is still undetermined here and has
  // changed by the end, after the answers are collected.
  EXPECT_EQ(CLLocationManager::authorizationStatus(), kCLAuthorizationStatusNotDetermined);
  for (const char* id : {"a", "b"}) {
    auto got = answersTo(id);
    ASSERT_EQ(got.size(), 1u) << id;
    EXPECT_EQ(got[0].status(), 1) << id;
    EXPECT_EQ(latitudeOf(got[0]), 39.9) << id;
  }
  EXPECT_EQ(CLLocationManager::authorizationStatus(), kCLAuthorizationStatusAuthorizedAlways) << "the app asked for always";
}

TEST_F(ZPGeolocationTest, ADenialIsAnsweredToEveryWaitingRequest) {
  device.setPromptAnswer(DeviceLocation::PromptAnswer::Wait);
  oneShot("a");
  watch("b", "w");
  device.setPromptAnswer(DeviceLocation::PromptAnswer::Deny);
  for (const char* id : {"a", "b"}) {
    auto got = answersTo(id);
    ASSERT_EQ(got.size(), 1u) << id;
    EXPECT_EQ(got[0].message(), (json{{"code", 1}, {"message", "Permission verification failed"}})) << id;
    // The denial ends the watch as well as the one-shot, so neither callback is kept.
    EXPECT_FALSE(got[0].keepCallback()) << id;
  }
  oneShot("c");  // denied: answered at once
  ASSERT_EQ(answersTo("c").size(), 1u);
  EXPECT_EQ(answersTo("c")[0].message()["code"], 1);
}

TEST_F(ZPGeolocationTest, AWatchKeepsItsCallbackWhenAnAddressFailsAndTheGeocoderTakesOneLocationAtATime) {
  allow();
  // The first place resolves to a name; the second has no placemark and fails with a network
  // error.
  device.addGeocoderPlaces({{39.9, 116.4, named("A1"), 0}, {39.91, 116.41, std::nullopt, kCLErrorNetwork}});
  watch("w", "W1");
  // Both fixes arrive together, but the log below shows the second address asked for only after
  // the first was answered.
  device.feed({fix(39.9, 116.4), fix(39.91, 116.41)});
  auto got = answersTo("w");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].status(), 1);
  EXPECT_TRUE(got[0].keepCallback());
  EXPECT_EQ(got[0].message()["address"], json::object());
  EXPECT_EQ(got[0].message()["addresses"], "A1");
  EXPECT_EQ(got[1].status(), 2);
  EXPECT_TRUE(got[1].keepCallback()) << "the page must not drop the watch";
  EXPECT_EQ(got[1].message()["code"], -1501);
  EXPECT_EQ(got[1].message()["message"], "Coordinate address resolution failed");
  EXPECT_EQ(latitudeOf(got[1]), 39.91);
  EXPECT_FALSE(got[1].message()["result"].contains("address"));
  EXPECT_EQ(device.geocoderLog(),
            (std::vector<std::string>{"asked 39.900000,116.400000", "answered 39.900000,116.400000",
                                      "asked 39.910000,116.410000", "answered 39.910000,116.410000"}));
  // The last position is kept after an address failure too.
  auto kept = NSUserDefaults::standardUserDefaults().objectForKey("VNADPosition");
  ASSERT_TRUE(kept);
  EXPECT_EQ((*kept)["lat"], 39.91);

  // "w1" clears the watch started as "W1". It was the only request, so the provider stops, and the
  // next fix must leave the count at two.
  call("clearWatch", {"w1"});  // ids compare without regard to case
  EXPECT_FALSE(deviceProviderRuns());
  device.feed({fix(39.92, 116.42)});
  EXPECT_EQ(answersTo("w").size(), 2u);
}

TEST_F(ZPGeolocationTest, AnAddressThatArrivesAfterItsWatchWasClearedIsDropped) {
  allow();
  // The delay holds an address open until the clock is advanced, leaving room to clear the first
  // watch and start the second in between.
  device.setGeocoderDelay(1);
  device.addGeocoderPlaces({{39.9, 116.4, named("Old"), 0}, {39.95, 116.45, named("New"), 0}});
  watch("w1", "first");
  device.feed({fix(39.9, 116.4)});
  // Without this run the address request might not have begun before the watch is cleared, and
  // there would be no late answer to drop.
  runUntilIdle();  // the address of 39.9 is under way
  call("clearWatch", {"first"});
  device.feed({fix(39.95, 116.45)});  // the phone moves while nobody watches
  watch("w2", "second");              // starts at 39.95, queued behind the answer under way
  advance(1);                         // the late answer for 39.9
  advance(1);                         // 39.95's own
  EXPECT_TRUE(answersTo("w1").empty());
  auto got = answersTo("w2");
  // Exactly one answer, "New" at 39.95. The first advance completes 39.9 for a watch that is gone,
  // and the second must not be handed that result.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(latitudeOf(got[0]), 39.95);
  EXPECT_EQ(got[0].message()["addresses"], "New");
}

TEST_F(ZPGeolocationTest, AOneShotBesideAWatchIsAnsweredOnceAndTheProviderRunsOn) {
  allow();
  watch("w", "W", false);
  oneShot("o");
  device.feed({fix(30, 120)});
  // The first fix answers both requests and finishes the one-shot, but the watch still needs the
  // provider. The next fix therefore raises only the watch's count, to two.
  EXPECT_EQ(answersTo("o").size(), 1u);
  EXPECT_TRUE(deviceProviderRuns());
  device.feed({fix(30.1, 120)});
  EXPECT_EQ(answersTo("o").size(), 1u);
  EXPECT_EQ(answersTo("w").size(), 2u);
  // Clearing an unknown id must not disturb the running watch; only clearing "W" stops the
  // provider.
  call("clearWatch", {"nothing"});
  EXPECT_TRUE(deviceProviderRuns());
  call("clearWatch", {"W"});
  EXPECT_FALSE(deviceProviderRuns());
}

TEST_F(ZPGeolocationTest, FailuresEndEveryRequestOfTheProvider) {
  allow();
  watch("w", "W", false);
  oneShot("o");
  device.fail(kCLErrorLocationUnknown);
  for (const char* id : {"w", "o"}) {
    auto got = answersTo(id);
    ASSERT_EQ(got.size(), 1u) << id;
    EXPECT_EQ(got[0].message(), (json{{"code", -1502}, {"message", "Unable to get location"}})) << id;
  }
  // The failure also removed the watch, so a later good fix brings it no second answer.
  device.feed({fix(30, 120)});
  EXPECT_EQ(answersTo("w").size(), 1u);

  // Restriction shares code -1502 with a failed fix, so only the message tells them apart. With
  // services then switched off as well, -1505 takes precedence.
  device.setPermission(LocationPermission::Restricted);
  oneShot("r");
  ASSERT_EQ(answersTo("r").size(), 1u);
  EXPECT_EQ(answersTo("r")[0].message(),
            (json{{"code", -1502}, {"message", "Application's use of location services is restricted."}}));
  device.setServicesEnabled(false);
  oneShot("s");
  ASSERT_EQ(answersTo("s").size(), 1u);
  EXPECT_EQ(answersTo("s")[0].message(), (json{{"code", -1505}, {"message", "Location Services No Enabled"}}));
}

TEST_F(ZPGeolocationTest, ClassOperationsReadThePlatform) {
  // Restricted counts as denied with status 1, and both authorizations give 3. The last row shows
  // that disabled services outweigh a granted permission.
  struct Case {
    LocationPermission permission;
    bool services;
    const char* authorized;
    int64_t status;
  } cases[] = {
      {LocationPermission::NotDetermined, true, "notDetermined", 0},
      {LocationPermission::Restricted, true, "denied", 1},
      {LocationPermission::Denied, true, "denied", 1},
      {LocationPermission::AuthorizedAlways, true, "authorized", 3},
      {LocationPermission::AuthorizedWhenInUse, true, "authorized", 3},
      {LocationPermission::AuthorizedWhenInUse, false, "denied", 1},
  };
  for (const auto& c : cases) {
    device.setPermission(c.permission);
    device.setServicesEnabled(c.services);
    EXPECT_EQ(sendClassMessage<std::string>("ZPGeolocation", "locationAuthorized"), c.authorized);
    EXPECT_EQ(sendClassMessage<bool>("ZPGeolocation", "locationServicesEnabled"), c.services);
    EXPECT_EQ(plugin()->authorizeStatus(), c.status);
  }
  device.setReducedAccuracy(true);
  EXPECT_EQ(sendClassMessage<bool>("ZPGeolocation", "locationReducedAccuracy"), true);
  auto profile = Device::current().profile();
  // Reduced accuracy is still set on the device, so the false below comes from the system version
  // alone.
  profile.systemVersion = "13.7";
  Device::current().setProfile(profile);
  EXPECT_EQ(sendClassMessage<bool>("ZPGeolocation", "locationReducedAccuracy"), false) << "older systems";

  EXPECT_EQ(plugin()->providerForname("amap"), "amap");
  EXPECT_EQ(plugin()->providerForname("baidu"), "") << "its class is absent";
  // This lookup compares case exactly, although a page request naming "AMAP" does reach the map
  // service.
  EXPECT_EQ(plugin()->providerForname("AMAP"), "");
  // Where providerForname gives an empty name for "baidu", the priority lookup falls back to the
  // system provider.
  EXPECT_EQ(plugin()->getPriorityLocationServerPorvider("baidu")->providerName(), "system");
  EXPECT_EQ(plugin()->errorMsgWithCode(4), "Unsupported coordsType");
}
