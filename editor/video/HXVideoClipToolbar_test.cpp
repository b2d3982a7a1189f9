/*
 * Checks the clip bar's button frames, its colour and the route from a screen tap to the delegate.
 */
#include "editor/video/HXVideoClipToolbar.h"

#include <gtest/gtest.h>

#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/video/HXVideoClipToolbarDelegate.h"
#include "platform/device/Device.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"

namespace {
// Records the delegate calls in order, so one comparison checks both which came and how many.
struct Taps : HXVideoClipToolbarDelegate {
  std::vector<std::string> calls;
  std::optional<Done> hx_videoClipToolbarDidCancel(HXVideoClipToolbar&) override { return calls.push_back("cancel"), done; }
  std::optional<Done> hx_videoClipToolbarDidFinish(HXVideoClipToolbar&) override { return calls.push_back("finish"), done; }
};

class HXVideoClipToolbarTest : public UIKitFixture {};
}  // namespace

TEST_F(HXVideoClipToolbarTest, TheTwoButtonsSitAtTheEdgesAndReachTheDelegate) {
  auto bar = HXVideoClipToolbar::initWithFrame({0, 766, 390, 78});
  window()->addSubview(bar);
  EXPECT_EQ(bar->cancelButton()->frame(), (CGRect{10, 0, 44, 44}));
  // 390 - 54 = 336.
  EXPECT_EQ(bar->okButton()->frame(), (CGRect{336, 0, 44, 44}));
  EXPECT_TRUE(bar->okButton()->imageForState(UIControlStateNormal));
  const auto bg = *bar->backgroundColor();
  EXPECT_NEAR(bg.red, 34 / 255.0, 1e-9);
  EXPECT_NEAR(bg.alpha, 0.7, 1e-9);

  // The bar starts at y 766, so the buttons' centres are at y 788, with x 32 and 358. This first
  // tap comes before there is a delegate and must leave no call.
  Device::current().touchscreen().tap({32, 788});
  runUntilIdle();
  auto taps = std::make_shared<Taps>();
  bar->setDelegate(taps);
  Device::current().touchscreen().tap({32, 788});
  Device::current().touchscreen().tap({358, 788});
  runUntilIdle();
  EXPECT_EQ(taps->calls, (std::vector<std::string>{"cancel", "finish"})) << "nothing without a delegate";

  bar->setFrame({0, 0, 844, 78});
  bar->layoutIfNeeded();
  // The wider bar moves only the OK button: 844 - 54 = 790.
  EXPECT_EQ(bar->okButton()->frame(), (CGRect{790, 0, 44, 44}));
}
