/*
 * Sends touches to a single handle in a window and compares the reports its delegate receives. The
 * recorder notes the handle's translation at the moment of each call, which shows that the value
 * is stored before the delegate is told.
 */
#include "editor/photo/views/HXResizeControl.h"

#include <gtest/gtest.h>

#include "editor/photo/views/hx_resizeConrolDelegate.h"
#include "platform/device/Device.h"
#include "platform/ui/UIKitFixture.h"

namespace {
// Records each report with the handle's translation at that moment.
struct Reports : hx_resizeConrolDelegate {
  std::vector<std::string> log;
  std::optional<Done> hx_resizeConrolDidBeginResizing(HXResizeControl& h) override { return note("begin", h); }
  std::optional<Done> hx_resizeConrolDidResizing(HXResizeControl& h) override { return note("move", h); }
  std::optional<Done> hx_resizeConrolDidEndResizing(HXResizeControl& h) override { return note("end", h); }
  std::optional<Done> note(const std::string& what, HXResizeControl& h) {
    // Translations are whole numbers already, so the casts to int lose nothing.
    log.push_back(what + " " + std::to_string(int(h.translation().x)) + "," + std::to_string(int(h.translation().y)));
    return done;
  }
};

class HXResizeControlTest : public UIKitFixture {
 protected:
  std::shared_ptr<HXResizeControl> handle = std::make_shared<HXResizeControl>(CGRectMake(100, 100, 30, 30));
  // Owned here because the handle keeps its delegate weakly.
  std::shared_ptr<Reports> reports = std::make_shared<Reports>();
  void SetUp() override {
    UIKitFixture::SetUp();
    handle->setDelegate(reports);
    window()->addSubview(handle);
  }
};

TEST_F(HXResizeControlTest, APanBecomesWholePointTranslationsSummedWithTheStartPoint) {
  // The pan begins at the first move past its slop (12.4, 0): the start point is (12, 0),
  // and every later translation adds it, as the handle has always reported.
  Device::current().touchscreen().drag({{115, 115}, {127.4, 115}, {135.6, 120.5}, {145, 125}});
  EXPECT_EQ(handle->startPoint(), CGPointMake(12, 0));
  // At (135.6, 120.5) the pan has moved (20.6, 5.5); adding (12, 0) gives (32.6, 5.5), rounded to
  // 33,6. The end repeats the last move's 42,10.
  EXPECT_EQ(reports->log, (std::vector<std::string>{"begin 0,0", "move 33,6", "move 42,10", "end 42,10"}));
}

TEST_F(HXResizeControlTest, ADisabledHandleReportsNoDrags) {
  handle->setEnabled(false);
  EXPECT_FALSE(handle->isEnabled());
  EXPECT_FALSE(handle->gestureRecognizer()->isEnabled());
  Device::current().touchscreen().drag({{115, 115}, {135, 115}, {155, 115}});
  EXPECT_TRUE(reports->log.empty());
  handle->setEnabled(true);
  Device::current().touchscreen().drag({{115, 115}, {135, 115}, {155, 115}});
  // The second sample begins the pan, the third moves it and lifting the finger ends it.
  EXPECT_EQ(reports->log.size(), 3u);
}

// The pan begins at 20 points, so the move to 25 reports 25 + 20 = 45. Cancelling has to produce
// an end call, or a delegate would stay in its dragging state.
TEST_F(HXResizeControlTest, ACancelledPanStillEnds) {
  auto& screen = Device::current().touchscreen();
  screen.send({{7, TouchSample::Began, 115, 115}});
  screen.send({{7, TouchSample::Moved, 135, 115}});
  screen.send({{7, TouchSample::Moved, 140, 115}});
  screen.send({{7, TouchSample::Cancelled, 140, 115}});
  runUntilIdle();
  EXPECT_EQ(reports->log, (std::vector<std::string>{"begin 0,0", "move 45,0", "end 45,0"}));
}
}  // namespace
