/*
 * Checks the holder count and the posts of the shared proximity sensor. The fixture resets the
 * sensor and counts its notifications in `posts`, then unregisters itself at the end because the
 * observer captures it. The tests work through begins, ends and near changes and compare the count
 * or the state.
 */
#include "platform/device/ProximitySensor.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"

namespace {
class ProximitySensorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sensor.reset();
    NSNotificationCenter::defaultCenter().addObserver(this, UIDeviceProximityStateDidChangeNotification,
                                                      [this](const NSNotification&) { ++posts; });
  }
  void TearDown() override {
    NSNotificationCenter::defaultCenter().removeObserver(this);
    sensor.reset();
  }
  ProximitySensor& sensor = ProximitySensor::current();
  int posts = 0;
};
}  // namespace

TEST_F(ProximitySensorTest, ChangesArePostedOnlyWhileSomeoneMonitors) {
  sensor.setNear(true);
  EXPECT_EQ(posts, 0);
  EXPECT_FALSE(sensor.proximityState());  // unread while monitoring is off
  ASSERT_TRUE(sensor.beginMonitoring());
  EXPECT_TRUE(sensor.proximityState());
  sensor.setNear(true);  // no change
  sensor.setNear(false);
  // Only the step from near to away was posted; the repeated near wasn't a change.
  EXPECT_EQ(posts, 1);
  sensor.endMonitoring();
  sensor.setNear(true);
  EXPECT_EQ(posts, 1);
}

TEST_F(ProximitySensorTest, EachHolderEndsOnlyItsOwnMonitoring) {
  ASSERT_TRUE(sensor.beginMonitoring());
  ASSERT_TRUE(sensor.beginMonitoring());
  sensor.endMonitoring();
  EXPECT_TRUE(sensor.isMonitoring());
  sensor.endMonitoring();
  sensor.endMonitoring();  // one too many changes nothing
  EXPECT_FALSE(sensor.isMonitoring());
  // A count that had gone to -1 would only reach 0 here and leave monitoring off.
  ASSERT_TRUE(sensor.beginMonitoring());
  EXPECT_TRUE(sensor.isMonitoring());
}

TEST_F(ProximitySensorTest, APhoneWithoutTheSensorNeverMonitors) {
  sensor.setSupported(false);
  EXPECT_FALSE(sensor.beginMonitoring());
  EXPECT_FALSE(sensor.isMonitoring());
  sensor.setNear(true);
  EXPECT_EQ(posts, 0);
}
