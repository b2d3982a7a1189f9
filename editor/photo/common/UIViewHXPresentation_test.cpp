/*
 * Presents controllers in a simulated window and checks that a sheet's swipe-down recognizer is
 * found, works as a switch, and is not reported for anything else. Real drags on the simulated
 * touchscreen decide whether the switch has an effect. The last test covers forcing the
 * orientation.
 */
#include "editor/photo/common/UIViewHXPresentation.h"

#include <gtest/gtest.h>

#include "editor/photo/common/UIDeviceHXMEOrientation.h"
#include "platform/device/Device.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIPanGestureRecognizer.h"
#include "platform/ui/UIViewController.h"

namespace {

class UIViewHXPresentationTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    // Has to come before any presentation, or the sheet's recognizer would be added unseen.
    // Calling it for each test is harmless, as only the first call registers.
    HXPresentation_load();
    root_ = std::make_shared<UIViewController>();
    window()->setRootViewController(root_);
    runUntilIdle();
  }
  std::shared_ptr<UIViewController> present(UIModalPresentationStyle style) {
    auto sheet = std::make_shared<UIViewController>();
    sheet->setModalPresentationStyle(style);
    root_->presentViewController(sheet, false);
    runUntilIdle();
    return sheet;
  }
  // A drag down from the sheet's top edge.
  void swipeDown(UIViewController& sheet) {
    // The drag starts in the middle of the sheet, 10 points below its top, and goes 200 points
    // down; the time advanced afterwards lets the sheet finish leaving.
    const CGRect f = sheet.view()->frame();
    const double x = f.origin.x + f.size.width / 2, y = f.origin.y + 10;
    Device::current().touchscreen().drag({{x, y}, {x, y + 80}, {x, y + 200}});
    advance(1);
  }
  std::shared_ptr<UIViewController> root_;
};

TEST_F(UIViewHXPresentationTest, APageSheetsSwipeDownIsFoundAndCanBeSwitchedOff) {
  auto sheet = present(UIModalPresentationStyle::PageSheet);
  auto pan = hx_dropShadowPanGestureRecognizer(*sheet);
  ASSERT_NE(pan, nullptr);
  // The same swipe is made twice, off and then on. Without the second, a drag that missed the
  // sheet would look like a switched-off one.
  pan->setEnabled(false);
  swipeDown(*sheet);
  EXPECT_EQ(root_->presentedViewController(), sheet) << "the switched-off swipe leaves the sheet";
  pan->setEnabled(true);
  swipeDown(*sheet);
  EXPECT_EQ(root_->presentedViewController(), nullptr);
  // The controller is alive and its view loaded, but the view no longer sits under a container.
  EXPECT_EQ(hx_dropShadowPanGestureRecognizer(*sheet), nullptr) << "off screen, in no sheet";
}

TEST_F(UIViewHXPresentationTest, AControllerInNoSheetHasNoRecognizer) {
  EXPECT_EQ(hx_dropShadowPanGestureRecognizer(*root_), nullptr);
  auto full = present(UIModalPresentationStyle::FullScreen);
  EXPECT_EQ(hx_dropShadowPanGestureRecognizer(*full), nullptr);
  // A pan added to an ordinary view is not kept.
  const size_t kept = hx_presentationDropList().count();
  // The tracking does see this pan, and passes over it because the view is not a sheet container;
  // the count stays the same.
  full->view()->addGestureRecognizer(std::make_shared<UIPanGestureRecognizer>());
  EXPECT_EQ(hx_presentationDropList().count(), kept);
}

TEST_F(UIViewHXPresentationTest, ForcingTheOrientationTurnsThePhone) {
  HXME_setOrientation(3);
  // Exactly one request is expected, so asking twice for the same orientation would fail too.
  EXPECT_EQ(Device::current().orientationRequests(), std::vector<int64_t>{3});
  EXPECT_EQ(Device::current().physicalOrientation(), 3);
}

}  // namespace
