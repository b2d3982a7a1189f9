/*
 * Drives the sticker layer through a real window and synthetic touches, checking creation,
 * restoring, dragging, hit testing and the pinch tip. The fixture stacks a touch-counting view
 * under the layer on a 375 by 812 screen, so a test can tell whether a touch was taken by a
 * sticker or fell through. Tests share no state: the active sticker and the tips manager are
 * global, so both are put back around each one. Animated results are read after advancing the
 * fixture's clock.
 */
#include "editor/photo/stickers/HXStickerView.h"

#include <gtest/gtest.h>

#include "editor/photo/bars/HXTipsGuideManager.h"
#include "editor/photo/bars/HXTipsGuideView.h"
#include "editor/photo/stickers/HXMovingRemoveView.h"
#include "editor/photo/stickers/HXMovingView.h"
#include "editor/photo/stickers/HXStickerItem.h"
#include "editor/photo/stickers/HXStickerTesting.h"
#include "editor/photo/stickers/HXText.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"

namespace {

// An opaque white picture, four bytes of 255 per pixel. The width is widened to size_t first, so
// the byte count is not computed in int.
std::shared_ptr<HXStickerItem> imageItem(int w = 100, int h = 100) {
  auto item = std::make_shared<HXStickerItem>();
  item->setImage(UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255))));
  return item;
}

// One finger goes down, moves in six equal steps and lifts at the target. From 406 to 500 each
// step is about 15.7 points, so the drag arrives as a series of moves and not as one jump.
void dragStraight(CGPoint from, CGPoint to) {
  HXTouchscreen().send({{1, TouchSample::Began, from.x, from.y}});
  for (int step = 1; step <= 6; ++step)
    HXTouchscreen().send(
        {{1, TouchSample::Moved, from.x + (to.x - from.x) * step / 6, from.y + (to.y - from.y) * step / 6}});
  HXTouchscreen().send({{1, TouchSample::Ended, to.x, to.y}});
}

// A view that counts the touches reaching it.
class TouchCounter : public UIView {
 public:
  using UIView::UIView;
  void touchesEnded(const UITouchList&) override { ++touches; }
  int touches = 0;
};

class HXStickerViewTest : public UIKitFixture {
 protected:
  // The base set-up runs first because the window used below comes from it, and the screen profile
  // is set before the layer is made.
  void SetUp() override {
    UIKitFixture::SetUp();
    NSSandbox::setHome(dir.file("sandbox"));
    HXTipsGuideManager::TEST_reset();
    auto profile = Device::current().profile();
    profile.screenWidth = 375, profile.screenHeight = 812;
    Device::current().setProfile(profile);
    beneath = std::make_shared<TouchCounter>(CGRectMake(0, 0, 375, 812));
    // Added before the layer, so it lies under it and receives what the layer lets through.
    window()->addSubview(beneath);
    layer = HXStickerView::initWithFrame(CGRectMake(0, 0, 375, 812));
    window()->addSubview(layer);
  }
  void TearDown() override {
    // The active sticker is shared by all layers, so it is cleared while the window still exists;
    // otherwise it would carry over into the next test.
    HXStickerView::HXStickerViewDeactivated();
    HXTipsGuideManager::TEST_reset();
    UIKitFixture::TearDown();
  }
  // Stickers made with the tips off, so no overlay covers the window.
  void quietly(const std::shared_ptr<HXStickerItem>& item) {
    // The tips stay off for the rest of the test, which is why the pinch tip test calls
    // createStickerItem directly.
    HXTipsGuideManager::manager().setEnable(false);
    layer->createStickerItem(item);
  }
  std::shared_ptr<HXTipsGuideView> overlay() {
    // Looks at the window's direct children, since the guide covers the window and is not part of
    // the layer.
    for (const auto& child : window()->subviews())
      if (auto tips = std::dynamic_pointer_cast<HXTipsGuideView>(child)) return tips;
    return nullptr;
  }
  // Declared first and so destroyed last: the directory outlives both views.
  TempDir dir;
  std::shared_ptr<TouchCounter> beneath;
  std::shared_ptr<HXStickerView> layer;
};

TEST_F(HXStickerViewTest, NewStickersAreScaledForTheScreenAndSavedInCreationOrder) {
  EXPECT_FALSE(layer->data()) << "an empty layer has no state";
  EXPECT_EQ(layer->minScale(), double(0.3f));
  auto wide = imageItem(1000, 500);
  quietly(wide);
  auto first = layer->selectMovingView();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isActive());
  EXPECT_EQ(first->center(), CGPointMake(187.5, 406)) << "the key window's centre";
  // The limits are the layer's own 0.3 and 3 times one factor, 0.1875: 0.3 * 0.1875 = 0.05625 and
  // 3 * 0.1875 = 0.5625. The starting scale lies between them at 0.7 * 0.1875 = 0.13125.
  EXPECT_NEAR(first->scale(), 0.13125, 1e-6);
  EXPECT_NEAR(first->minScale(), 0.05625, 1e-6);
  EXPECT_NEAR(first->maxScale(), 0.5625, 1e-6);

  layer->setScreenScale(2);
  layer->setScreenScale(0);
  layer->setScreenScale(-1);
  EXPECT_EQ(layer->screenScale(), 2) << "only a scale above 0 counts";
  EXPECT_EQ(first->screenScale(), 2);
  auto text = std::make_shared<HXStickerItem>();
  auto words = std::make_shared<HXText>();
  words->setAttributedText(NSAttributedString("Hi", {NSFontDescription{"DejaVu Sans", 30, true}, CGColor{1, 1, 1, 1}}));
  text->setText(words);
  quietly(text);
  auto second = layer->selectMovingView();
  ASSERT_TRUE(second && second != first);
  EXPECT_FALSE(first->isActive());
  EXPECT_NEAR(second->scale(), 0.5, 1e-9) << "a text starts at 1 / screen scale";
  // Unlike the picture's, a text's lower limit is the layer's value unchanged.
  EXPECT_EQ(second->minScale(), layer->minScale());

  auto state = layer->data();
  ASSERT_TRUE(state);
  ASSERT_EQ(state->HXStickerViewData_movingView.size(), 2u);
  EXPECT_EQ(state->HXStickerViewData_movingView[0].HXStickerViewData_movingView_content, wide);
  EXPECT_EQ(state->HXStickerViewData_movingView[1].HXStickerViewData_movingView_content, text);
  EXPECT_EQ(layer->getSelectStickerItem(), text);
}

TEST_F(HXStickerViewTest, RestoredStickersKeepTheirValuesAndStayInactive) {
  HXStickerViewData saved;
  // The saved doubles are expected back rounded to single precision: 0.3 returns as double(0.3f),
  // which is not equal to 0.3, so the exact comparisons below need the float literals.
  saved.HXStickerViewData_movingView.push_back({imageItem(), 1.5, 0.5, 2, 0.3, CGPointMake(100, 120)});
  // Neither a picture nor a text is set, so no moving view can be made for it.
  saved.HXStickerViewData_movingView.push_back({std::make_shared<HXStickerItem>(), 1, 0.5, 2, 0, {}});
  layer->setData(saved);
  ASSERT_EQ(layer->count(), 1u) << "an item with nothing to show is skipped";
  auto view = std::dynamic_pointer_cast<HXMovingView>(layer->subviews()[0]);
  EXPECT_EQ(view->scale(), double(1.5f));
  EXPECT_EQ(view->minScale(), double(0.5f));
  EXPECT_EQ(view->maxScale(), double(2.0f));
  EXPECT_EQ(view->rotation(), double(0.3f));
  EXPECT_EQ(view->center(), CGPointMake(100, 120));
  EXPECT_FALSE(view->isActive());
  layer->setData(std::nullopt);
  EXPECT_EQ(layer->count(), 1u) << "nothing to restore leaves the stickers";
}

TEST_F(HXStickerViewTest, LiftingADraggedStickerInTheRemoveAreaDeletesItElsewhereTheAreaFades) {
  std::vector<std::string> events;
  // Both handlers are set before the sticker is made, because stickers already in the layer would
  // not receive them.
  layer->setMovingBegan([&](const std::shared_ptr<HXStickerItem>&) { events.push_back("began"); });
  layer->setMovingEnded([&](const std::shared_ptr<HXStickerItem>&) { events.push_back("ended"); });
  quietly(imageItem());
  auto sticker = layer->selectMovingView();

  dragStraight({187.5, 406}, {187.5, 500});
  EXPECT_EQ(events, (std::vector<std::string>{"began", "ended"}));
  auto remove = std::dynamic_pointer_cast<HXMovingRemoveView>(layer->subviews().back());
  ASSERT_TRUE(remove) << "the area is still fading out";
  // Centred across, (375 - 150) / 2 = 112.5, and 30 points above the bottom edge, 812 - 100 - 30 =
  // 682.
  EXPECT_EQ(remove->frame(), CGRectMake(112.5, 682, 150, 100)) << "at the bottom, away from the sticker";
  EXPECT_EQ(sticker->superview(), layer);
  advance(0.25);
  EXPECT_FALSE(remove->superview());
  EXPECT_EQ(layer->count(), 1u);

  // The top area spans x 112.5 to 262.5 and y 30 to 130, so lifting at (187.5, 80) is inside it.
  // The frame is read through the pointer kept from the first drag, which also checks that the
  // layer shows the same remove view again.
  dragStraight({187.5, 500}, {187.5, 80});  // the sticker is low now: the area shows at the top
  EXPECT_EQ(remove->frame().origin.y, 30);
  EXPECT_FALSE(sticker->superview()) << "dropped on the remove area";
  EXPECT_FALSE(remove->superview());
  EXPECT_FALSE(layer->data());
}

TEST_F(HXStickerViewTest, TouchesBetweenStickersReachTheViewBeneath) {
  quietly(imageItem());
  // The sticker is 100 by 100 before scaling and sits at the centre, so this point is well outside
  // it.
  HXTouchscreen().tap({30, 60});
  EXPECT_EQ(beneath->touches, 1);
  EXPECT_TRUE(layer->isHitTestSubView()) << "the layer itself counts";
  EXPECT_FALSE(layer->isEnable()) << "the touch elsewhere deactivated the sticker";
  bool tapped = false;
  layer->setTapEnded([&](const std::shared_ptr<HXStickerItem>&, bool) { tapped = true; });
  HXTouchscreen().tap({187.5, 406});
  EXPECT_TRUE(tapped) << "a handler set later still reaches the sticker";
  EXPECT_EQ(beneath->touches, 1);
  EXPECT_TRUE(layer->isEnable());
}

TEST_F(HXStickerViewTest, ANewStickerAsksForThePinchTipOnce) {
  layer->createStickerItem(imageItem());
  auto tips = overlay();
  ASSERT_TRUE(tips);
  EXPECT_EQ(tips->maskRect(), layer->selectMovingView()->frame());
  EXPECT_FALSE(tips->tipsStr().empty());
  // Dismisses the guide; it leaves the window after its animation, hence the advance before
  // looking again.
  tips->next();
  advance(0.25);
  EXPECT_FALSE(overlay());
  layer->createStickerItem(imageItem());
  EXPECT_FALSE(overlay()) << "shown once";
}

}  // namespace
