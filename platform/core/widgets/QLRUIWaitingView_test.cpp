/*
 * Checks the waiting view in a simulated window: which touches it claims, how options shape its
 * box, and what its delegate hears on hiding. A fixture helper builds and shows the views for the
 * cases that vary options or watch the delegate, and the progress overlay case uses the view's own
 * factory instead. Time moves when a test advances the clock, so an animated hide stays pending
 * until then.
 */
#include <gtest/gtest.h>

#include "platform/core/widgets/QLRUIWaitingView.h"
#include "platform/core/widgets/QLRUIWaitingViewDelegate.h"
#include "platform/device/Device.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIWindow.h"

using json = nlohmann::json;

namespace {
class Recorder : public QLRUIWaitingViewDelegate {
 public:
  void hudWasHidden(UIView& sender) override { hidden.push_back(&sender); }
  std::vector<UIView*> hidden;
};

class QLRUIWaitingViewTest : public UIKitFixture {
 protected:
  std::shared_ptr<QLRUIWaitingView> shown(const json& options) {
    auto view = QLRUIWaitingView::initWithView(window());
    view->setDelegate(recorder);
    view->setWaitingOptions(options);
    view->setDetailsLabelText("Loading");
    window()->addSubview(view);
    view->show(true);
    return view;
  }
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};
}  // namespace

TEST_F(QLRUIWaitingViewTest, ModalViewsTakeEveryTouchOthersOnlyTheirBox) {
  auto modal = shown(json::object());
  EXPECT_EQ(modal->frame(), window()->bounds());
  EXPECT_TRUE(modal->pointInside({5, 5}));
  modal->removeFromSuperview();
  auto open = shown({{"modal", false}});
  // A modeless view claims its box alone, and this corner point lies outside the centred box.
  EXPECT_FALSE(open->pointInside({5, 5}));
  const CGRect box = open->box()->frame();
  EXPECT_TRUE(open->pointInside({CGRectGetMidX(box), CGRectGetMidY(box)}));
  EXPECT_NEAR(CGRectGetMidX(box), CGRectGetMidX(window()->bounds()), 0.5);
}

TEST_F(QLRUIWaitingViewTest, LoadingDisplayArrangesTheWheel) {
  auto block = shown(json::object());
  auto inlined = shown({{"loading", {{"display", "inline"}}}});
  auto none = shown({{"loading", {{"display", "none"}}}});
  // The three views carry the same text, so the differences come from the wheel: block adds
  // height, inline adds width, and none takes no room.
  EXPECT_GT(block->box()->frame().size.height, inlined->box()->frame().size.height);
  EXPECT_GT(inlined->box()->frame().size.width, block->box()->frame().size.width);
  EXPECT_LT(none->box()->frame().size.height, block->box()->frame().size.height);
}

TEST_F(QLRUIWaitingViewTest, HidingTellsTheDelegateOnce) {
  auto view = shown(json::object());
  view->hide(true);
  // A second hide during the fade must not add a second notice.
  view->hide(true);
  EXPECT_TRUE(recorder->hidden.empty());  // after the fade
  advance(0.3);
  // Comparing the whole list proves both the sender and that it was told once.
  EXPECT_EQ(recorder->hidden, std::vector<UIView*>{view.get()});
  EXPECT_FALSE(view->isShowing());
}

TEST_F(QLRUIWaitingViewTest, BadOptionsKeepTheDefaults) {
  // Wrong types, an unreadable colour and a negative size; "modal" is left out, so its default is
  // checked too.
  auto view = shown({{"width", "wide"}, {"background", "no colour"}, {"size", -3}, {"padding", "x"}});
  EXPECT_EQ(view->box()->backgroundColor(), UIColor::colorWithWhite(0, 0.8));
  EXPECT_GT(view->box()->frame().size.width, 0);
  EXPECT_TRUE(view->isModal());
}

TEST_F(QLRUIWaitingViewTest, TheProgressOverlayCoversTheKeyWindow) {
  window()->makeKeyAndVisible();
  auto overlay = QLRUIWaitingView::showOverKeyWindow(false);
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->superview(), window());
  EXPECT_EQ(overlay->frame(), window()->bounds());
  EXPECT_TRUE(overlay->isShowing());
  // Without animation the state changes at once, with no clock advance.
  overlay->hide(false);
  EXPECT_FALSE(overlay->isShowing());
}
