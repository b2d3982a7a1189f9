/*
 * Shows notice bars in a simulated key window and moves the clock by hand to check their geometry,
 * timing, status-bar style and ownership. SetUp gives the application style 3, which no notice
 * here uses, so a restored style can be told from one left behind. Positions during a slide are
 * read from presentation(), the state on screen, since the bar's own transform already holds the
 * animation's end value.
 */
#include "editor/photo/controller/HXEasyNoticeBar.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
class HXEasyNoticeBarTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    window();  // the key window the bars go into
    app()->setStatusBarStyle(3);
  }
  static std::shared_ptr<UIApplication> app() { return UIApplication::sharedApplication(); }
  static std::shared_ptr<HXEasyNoticeBarConfig> config(const std::string& title, uint64_t type, int64_t style) {
    auto c = std::make_shared<HXEasyNoticeBarConfig>();
    c->title = title;
    c->type = type;
    c->statusBarStyle = style;
    return c;
  }
  // The list holds the bars strongly, so a test that waits for a bar to be freed must not keep it.
  std::vector<std::shared_ptr<HXEasyNoticeBar>> bars() {
    std::vector<std::shared_ptr<HXEasyNoticeBar>> found;
    for (const auto& v : window()->subviews())
      if (auto bar = std::dynamic_pointer_cast<HXEasyNoticeBar>(v)) found.push_back(bar);
    return found;
  }
};
}  // namespace

// The entry ends at 0.65 s, the exit starts at 0.65 + 1.5 = 2.15 s and is over at 2.4 s. The clock
// stops at 0.3 (entering), 0.66 (at rest), 2.11 (still at rest), 2.235 (leaving) and 2.435 (gone).
TEST_F(HXEasyNoticeBarTest, ANoticeDropsInStaysAndLeavesRestoringTheStatusBar) {
  auto bar = HXEasyNoticeBar::initWithConfig(config("Saved", HXEasyNoticeBarTypeSuccess, 1));
  bar->showWithDuration(1.5);
  EXPECT_EQ(bars().size(), 1u);
  EXPECT_EQ(app()->statusBarStyle(), 1);
  EXPECT_EQ(bar->currentStatusBarStyle(), 3);
  const double top = window()->windowSafeAreaInsets().top;
  const double width = window()->bounds().size.width;
  // The 100 is the overhang of 50 on both sides, and the height adds the 50 above the screen to
  // the portrait bar's 44 and the inset. The icon's x is margin 20 + 10 + 50 = 80, its 7 is (44 -
  // 30) / 2, and the label starts 10 after the icon's right edge at 110.
  EXPECT_EQ(bar->frame().size, CGSizeMake(width + 100, 44 + top + 50));
  EXPECT_EQ(bar->presentation().transform.ty, -(44 + top + 50));
  EXPECT_EQ(bar->imageView()->frame(), CGRectMake(80, 7 + top + 50, 30, 30));
  EXPECT_EQ(bar->titleLabel()->frame(), CGRectMake(120, top + 50, width + 100 - 120 - 10, 44));
  EXPECT_EQ(bar->titleLabel()->text(), "Saved");
  EXPECT_NE(bar->imageView()->image(), nullptr);
  std::weak_ptr<HXEasyNoticeBar> weak = bar;
  bar.reset();  // the window holds it

  advance(0.3);
  auto shown = weak.lock();
  ASSERT_NE(shown, nullptr);
  EXPECT_GT(shown->presentation().transform.ty, -(44 + top + 50)) << "on its way in";
  advance(0.36);  // the spring's 0.65 s are over
  EXPECT_EQ(shown->presentation().transform.ty, 0);
  // The picture is compared while the bar rests, and fewer than 2 in 1000 may differ.
  EXPECT_LT(UISnapshotDifferingShareFromReference(*UIViewRenderer::renderScreen(2), "testdata/notice-bar.png", 8),
            0.002);
  advance(1.45);
  EXPECT_EQ(shown->presentation().transform.ty, 0) << "stays its seconds";
  EXPECT_EQ(bars().size(), 1u);
  advance(0.125);
  EXPECT_LT(shown->presentation().transform.ty, 0) << "leaving";
  EXPECT_EQ(bars().size(), 1u);
  advance(0.2);
  EXPECT_TRUE(bars().empty());
  EXPECT_EQ(app()->statusBarStyle(), 3);
  // This was the test's own hold on the bar; only after letting go can expiry show that nothing
  // else kept it.
  shown.reset();
  EXPECT_TRUE(weak.expired()) << "the animations hold the bar weakly";
}

TEST_F(HXEasyNoticeBarTest, HideAllRemovesAtOnceAndANewNoticeReplacesTheOld) {
  HXEasyNoticeBar::showAnimationWithConfig(config("First", HXEasyNoticeBarTypeInfo, 1));
  advance(1);
  ASSERT_EQ(bars().size(), 1u);
  // Holding the first bar keeps its address taken, so the second cannot be mistaken for it. The
  // second arrives at 1 s, during the first one's stay, and the application's style runs 3, 1, 3,
  // 2 and at the end 3.
  auto first = bars()[0];
  HXEasyNoticeBar::showAnimationWithConfig(config("Second", HXEasyNoticeBarTypeError, 2));
  ASSERT_EQ(bars().size(), 1u);
  EXPECT_NE(bars()[0], first);
  EXPECT_EQ(bars()[0]->currentStatusBarStyle(), 3) << "the first gave the style back before the second took it";
  EXPECT_EQ(app()->statusBarStyle(), 2);
  first.reset();

  HXEasyNoticeBar::hideAll();
  EXPECT_TRUE(bars().empty());
  EXPECT_EQ(app()->statusBarStyle(), 3);
  // Five seconds outlast the full 2.9 seconds of a default notice, so any callback still pending
  // has come due.
  advance(5);  // the removed bar's animations finish without effect
  EXPECT_TRUE(bars().empty());
  EXPECT_EQ(app()->statusBarStyle(), 3);
}

TEST_F(HXEasyNoticeBarTest, AnUnknownTypeShowsNoIconAndLandscapeIsLower) {
  // The last icon type is 3, so 7 lies outside the table. The image view is still made, only
  // without an image.
  auto bar = HXEasyNoticeBar::initWithConfig(config("No icon", 7, 0));
  bar->showWithDuration(2);
  EXPECT_EQ(bar->imageView()->image(), nullptr);
  EXPECT_EQ(bar->titleLabel()->text(), "No icon");
  HXEasyNoticeBar::hideAll();

  ASSERT_TRUE(Device::current().rotate(UIInterfaceOrientationLandscapeRight));
  // Layout picks the height from the screen's bounds, so the rotation must have settled before the
  // next bar is shown. The inset is read again below because it depends on the orientation.
  runUntilIdle();
  auto wide = HXEasyNoticeBar::initWithConfig(config("Wide", 0, 0));
  wide->showWithDuration(2);
  const double top = window()->windowSafeAreaInsets().top;
  EXPECT_EQ(wide->frame().size.height, 34 + top + 50);
  EXPECT_EQ(wide->titleLabel()->frame().size.height, 34);
}

TEST_F(HXEasyNoticeBarTest, IconsComeFromTheEditorsBundle) {
  for (const char* name : {"info@2x.png", "success@2x.png", "warning@2x.png", "error@2x.png"})
    EXPECT_NE(HXEasyNoticeBar::hx_noticeBarImageNamed(name), nullptr) << name;
  EXPECT_EQ(HXEasyNoticeBar::hx_noticeBarImageNamed("missing.png"), nullptr);
  // Equal pointers show that the bundle found first is reused.
  EXPECT_EQ(HXEasyNoticeBar::hx_noticeBarBundle(), HXEasyNoticeBar::hx_noticeBarBundle());
}
