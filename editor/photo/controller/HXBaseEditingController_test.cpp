/*
 * Puts the base editing controller on a simulated device and window and checks the marks it leaves
 * there: orientation requests, the status bar, the window level, the sheet's swipe, the shared
 * brush cache and the HUD. SetUp gives the window a plain root controller, and the tests about
 * presentation present a navigation controller from it. Presenting, pushing and dismissing are
 * followed by runUntilIdle, so the appearance callbacks have run before anything is checked. Tests
 * that need another device set its profile before they make the editor.
 */
#include "editor/photo/controller/HXBaseEditingController.h"

#include <gtest/gtest.h>

#include "editor/photo/brushes/HXBrushCache.h"
#include "platform/core/base/VNLocalizable.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIProgressView.h"

#include <nlohmann/json.hpp>

namespace {

class HXBaseEditingControllerTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    root_ = std::make_shared<UIViewController>();
    window()->setRootViewController(root_);
    runUntilIdle();
  }
  // A drag down from the top edge of the presented sheet.
  void swipeDown(UIViewController& sheet) {
    // The drag starts 10 points inside the sheet at mid-width and ends 200 points lower. A sheet
    // 390 wide at (0, 50) is dragged from (195, 60) through (195, 130) to (195, 250). The second
    // that follows gives a dismissal time to finish.
    const CGRect f = sheet.view()->frame();
    const double x = f.origin.x + f.size.width / 2, y = f.origin.y + 10;
    Device::current().touchscreen().drag({{x, y}, {x, y + 80}, {x, y + 200}});
    advance(1);
  }
  // The editor pushed over a plain controller in a navigation controller presented as a page sheet.
  std::pair<std::shared_ptr<UINavigationController>, std::shared_ptr<HXBaseEditingController>> presentSheet() {
    // The plain controller at the bottom of the stack lets a test pop the editor while the sheet
    // stays up.
    auto nav = UINavigationController::initWithRootViewController(std::make_shared<UIViewController>());
    nav->setModalPresentationStyle(UIModalPresentationStyle::PageSheet);
    root_->presentViewController(nav, false);
    runUntilIdle();
    auto editor = HXBaseEditingController::init();
    nav->pushViewController(editor, false);
    runUntilIdle();
    return {nav, editor};
  }
  std::shared_ptr<UIViewController> root_;
};

// The masks are bits shifted by the orientation number: portrait is 1 << 1 = 2, and the two
// landscapes are (1 << 3) + (1 << 4) = 8 + 16 = 24. Both landscape editors therefore allow either
// side, whichever one they asked for.
TEST_F(HXBaseEditingControllerTest, TheOrientationIsForcedAndHeld) {
  struct Case {
    std::shared_ptr<HXBaseEditingController> editor;
    int64_t requested, mask;
  };
  const Case cases[] = {
      {HXBaseEditingController::init(), 1, 2},
      {HXBaseEditingController::initWithOrientation(3), 3, 24},
      {HXBaseEditingController::initWithOrientation(4), 4, 24},
  };
  // The requests come from making the editors alone, in array order, as no view has loaded yet.
  // The check has to stand before the next init below, which adds a request of its own.
  EXPECT_EQ(Device::current().orientationRequests(), (std::vector<int64_t>{1, 3, 4}));
  for (const auto& c : cases) {
    EXPECT_EQ(c.editor->supportedInterfaceOrientations(), c.mask) << c.requested;
    EXPECT_TRUE(c.editor->shouldAutorotate());
    EXPECT_EQ(c.editor->preferredScreenEdgesDeferringSystemGestures(), 15);
  }
  auto editor = HXBaseEditingController::init();
  EXPECT_EQ(editor->oKButtonTitleColorNormal(), (UIColor{26 / 255.0, 173 / 255.0, 25 / 255.0, 1}));
  EXPECT_EQ(editor->cancelButtonTitleColorNormal(), UIColor::colorWithWhite(0.8, 1));
  EXPECT_FALSE(editor->automaticallyAdjustsScrollViewInsets());
}

// Neither editor loads its view, so the flag must already be settled when the editor is made. That
// is why the second half needs a fresh editor after the profile changes.
TEST_F(HXBaseEditingControllerTest, TheStatusBarHidesOnlyWithABottomInset) {
  EXPECT_TRUE(HXBaseEditingController::init()->prefersStatusBarHidden());
  Device::current().setProfile(DeviceProfile::phoneWithoutNotch());
  EXPECT_FALSE(HXBaseEditingController::init()->prefersStatusBarHidden());
}

TEST_F(HXBaseEditingControllerTest, TheKeyWindowCoversTheStatusBarWhileTheEditorShows) {
  auto editor = HXBaseEditingController::init();
  auto nav = UINavigationController::initWithRootViewController(editor);
  nav->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
  root_->presentViewController(nav, false);
  runUntilIdle();
  EXPECT_EQ(window()->windowLevel(), UIWindowLevelStatusBar + 1);
  EXPECT_EQ(editor->view()->backgroundColor(), UIColor::blackColor());
  // The level is put back by the editor's disappearance, so the dismissal must have run to its end
  // before the level is read.
  root_->dismissViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_EQ(window()->windowLevel(), UIWindowLevelNormal);
}

TEST_F(HXBaseEditingControllerTest, APhonesPageSheetStaysWhileTheEditorShows) {
  auto [nav, editor] = presentSheet();
  EXPECT_TRUE(editor->isModalInPresentation());
  swipeDown(*nav);
  EXPECT_EQ(root_->presentedViewController(), nav) << "the editor keeps the sheet";
  // The same drag is repeated once the editor is popped. This time it must close the sheet, which
  // also proves that the gesture works and that the first check did not pass for want of a real
  // swipe.
  nav->popViewControllerAnimated(false);
  runUntilIdle();
  swipeDown(*nav);
  EXPECT_EQ(root_->presentedViewController(), nullptr) << "after the editor the swipe works again";
}

TEST_F(HXBaseEditingControllerTest, APadsPageSheetIsLeftAsItIs) {
  Device::current().setProfile(DeviceProfile::tablet());
  auto [nav, editor] = presentSheet();
  EXPECT_FALSE(editor->isModalInPresentation());
}

TEST_F(HXBaseEditingControllerTest, OutsideANavigationControllerTheAssertionFires) {
  std::vector<std::string> reasons;
  // The handler holds a reference to the local list, so it is taken out again before the list goes
  // out of scope. Loading the view is enough to trigger the assertion, and it must fire exactly
  // once.
  NSAssertionHandler::setHandler([&](const std::string&, const std::string& reason) { reasons.push_back(reason); });
  auto editor = HXBaseEditingController::init();
  editor->loadViewIfNeeded();
  NSAssertionHandler::setHandler(nullptr);
  EXPECT_EQ(reasons, std::vector<std::string>{"You must wrap it with UINavigationController"});
}

TEST_F(HXBaseEditingControllerTest, TheBrushCacheIsLimitedAndFreedWithTheEditor) {
  auto editor = HXBaseEditingController::init();
  // This pointer keeps the old cache alive past the editor's end. Its emptied store can then still
  // be read, and the new cache cannot turn up at the same address and pass for the old one.
  auto cache = HXBrushCache::share();
  EXPECT_EQ(cache->countLimit(), 20u);
  cache->setForceObject(1, "pattern");
  editor.reset();
  EXPECT_EQ(cache->TEST_forcedCount(), 0u);
  EXPECT_NE(HXBrushCache::share(), cache) << "a new cache after the free";
}

TEST_F(HXBaseEditingControllerTest, TheHUDShowsOnceWithItsLatestText) {
  VNLocalizable::load({{"user", {{"_HXME_processHintStr", "Processing..."}}}});
  auto editor = HXBaseEditingController::init();
  auto nav = UINavigationController::initWithRootViewController(editor);
  window()->setRootViewController(nav);
  runUntilIdle();
  editor->hideProgressHUD();  // never shown: nothing happens
  EXPECT_EQ(editor->progressHUD(), nullptr);
  editor->showProgressHUDText("first");
  editor->showProgressHUDText("second");
  // Counting the subviews, rather than looking at the label alone, shows that the second call did
  // not stack another HUD over the first.
  size_t huds = 0;
  for (const auto& sub : editor->view()->subviews()) huds += sub == editor->progressHUD();
  EXPECT_EQ(huds, 1u);
  EXPECT_EQ(editor->HUDLabel()->text(), "second");
  editor->showProgressHUD();
  EXPECT_EQ(editor->HUDLabel()->text(), "Processing...");
  EXPECT_EQ(editor->ProgressView(), nullptr);
  editor->showProgressVideoHUD();
  // 0.5 is exact in a float, so it can be compared as a double; a value such as 0.1f could not.
  editor->setProgress(0.5f);
  advance(1);
  EXPECT_DOUBLE_EQ(editor->ProgressView()->progress(), 0.5);
  // No progress is asked for here, yet the bar made by the video HUD is still in the container,
  // which keeps the height of 100 that goes with it.
  editor->showProgressHUDText("again", true, false);
  EXPECT_EQ(editor->progressHUD()->superview(), window()) << "on top: over the key window";
  EXPECT_DOUBLE_EQ(editor->ProgressView()->progress(), 0) << "kept and reset by the hide";
  EXPECT_EQ(editor->ProgressView()->superview()->frame().size.height, 100);
  editor->hideProgressHUD();
  EXPECT_EQ(editor->progressHUD()->superview(), nullptr);
  // The string table is shared by the whole process, so it is emptied for the tests that follow.
  VNLocalizable::load(nlohmann::json::object());
}

}  // namespace
