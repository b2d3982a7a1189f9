/*
 * Records what the handler receives as text, one "finger:phase@x,y " entry per sample, and
 * compares it with the expected gesture. Phases show as their numbers, 0 down, 1 moved and 3 up,
 * and coordinates are cut to whole points.
 */
#include "platform/device/Touchscreen.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/testing/MainQueueFixture.h"

namespace {
class TouchscreenTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    screen.setHandler([this](const std::vector<TouchSample>& samples) {
      for (const auto& s : samples)
        log += std::to_string(s.finger) + ":" + std::to_string(int(s.phase)) + "@" + std::to_string(int(s.x)) + "," +
               std::to_string(int(s.y)) + " ";
    });
  }
  // A new screen for each test, so finger numbers start at 1 every time.
  Touchscreen screen;
  std::string log;
};
}  // namespace

TEST_F(TouchscreenTest, TapIsDownThenUpAfterAMoment) {
  double start = Clock::now();
  screen.tap({10, 20}, 2);
  EXPECT_EQ(log, "1:0@10,20 1:3@10,20 2:0@10,20 2:3@10,20 ");
  // Two rests of 0.05 seconds and one gap of 0.1.
  EXPECT_NEAR(Clock::now() - start, 0.2, 1e-9);
}

TEST_F(TouchscreenTest, DragAndPinchFollowTheirPaths) {
  screen.drag({{0, 0}, {10, 0}, {20, 0}}, 0.2);
  EXPECT_EQ(log, "1:0@0,0 1:1@10,0 1:1@20,0 1:3@20,0 ");
  log.clear();
  screen.pinch({100, 100}, 20, 80);
  // The drag used finger 1, so the pinch has 2 and 3. The 22 characters are exactly the two
  // touch-down entries.
  EXPECT_EQ(log.substr(0, 22), "2:0@90,100 3:0@110,100");
  EXPECT_NE(log.find("2:3@60,100 3:3@140,100"), std::string::npos);
}

TEST_F(TouchscreenTest, TwistTurnsTwoFingersAboutTheCentre) {
  double start = Clock::now();
  screen.twist({100, 100}, 90, 40, 0.3);
  EXPECT_EQ(log.substr(0, 22), "1:0@80,100 2:0@120,100");
  // The cosine of a quarter turn comes out as a tiny number rather than zero, but it is lost when
  // taken from 100, so cutting to whole points still gives 100.
  EXPECT_NE(log.find("1:3@100,80 2:3@100,120"), std::string::npos) << log;  // a quarter turn clockwise
  EXPECT_NEAR(Clock::now() - start, 0.3, 1e-9);
}

TEST_F(TouchscreenTest, TapTitleNeedsALocator) {
  EXPECT_FALSE(screen.tapTitle("OK"));
  screen.setLocator([](const std::string& t) -> std::optional<Touchscreen::Point> {
    if (t == "OK") return Touchscreen::Point{5, 6};
    return std::nullopt;
  });
  EXPECT_FALSE(screen.tapTitle("Cancel"));
  EXPECT_TRUE(screen.tapTitle("OK"));
  EXPECT_EQ(log, "1:0@5,6 1:3@5,6 ");
}
