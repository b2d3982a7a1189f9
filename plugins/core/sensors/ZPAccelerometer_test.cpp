/*
 * Drives the accelerometer feature through page calls and checks what each callback received. A
 * test starts a stream, moves time on with advance(), then reads the answers or the sensor's
 * listener count and interval. Samples arrive as time advances, one per 40 ms, so the advances add
 * up to just past a multiple of 40 ms to make the expected counts exact.
 */
#include "plugins/core/sensors/ZPAccelerometer.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "plugins/core/sensors/SensorsTestFixture.h"

namespace {
using nlohmann::json;

class ZPAccelerometerTest : public SensorsTestFixture {
 protected:
  // The id is taken as JSON rather than text, so that a test can also pass a number.
  void start(const std::string& page, const json& callbackId) { call(page, "Accelerometer", "start", {callbackId}); }
  void stop(const std::string& page) { call(page, "Accelerometer", "stop", json::array()); }
  Accelerometer& sensor = Accelerometer::current();
};
}  // namespace

TEST_F(ZPAccelerometerTest, EachAxisIsScaledByMinusGravityAndKept) {
  struct Case {
    AccelerometerSample sample;
    double x, y, z;
  } cases[] = {
      {{0, 0, -1}, 0, 0, 9.81},  // flat, face up
      {{0, -1, 0}, 0, 9.81, 0},  // upright, in portrait
      {{0.5, -0.25, 2}, -4.905, 2.4525, -19.62},
  };
  // Fed samples wait in order and go out one per tick: 0.121 s covers the ticks at 40, 80 and 120
  // ms, hence three answers. In the last case 0.5 * -9.81 = -4.905.
  for (const auto& c : cases) sensor.feed({c.sample});
  start("p1", "a");
  const double before = Clock::timeIntervalSince1970() * 1000;
  advance(0.121);
  auto got = answersTo("a");
  ASSERT_EQ(got.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& m = got[i].message();
    EXPECT_EQ(got[i].status(), 1);
    EXPECT_TRUE(got[i].keepCallback());
    EXPECT_NEAR(m["x"].get<double>(), cases[i].x, 1e-9);
    EXPECT_NEAR(m["y"].get<double>(), cases[i].y, 1e-9);
    EXPECT_NEAR(m["z"].get<double>(), cases[i].z, 1e-9);
    EXPECT_TRUE(m["timestamp"].is_number_float());
    EXPECT_NEAR(m["timestamp"].get<double>(), before + 40.0 * double(i + 1), 0.01);  // milliseconds
  }
  // The three axes and the timestamp, and no further field.
  EXPECT_EQ(got[0].message().size(), 4u);
}

TEST_F(ZPAccelerometerTest, SamplesComeEvery40Milliseconds) {
  start("p1", "a");
  EXPECT_DOUBLE_EQ(sensor.updateInterval(), 0.04);
  advance(0.039);
  EXPECT_EQ(answersTo("a").size(), 0u);
  // Brings the total to 1.001 s, and 1 / 0.04 = 25 samples.
  advance(1 - 0.039 + 0.001);
  EXPECT_EQ(answersTo("a").size(), 25u);
}

TEST_F(ZPAccelerometerTest, ASecondStartMovesTheStreamWithOneSubscription) {
  start("p1", "a");
  advance(0.041);
  // The page's object is already running, so this replaces the callback id and adds no listener.
  // The next 80 ms reach 121 ms in all, which gives "b" the samples of 80 and 120 ms.
  start("p1", "b");
  EXPECT_EQ(sensor.listenerCount(), 1u);
  advance(0.08);
  EXPECT_EQ(answersTo("a").size(), 1u);
  EXPECT_EQ(answersTo("b").size(), 2u);
}

TEST_F(ZPAccelerometerTest, StopEndsTheStreamSilentlyAndStartResumesAtTheSameInterval) {
  start("p1", "a");
  advance(0.041);
  stop("p1");
  sensor.setUpdateInterval(0.5);  // someone else changed the hardware's rate meanwhile
  advance(1);
  EXPECT_EQ(answersTo("a").size(), 1u);
  EXPECT_EQ(sensor.listenerCount(), 0u);
  start("p1", "c");
  // The interval belongs to the shared sensor, so start has to set it again each time.
  EXPECT_DOUBLE_EQ(sensor.updateInterval(), 0.04);
  advance(0.081);
  EXPECT_EQ(answersTo("a").size(), 1u);
  EXPECT_EQ(answersTo("c").size(), 2u);
}

TEST_F(ZPAccelerometerTest, StartWithoutACallbackDoesNothing) {
  call("p1", "Accelerometer", "start", json::array());
  call("p1", "Accelerometer", "start", nullptr);
  // An array holding null passes the check for an empty array, so here it is the empty callback id
  // that ends the call.
  call("p1", "Accelerometer", "start", {nullptr});
  advance(1);
  EXPECT_EQ(answerCount(), 0u);
  EXPECT_EQ(sensor.listenerCount(), 0u);
}

TEST_F(ZPAccelerometerTest, ANumericCallbackIdIsAnsweredAsText) {
  start("p1", 7);
  advance(0.041);
  EXPECT_EQ(answersTo("7").size(), 1u);
}

TEST_F(ZPAccelerometerTest, PagesStreamIndependently) {
  start("p1", "a");
  start("p2", "b");
  EXPECT_EQ(sensor.listenerCount(), 2u);
  advance(0.041);
  stop("p1");
  advance(0.04);
  EXPECT_EQ(answersTo("a").size(), 1u);
  EXPECT_EQ(answersTo("b").size(), 2u);
}

// After a reset the next start must subscribe afresh, and closing p1 in mid-stream must remove
// p1's listener but leave p2's.
TEST_F(ZPAccelerometerTest, ResetStopsAndAClosedPageLetsGoOfTheSensor) {
  start("p1", "a");
  app()->pluginFor(app()->frameWithId("p1"), "Accelerometer")->onReset();
  advance(0.2);
  EXPECT_EQ(answersTo("a").size(), 0u);
  start("p1", "b");
  start("p2", "c");
  app()->closeFrame("p1");
  EXPECT_EQ(sensor.listenerCount(), 1u);
  advance(0.041);
  EXPECT_EQ(answersTo("b").size(), 0u);
  EXPECT_EQ(answersTo("c").size(), 1u);
}
