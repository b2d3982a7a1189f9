/*
 * Feeds the location manager simulated fixes, permissions and prompt answers and compares what
 * comes back as short text lines. Answers to single requests are collected by requestOne,
 * continuous ones by LocationRecorder. The phone, the consent and the API key are process-wide
 * state, so the fixture resets them before and after each test. Nothing is delivered until
 * runUntilIdle runs the main queue.
 */
#include "platform/kits/mapservice/MapServiceLocationManager.h"

#include <gtest/gtest.h>

#include "platform/device/DeviceLocation.h"
#include "platform/kits/mapservice/MapServiceCoordinateConverter.h"
#include "platform/kits/mapservice/MapServiceLocationManagerDelegate.h"
#include "platform/kits/mapservice/MapServicePrivacy.h"
#include "platform/kits/mapservice/MapServiceSharedServices.h"
#include "platform/location/CLLocationManager.h"
#include "platform/testing/MainQueueFixture.h"

namespace {
std::string text(const std::shared_ptr<CLLocation>& location, const std::optional<MapServiceReGeocode>& address) {
  if (!location) return "no location";
  char line[128];
  std::snprintf(line, sizeof line, "%.6f,%.6f ", location->coordinate().latitude, location->coordinate().longitude);
  // Both branches give a std::string, so this joins text instead of moving the char pointer. A
  // place without a name shows as "?".
  return line + (address ? address->POIName.value_or("?") : std::string("no address"));
}

class LocationRecorder : public MapServiceLocationManagerDelegate {
 public:
  std::optional<Done> mapLocationManager(MapServiceLocationManager&, const std::shared_ptr<CLLocation>& l,
                                         const std::optional<MapServiceReGeocode>& a) override {
    lines.push_back("update " + text(l, a));
    return done;
  }
  std::optional<Done> mapLocationManager(MapServiceLocationManager&, const NSError& e) override {
    lines.push_back("failed " + std::to_string(e.code));
    return done;
  }
  std::optional<Done> mapLocationManagerRequiresAuthorization(MapServiceLocationManager&, CLLocationManager& m) override {
    lines.push_back("asked for permission");
    m.requestAlwaysAuthorization();
    // Returning done tells the kit that the delegate has asked, so the kit shows no prompt of its
    // own.
    return done;
  }
  std::vector<std::string> lines;
};

class MapServiceLocationManagerTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    DeviceLocation::current().reset();
    MapServicePrivacy::shared().reset();
    MapServiceSharedServices::sharedServices().reset();
    // A key is set from the start, which leaves consent as the one thing a test must still grant.
    MapServiceSharedServices::sharedServices().setApiKey("test-key");
    manager = std::make_shared<MapServiceLocationManager>();
    manager->setDelegate(delegate);
  }
  void TearDown() override {
    // The manager goes first, so it is detached from the phone before the shared state is reset.
    manager.reset();
    DeviceLocation::current().reset();
    MapServicePrivacy::shared().reset();
    MapServiceSharedServices::sharedServices().reset();
    MainQueueFixture::TearDown();
  }
  static void consent(int64_t agree) {
    MapServiceLocationManager::updatePrivacyShow(MapServicePrivacyShown, MapServicePrivacyContained);
    MapServiceLocationManager::updatePrivacyAgree(agree);
  }
  // The one position's answer, as text.
  std::string requestOne(bool withReGeocode, bool* accepted = nullptr) {
    // Shared with the completion, which can outlive this call: behind an unanswered prompt the
    // request is still pending on return, and a captured local would dangle. "none yet" means that
    // the completion has not run.
    auto answer = std::make_shared<std::string>("none yet");
    const bool ok = manager->requestLocationWithReGeocode(
        withReGeocode, [answer](const std::shared_ptr<CLLocation>& l, const std::optional<MapServiceReGeocode>& a,
                                const std::optional<NSError>& e) {
          *answer = e ? "error " + std::to_string(e->code) : text(l, a);
        });
    if (accepted) *accepted = ok;
    runUntilIdle();
    return *answer;
  }
  static void feed(double latitude, double longitude) {
    LocationFix f;
    f.latitude = latitude;
    f.longitude = longitude;
    DeviceLocation::current().feed({f});
  }

  std::shared_ptr<LocationRecorder> delegate = std::make_shared<LocationRecorder>();
  std::shared_ptr<MapServiceLocationManager> manager;
};
}  // namespace

TEST_F(MapServiceLocationManagerTest, RefusesServiceUntilConsentIsAgreedAndAKeyIsSet) {
  // No declaration at all is treated like a refusal.
  EXPECT_EQ(requestOne(true), "error " + std::to_string(MapServiceLocationErrorPrivacyNotAgreed));
  consent(MapServicePrivacyNotAgreed);
  EXPECT_EQ(requestOne(true), "error " + std::to_string(MapServiceLocationErrorPrivacyNotAgreed));
  manager->startUpdatingLocation();
  runUntilIdle();
  // One line, though three requests were refused: the two single ones told their completions, not
  // the delegate.
  EXPECT_EQ(delegate->lines, std::vector<std::string>{"failed " + std::to_string(MapServiceLocationErrorPrivacyNotAgreed)});
  consent(MapServicePrivacyAgreed);
  // Consent now passes, so the empty key is the next check to fail.
  MapServiceSharedServices::sharedServices().setApiKey("");
  EXPECT_EQ(requestOne(true), "error " + std::to_string(MapServiceLocationErrorInvalidKey));
  EXPECT_EQ(MapServicePrivacy::shared().calls(MapServiceKitClass::LocationManager),
            (std::vector<std::string>{"show 1 1", "agree 0", "show 1 1", "agree 1"}));
  EXPECT_TRUE(MapServicePrivacy::shared().calls(MapServiceKitClass::Search).empty()) << "each class on its own";
}

TEST_F(MapServiceLocationManagerTest, OnePositionInGCJ02WithTheServicesAddress) {
  consent(MapServicePrivacyAgreed);
  DeviceLocation::current().setPermission(LocationPermission::AuthorizedWhenInUse);
  feed(39.9, 116.4);
  // Taken from the converter itself, so the test shows that fixes are converted, not how.
  const auto gcj = MapServiceCoordinateConverter::gcj02FromWGS84({39.9, 116.4});
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.6f,%.6f ", gcj.latitude, gcj.longitude);
  EXPECT_EQ(requestOne(true), expected + std::string("天安门"));
  // No new fix is fed: the phone's last one answers this request too.
  EXPECT_EQ(requestOne(false), expected + std::string("no address"));
  feed(48.8584, 2.2945);  // no place of the service there
  // The converter leaves this coordinate unshifted, so the numbers fed in come out again.
  EXPECT_EQ(requestOne(true), "48.858400,2.294500 no address");
  EXPECT_FALSE(manager->TEST_isUpdatingLocation());
}

TEST_F(MapServiceLocationManagerTest, AsksForPermissionThroughTheDelegateAndRefusesASecondRequestUnderWay) {
  consent(MapServicePrivacyAgreed);
  // An unanswered prompt yields neither fix nor failure, which keeps the first request under way.
  DeviceLocation::current().setPromptAnswer(DeviceLocation::PromptAnswer::Wait);
  // Each starts as the opposite of what is expected, so a result that is never written fails the
  // test.
  bool first = false, second = true;
  requestOne(true, &first);
  requestOne(true, &second);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second) << "one position at a time";
  // The refused request returns before it reaches the permission step, hence one entry and one
  // prompt.
  EXPECT_EQ(delegate->lines, std::vector<std::string>{"asked for permission"});
  EXPECT_EQ(DeviceLocation::current().promptsShown(), 1);
  // Denying fails the waiting request and so frees the slot. Were it still taken, the request
  // below would be refused and read "none yet".
  DeviceLocation::current().setPromptAnswer(DeviceLocation::PromptAnswer::Deny);
  runUntilIdle();
  EXPECT_EQ(CLLocationManager::authorizationStatus(), kCLAuthorizationStatusDenied);
  EXPECT_EQ(requestOne(true), "error " + std::to_string(MapServiceLocationErrorDenied));
}

TEST_F(MapServiceLocationManagerTest, ContinuousUpdatesUntilStoppedOrFailed) {
  consent(MapServicePrivacyAgreed);
  DeviceLocation::current().setPermission(LocationPermission::AuthorizedAlways);
  manager->setLocatingWithReGeocode(true);
  manager->startUpdatingLocation();
  feed(31.2397, 121.4950);
  runUntilIdle();
  // The setting is read at each fix, so it takes effect without restarting the updates.
  manager->setLocatingWithReGeocode(false);
  feed(31.25, 121.5);
  runUntilIdle();
  // An assertion that stops the test, because the lines below index into the list.
  ASSERT_EQ(delegate->lines.size(), 2u);
  EXPECT_NE(delegate->lines[0].find("东方明珠广播电视塔"), std::string::npos) << delegate->lines[0];
  EXPECT_NE(delegate->lines[1].find("no address"), std::string::npos) << delegate->lines[1];
  // This code is not a denial, so it arrives as LocateFailed.
  DeviceLocation::current().fail(kCLErrorLocationUnknown);
  runUntilIdle();
  EXPECT_EQ(delegate->lines.back(), "failed " + std::to_string(MapServiceLocationErrorLocateFailed));
  EXPECT_FALSE(manager->TEST_isUpdatingLocation());
  feed(31.3, 121.5);
  runUntilIdle();
  // Two updates and one failure make three; the last fix adds nothing.
  EXPECT_EQ(delegate->lines.size(), 3u) << "a failure ends continuous updating";
}
