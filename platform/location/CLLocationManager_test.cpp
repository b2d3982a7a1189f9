/*
 * Drives managers through the simulated phone and compares what their delegates hear, as short
 * text lines. Each test changes the device or calls the manager, then calls seen, which runs the
 * main queue and takes the lines gathered so far. Anything checked before that call shows what
 * happens at once, anything after it what arrives on a later turn. The phone is shared by the
 * whole process, so the fixture resets it before and after each test.
 */
#include "platform/location/CLLocationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "platform/device/DeviceLocation.h"
#include "platform/location/CLHeading.h"
#include "platform/location/CLLocationManagerDelegate.h"
#include "platform/testing/MainQueueFixture.h"

namespace {
// Writes down what the manager tells it, one short line each.
class Recorder : public CLLocationManagerDelegate {
 public:
  explicit Recorder(bool newerAuthorization = false) : newer_(newerAuthorization) {}
  std::optional<Done> locationManager(CLLocationManager&, const std::vector<std::shared_ptr<CLLocation>>& ls) override {
    std::string line = "locations";
    // Six characters keep three decimals of a two-digit latitude, so 10 and 10.0002 both read
    // 10.000; a test that must tell them apart looks at location() instead.
    for (const auto& l : ls) line += " " + std::to_string(l->coordinate().latitude).substr(0, 6);
    lines.push_back(line);
    return done;
  }
  std::optional<Done> locationManager(CLLocationManager&, const NSError& e) override {
    lines.push_back("failed " + std::to_string(e.code));
    return done;
  }
  std::optional<Done> locationManager(CLLocationManager&, const CLHeading& h) override {
    lines.push_back("heading " + std::to_string(int(h.magneticHeading)));
    return done;
  }
  std::optional<Done> locationManager(CLLocationManager&, int64_t status) override {
    lines.push_back("status " + std::to_string(status));
    return done;
  }
  std::optional<Done> locationManagerDidChangeAuthorization(CLLocationManager&) override {
    // Answering nullopt makes the manager fall back to the older status call, as for a delegate
    // that lacks this operation.
    if (!newer_) return std::nullopt;
    lines.push_back("changed " + std::to_string(CLLocationManager::authorizationStatus()));
    return done;
  }
  std::vector<std::string> lines;

 private:
  bool newer_;
};

LocationFix at(double latitude, double longitude) {
  LocationFix f;
  f.latitude = latitude;
  f.longitude = longitude;
  return f;
}

class CLLocationManagerTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    device.reset();
    Device::current().reset();
  }
  void TearDown() override {
    device.reset();
    Device::current().reset();
    MainQueueFixture::TearDown();
  }
  std::shared_ptr<CLLocationManager> made(const std::shared_ptr<Recorder>& delegate) {
    auto manager = std::make_shared<CLLocationManager>();
    manager->setDelegate(delegate);
    return manager;
  }
  // Running the queue serves every manager, but only this recorder's lines are taken; those of the
  // others stay until they are asked for.
  std::vector<std::string> seen(Recorder& r) {
    runUntilIdle();
    return std::exchange(r.lines, {});
  }
  DeviceLocation& device = DeviceLocation::current();
};
}  // namespace

TEST_F(CLLocationManagerTest, PromptsOnceAndTellsEveryManagerTheAnswer) {
  auto first = std::make_shared<Recorder>(), second = std::make_shared<Recorder>();
  auto a = made(first), b = made(second);
  EXPECT_TRUE(first->lines.empty()) << "told on a later turn";
  EXPECT_EQ(seen(*first), std::vector<std::string>{"status 0"});
  EXPECT_EQ(seen(*second), std::vector<std::string>{"status 0"});

  // Wait leaves the prompt unanswered, so the second manager's request meets one that is still
  // open.
  device.setPromptAnswer(DeviceLocation::PromptAnswer::Wait);
  a->requestAlwaysAuthorization();
  b->requestWhenInUseAuthorization();  // the prompt is open: no second one
  EXPECT_EQ(device.promptsShown(), 1);
  EXPECT_TRUE(seen(*first).empty());
  device.setPromptAnswer(DeviceLocation::PromptAnswer::Allow);
  EXPECT_EQ(CLLocationManager::authorizationStatus(), kCLAuthorizationStatusNotDetermined) << "the user taps later";
  EXPECT_EQ(seen(*first), std::vector<std::string>{"status 3"});
  EXPECT_EQ(seen(*second), std::vector<std::string>{"status 3"});
  a->requestAlwaysAuthorization();
  EXPECT_EQ(device.promptsShown(), 1) << "decided: never asked again";

  // The permission itself is still granted; the status reads 2 because switched-off services count
  // as denied.
  device.setServicesEnabled(false);
  EXPECT_FALSE(CLLocationManager::locationServicesEnabled());
  EXPECT_EQ(CLLocationManager::authorizationStatus(), kCLAuthorizationStatusDenied);
  EXPECT_EQ(seen(*first), std::vector<std::string>{"status 2"});
}

// With system 14.2 both managers try the newer operation first, and only the recorder that
// declines it gets the older one.
TEST_F(CLLocationManagerTest, NewerSystemsSendTheNewerOperationWhereItIsImplemented) {
  auto profile = Device::current().profile();
  profile.systemVersion = "14.2";
  Device::current().setProfile(profile);
  auto newer = std::make_shared<Recorder>(true), older = std::make_shared<Recorder>(false);
  auto a = made(newer), b = made(older);
  EXPECT_EQ(seen(*newer), std::vector<std::string>{"changed 0"});
  EXPECT_EQ(seen(*older), std::vector<std::string>{"status 0"});
  device.setPermission(LocationPermission::AuthorizedWhenInUse);
  EXPECT_EQ(seen(*newer), std::vector<std::string>{"changed 4"});
  device.setReducedAccuracy(true);
  // Two lines, because the older recorder was not emptied after the permission change. The
  // accuracy change is told as well, although the status stays 4.
  EXPECT_EQ(seen(*older), (std::vector<std::string>{"status 4", "status 4"}));
  EXPECT_EQ(a->accuracyAuthorization(), CLAccuracyAuthorizationReducedAccuracy);
}

TEST_F(CLLocationManagerTest, DeliversUpdatesWhileUpdatingAndAuthorisedLessTheFilteredOnes) {
  auto r = std::make_shared<Recorder>();
  auto m = made(r);
  seen(*r);
  // Fed before the start, so the phone already has a position when permission arrives.
  device.feed({at(10, 10)});
  m->startUpdatingLocation();  // not determined yet: waits for the answer
  EXPECT_TRUE(seen(*r).empty());
  device.setPermission(LocationPermission::AuthorizedWhenInUse);
  // The order matters: the status is queued before the location that the new permission releases.
  EXPECT_EQ(seen(*r), (std::vector<std::string>{"status 4", "locations 10.000"})) << "where the phone is";

  m->setDistanceFilter(10);
  device.feed({at(10.00005, 10), at(10.0002, 10), at(10.00025, 10)});  // 5.6 m, 22 m, then 5.6 m from that
  EXPECT_EQ(seen(*r), std::vector<std::string>{"locations 10.000"});
  ASSERT_TRUE(m->location());
  // Shows that the middle fix was the one kept: the first is too near the starting point and the
  // third too near the second.
  EXPECT_DOUBLE_EQ(m->location()->coordinate().latitude, 10.0002);

  device.fail(kCLErrorLocationUnknown);
  EXPECT_EQ(seen(*r), std::vector<std::string>{"failed 0"});
  device.feed({at(20, 20)});
  // The fix at 20 was accepted and queued while updating, so it is the second check, made when the
  // turn runs, that drops it. The fix at 21 and the failure are refused on arrival.
  m->stopUpdatingLocation();  // before the update reached the delegate
  device.feed({at(21, 21)});
  device.fail(kCLErrorNetwork);
  EXPECT_TRUE(seen(*r).empty());

  device.setPermission(LocationPermission::Denied);
  // Discards the status line for the denial, leaving only the failure caused by the start.
  seen(*r);
  m->startUpdatingLocation();
  EXPECT_EQ(seen(*r), std::vector<std::string>{"failed 1"});
}

TEST_F(CLLocationManagerTest, HeadingsReachManagersUpdatingThem) {
  auto r = std::make_shared<Recorder>();
  auto m = made(r);
  seen(*r);
  // No line is expected yet, but the phone keeps the reading, and starting then delivers it
  // without a new one.
  device.feedHeading({90, 92, 5, 0});
  EXPECT_TRUE(seen(*r).empty());
  m->startUpdatingHeading();
  EXPECT_EQ(seen(*r), std::vector<std::string>{"heading 90"});
  device.feedHeading({180, 182, 5, 0});
  EXPECT_EQ(seen(*r), std::vector<std::string>{"heading 180"});
  m->stopUpdatingHeading();
  device.feedHeading({270, 272, 5, 0});
  EXPECT_TRUE(seen(*r).empty());
}
