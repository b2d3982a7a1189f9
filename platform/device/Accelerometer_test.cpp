/*
 * Drives the simulated accelerometer on a hand-advanced clock and checks when updates arrive and
 * which sample each carries. The device is one process-wide instance, so the fixture resets it
 * before and after each case. Listeners record samples as text for comparison.
 */
#include "platform/device/Accelerometer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/MainQueueFixture.h"

namespace {
// Samples have no equality operator; text lets whole vectors be compared and makes failures
// readable.
std::string text(const AccelerometerSample& s) {
  return std::to_string(s.x) + "," + std::to_string(s.y) + "," + std::to_string(s.z);
}

class AccelerometerTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    accelerometer.reset();
  }
  // The device is reset first, while the base fixture is still in place.
  void TearDown() override {
    accelerometer.reset();
    MainQueueFixture::TearDown();
  }
  // The listener holds the vector by reference, so the clock must not advance after that vector is
  // gone.
  int listen(std::vector<std::string>& into) {
    return accelerometer.addListener([&into](const AccelerometerSample& s) { into.push_back(text(s)); });
  }
  Accelerometer& accelerometer = Accelerometer::current();
};
}  // namespace

TEST_F(AccelerometerTest, UpdatesTakeFedSamplesInOrderThenRepeatTheLast) {
  accelerometer.setUpdateInterval(0.04);
  accelerometer.feed({{0.5, 0, 0}, {0, -0.25, 1}});
  std::vector<std::string> seen;
  listen(seen);
  advance(0.039);
  EXPECT_TRUE(seen.empty());
  // The clock reaches 0.041, past the first update at 0.04; the next advance passes 0.08 and 0.12,
  // where the queue is empty and the last sample repeats.
  advance(0.002);
  advance(0.08);
  EXPECT_EQ(seen, (std::vector<std::string>{text({0.5, 0, 0}), text({0, -0.25, 1}), text({0, -0.25, 1})}));
  EXPECT_EQ(accelerometer.waitingSamples(), 0u);
}

TEST_F(AccelerometerTest, ManyUpdatesKeepTheirBeat) {
  accelerometer.setUpdateInterval(0.04);
  std::vector<std::string> seen;
  listen(seen);
  // 250 updates of 0.04 end at 10 seconds; the extra millisecond keeps the last one clear of
  // rounding.
  advance(10.001);
  EXPECT_EQ(seen.size(), 250u);
  EXPECT_EQ(seen.front(), text({0, 0, -1}));  // a new phone lies on its back
}

TEST_F(AccelerometerTest, NobodyListeningTakesNoSamplesAndTheLastListenerStopsTheStream) {
  accelerometer.setUpdateInterval(0.04);
  accelerometer.feed({{1, 1, 1}});
  // With no listener there is no timer, so the sample stays queued.
  advance(1);
  EXPECT_EQ(accelerometer.waitingSamples(), 1u);
  std::vector<std::string> a, b;
  const int first = listen(a);
  const int second = listen(b);
  advance(0.041);
  accelerometer.removeListener(first);
  advance(0.04);
  accelerometer.removeListener(second);
  advance(1);
  EXPECT_EQ(a.size(), 1u);
  EXPECT_EQ(b.size(), 2u);
  EXPECT_EQ(accelerometer.listenerCount(), 0u);
}

TEST_F(AccelerometerTest, AListenerThatLeavesDuringAnUpdateIsNotCalledAgain) {
  accelerometer.setUpdateInterval(0.04);
  int calls = 0, token = 0;
  token = accelerometer.addListener([&](const AccelerometerSample&) {
    ++calls;
    // Leaving also cancels the next update, which was scheduled before delivery.
    accelerometer.removeListener(token);
  });
  advance(1);
  EXPECT_EQ(calls, 1);
}

TEST_F(AccelerometerTest, ANewIntervalCountsFromTheChangeAndHoldDropsWaitingSamples) {
  accelerometer.setUpdateInterval(0.04);
  std::vector<std::string> seen;
  listen(seen);
  advance(0.03);
  // The beat restarts at 0.03, so the update is due at 0.53: the clock stands at 0.52 after the
  // next advance and 0.54 after the last.
  accelerometer.setUpdateInterval(0.5);
  advance(0.49);
  EXPECT_TRUE(seen.empty());
  accelerometer.feed({{1, 0, 0}});
  // Holding clears the queued sample, so the update repeats the held reading.
  accelerometer.hold({0, 1, 0});
  advance(0.02);
  EXPECT_EQ(seen, std::vector<std::string>{text({0, 1, 0})});
  accelerometer.setUpdateInterval(0);  // the hardware's fastest is 100 a second
  EXPECT_DOUBLE_EQ(accelerometer.updateInterval(), 0.01);
}
