/*
 * Drives HXMovingView with simulated touches and a stepped clock, and checks its geometry,
 * selection, gestures, drops and release. The fixture gives each test one orange sticker centred
 * at (150, 200) in a 300 by 400 layer, and several tests add views of their own. Touch points are
 * in window coordinates; the layers sit at the window's origin, so they match layer coordinates
 * unless a layer is zoomed. The active sticker is state shared by the whole application, so it is
 * cleared before the window fixture is torn down.
 */
#include "editor/photo/stickers/HXMovingView.h"

#include <cmath>

#include <gtest/gtest.h>

#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/photo/stickers/HXMEVideoView.h"
#include "editor/photo/stickers/HXMovingContentView.h"
#include "editor/photo/stickers/HXMovingRemoveView.h"
#include "editor/photo/stickers/HXStickerItem.h"
#include "editor/photo/stickers/HXStickerTesting.h"
#include "platform/device/Device.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVURLAsset.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
// A sticker item with a 60 by 40 opaque picture. The size matters: the tests expect a 100 by 80
// content view from it, and the handle and drop numbers below are worked out from that.
std::shared_ptr<HXStickerItem> orangeImageItem() {
  std::vector<uint8_t> px(60 * 40 * 4, 255);
  // The buffer starts at 255 throughout, so only the second and third byte of each four-byte pixel
  // change, which gives 255, 120, 0, 255.
  for (size_t i = 0; i < px.size(); i += 4) px[i + 1] = 120, px[i + 2] = 0;  // orange
  auto item = std::make_shared<HXStickerItem>();
  item->setImage(UIImage::imageWithCGImage(CGImage::withPixels(60, 40, std::move(px))));
  return item;
}

// One finger along a path of points, sample by sample.
void dragAlong(const std::vector<CGPoint>& points) {
  // The touch id stays 1 from Began to Ended, which makes the samples one finger. The release
  // repeats the last point, so it adds no movement. The path must not be empty, since front() and
  // back() are read unconditionally.
  HXTouchscreen().send({{1, TouchSample::Began, points.front().x, points.front().y}});
  for (size_t i = 1; i < points.size(); ++i) HXTouchscreen().send({{1, TouchSample::Moved, points[i].x, points[i].y}});
  HXTouchscreen().send({{1, TouchSample::Ended, points.back().x, points.back().y}});
}
}  // namespace

class HXMovingViewTest : public UIKitFixture {
 protected:
  // The base fixture is set up first and torn down last, so the layer and the sticker are used
  // only while it stands.
  void SetUp() override {
    UIKitFixture::SetUp();
    layer = addView(CGRectMake(0, 0, 300, 400));
    sticker = HXMovingView::initWithItem(orangeImageItem());
    layer->addSubview(sticker);
    sticker->setCenter({150, 200});
  }
  void TearDown() override {
    // The active view is static state; left set, it would carry a sticker of this test into the
    // next one.
    HXMovingView::setActiveEmoticonView(nullptr);
    UIKitFixture::TearDown();
  }
  std::shared_ptr<UIView> layer;
  std::shared_ptr<HXMovingView> sticker;
};

TEST_F(HXMovingViewTest, StartsInactiveAroundItsDisplayView) {
  // The view is 11 points larger than its content on each side: 100 + 2 * 11 = 122 and 80 + 2 * 11
  // = 102. That margin holds the outer halves of the 22 point buttons centred on the content's
  // corners.
  EXPECT_EQ(sticker->bounds().size, CGSizeMake(122, 102));
  EXPECT_EQ(sticker->contentView()->bounds().size, CGSizeMake(100, 80));
  EXPECT_FALSE(sticker->isActive());
  EXPECT_TRUE(sticker->deleteButton()->isHidden());
  EXPECT_TRUE(sticker->circleView()->isHidden());
  // The limit is a float widened to double, which is slightly more than 0.2. The exact comparison
  // needs the same conversion; a plain 0.2 would fail.
  EXPECT_EQ(sticker->minScale(), double(0.2f));
  // The handle sits on the content's lower right corner: 11 + 100 = 111 and 11 + 80 = 91.
  EXPECT_EQ(sticker->circleView()->center(), CGPointMake(111, 91));
  // An item with neither picture nor video yields a null view, so callers have to test the result.
  EXPECT_FALSE(HXMovingView::initWithItem(std::make_shared<HXStickerItem>()));
}

TEST_F(HXMovingViewTest, TapsSelectAndTheViewDeactivatesItselfLater) {
  std::vector<bool> reports;
  // The flag tells whether the sticker was active before the tap, so the first tap reports false
  // and the second true. A handler can thus tell selecting from tapping again.
  sticker->tapEnded = [&](HXMovingView&, bool wasActive) { reports.push_back(wasActive); };
  HXTouchscreen().tap({150, 200});
  HXTouchscreen().tap({150, 200});
  EXPECT_EQ(reports, (std::vector<bool>{false, true}));
  EXPECT_TRUE(sticker->isActive());
  EXPECT_FALSE(sticker->deleteButton()->isHidden());
  EXPECT_DOUBLE_EQ(sticker->contentView()->layer()->borderWidth(), 1);
  // The two steps bracket the timeout: still active after 3.9 seconds, inactive after 4.1.
  advance(3.9);
  EXPECT_TRUE(sticker->isActive());
  advance(0.2);
  EXPECT_FALSE(sticker->isActive());
  // Timing out must also clear the shared pointer, not just the sticker's own look.
  EXPECT_FALSE(HXMovingView::activeEmoticonView());
}

TEST_F(HXMovingViewTest, OneActiveViewInTheApplicationAndTouchesElsewhereDeactivateIt) {
  auto other = HXMovingView::initWithItem(orangeImageItem());
  layer->addSubview(other);
  // The second sticker covers y 279 to 381 and the first y 149 to 251, so they do not overlap and
  // neither hides the other.
  other->setCenter({150, 330});
  HXMovingView::setActiveEmoticonView(sticker);
  // Activating the second sticker has to deactivate the first, since there is a single shared
  // slot.
  HXMovingView::setActiveEmoticonView(other);
  EXPECT_FALSE(sticker->isActive());
  EXPECT_TRUE(other->isActive());
  HXTouchscreen().tap({20, 20});  // on no sticker
  EXPECT_FALSE(other->isActive());
}

TEST_F(HXMovingViewTest, TwoFingersTurningAQuarterLeaveTheScale) {
  // The fingers start 40 points either side of the centre, 80 apart. They stay opposite each other
  // on that circle, so the distance ratio remains 1 and only the angle changes.
  std::vector<TouchSample> down = {{1, TouchSample::Began, 190, 200}, {2, TouchSample::Began, 110, 200}};
  HXTouchscreen().send(down);
  for (int step = 1; step <= 8; ++step) {
    // The quarter turn is cut into eight steps of 11.25 degrees, so the view has to add up small
    // changes instead of reading one jump.
    const double a = M_PI / 2 * step / 8;
    HXTouchscreen().send({{1, TouchSample::Moved, 150 + 40 * std::cos(a), 200 + 40 * std::sin(a)},
                   {2, TouchSample::Moved, 150 - 40 * std::cos(a), 200 - 40 * std::sin(a)}});
  }
  // These are the positions of the last step, where the cosine is 0 and the sine 1, so lifting the
  // fingers changes nothing.
  HXTouchscreen().send({{1, TouchSample::Ended, 150, 240}, {2, TouchSample::Ended, 150, 160}});
  EXPECT_NEAR(sticker->rotation(), M_PI / 2, 1e-6);
  EXPECT_NEAR(sticker->scale(), 1, 1e-6);
  EXPECT_TRUE(sticker->isActive());
}

TEST_F(HXMovingViewTest, HandleDraggedOutwardDoublesTheScaleAndTurnedRoundTurnsTheSticker) {
  HXMovingView::setActiveEmoticonView(sticker);
  // The path starts on the handle, (50, 40) from the centre, and ends at (100, 80) from it. The
  // points between, (60, 48) and (80, 64), lie on the same ray, so the distance doubles and the
  // angle stays.
  dragAlong({{200, 240}, {210, 248}, {230, 264}, {250, 280}});
  EXPECT_NEAR(sticker->scale(), 2, 1e-6);
  EXPECT_NEAR(sticker->rotation(), 0, 1e-6);
  // The border is drawn at 1 / scale, here 1 / 2, so that it still looks one point wide once the
  // sticker is enlarged.
  EXPECT_NEAR(sticker->contentView()->layer()->borderWidth(), 0.5, 1e-9);

  auto turned = HXMovingView::initWithItem(orangeImageItem());
  // The first sticker, now twice its size, lies at the same centre; it is taken away so that the
  // touches concern the new one alone.
  sticker->removeFromSuperview();
  layer->addSubview(turned);
  turned->setCenter({150, 200});
  HXMovingView::setActiveEmoticonView(turned);
  std::vector<CGPoint> arc;
  // The handle's polar position about the centre: radius about 64.03, angle about 38.66 degrees.
  // Keeping the radius fixed along the arc keeps the scale at 1.
  const double r = std::hypot(50, 40), a0 = std::atan2(40, 50);
  for (int step = 0; step <= 8; ++step) {
    const double a = a0 + M_PI / 2 * step / 8;
    arc.push_back({150 + r * std::cos(a), 200 + r * std::sin(a)});
  }
  dragAlong(arc);
  EXPECT_NEAR(turned->rotation(), M_PI / 2, 1e-6);
  EXPECT_NEAR(turned->scale(), 1, 1e-6);
  // Pinching towards nothing stops at the least scale.
  turned->setScale(0.01);
  EXPECT_EQ(turned->scale(), double(0.2f));
  EXPECT_NEAR(turned->rotation(), M_PI / 2, 1e-9);  // setScale: keeps the rotation
  // 9 is above the upper limit and is cut to 3, while the given rotation of 0 replaces the quarter
  // turn.
  turned->setScaleRotation(9, 0);
  EXPECT_EQ(turned->scale(), 3);
  EXPECT_EQ(turned->rotation(), 0);
}

TEST_F(HXMovingViewTest, ADropWhollyOutsideSlidesBackToTheScreensCentre) {
  // The superview starts at the window's origin, so the sticker's centre can be compared directly
  // with the middle of the window.
  auto small = addView(CGRectMake(0, 0, 200, 200));
  auto moved = HXMovingView::initWithItem(orangeImageItem());
  small->addSubview(moved);
  moved->setCenter({100, 100});
  int began = 0, ended = 0;
  moved->movingBegan = [&](HXMovingView&) { ++began; };
  moved->movingEnded = [&](HXMovingView&) { ++ended; };
  // At (100, 380) the 100 by 80 content covers y 340 to 420, entirely below the 200 point high
  // superview, which is what triggers the slide back.
  dragAlong({{100, 100}, {100, 200}, {100, 300}, {100, 380}});
  EXPECT_EQ(began, 1);
  EXPECT_EQ(ended, 1);
  const CGRect screenBounds = window()->bounds();
  const CGPoint middle{CGRectGetMidX(screenBounds), CGRectGetMidY(screenBounds)};
  // The model value jumps to the target at once; only the presentation values travel during the
  // animation.
  EXPECT_EQ(moved->center(), middle);
  EXPECT_EQ(moved->presentation().center, CGPointMake(100, 380));  // on screen it starts where it was dropped
  // Two halves of the 0.25 second slide: on its way after the first, arrived after the second.
  advance(0.125);
  EXPECT_NE(moved->presentation().center, middle);
  advance(0.125);
  EXPECT_EQ(moved->presentation().center, middle);
  // A handler that says no keeps it where it was dropped.
  std::vector<CGRect> asked;
  moved->moveCenter = [&](CGRect r) {
    asked.push_back(r);
    return false;
  };
  moved->setCenter({100, 100});
  dragAlong({{100, 100}, {100, 200}, {100, 300}, {100, 380}});
  // Longer than the slide takes, so a wrongly started one would have shown itself by now.
  advance(0.3);
  EXPECT_EQ(moved->center(), CGPointMake(100, 380));
  ASSERT_EQ(asked.size(), 1u);
  // The content is centred on the drop point: 100 - 100 / 2 = 50 and 380 - 80 / 2 = 340.
  EXPECT_EQ(asked[0], CGRectMake(50, 340, 100, 80));  // the content, in the superview
}

TEST_F(HXMovingViewTest, ButtonsKeepTheirSizeOnAZoomedScreen) {
  auto zoomed = addView(CGRectMake(0, 0, 300, 400));
  zoomed->setTransform(CGAffineTransformMakeScale(2, 2));
  auto inZoom = HXMovingView::initWithItem(orangeImageItem());
  zoomed->addSubview(inZoom);
  inZoom->setCenter({75, 100});
  inZoom->setScreenScale(2);
  HXMovingView::setActiveEmoticonView(inZoom);
  // The buttons are cast to their common base so one loop covers both. Converting to window
  // coordinates brings in the layer's zoom: 22 points on screen means 11 in the doubled layer.
  for (const UIView* button : {static_cast<UIView*>(inZoom->deleteButton().get()), static_cast<UIView*>(inZoom->circleView().get())}) {
    const CGRect onScreen = button->convertRect(button->bounds(), window().get());
    EXPECT_NEAR(onScreen.size.width, 22, 1e-9);
    EXPECT_NEAR(onScreen.size.height, 22, 1e-9);
  }
  EXPECT_EQ(inZoom->contentView()->layer()->borderWidth(), 0.5);
  EXPECT_EQ(inZoom->deleteButton()->center(), inZoom->contentView()->frame().origin);
}

TEST_F(HXMovingViewTest, AMainItemNeverShowsItsDeleteButton) {
  auto main = HXStickerItem::mainWithImage(orangeImageItem()->image());
  auto view = HXMovingView::initWithItem(main);
  layer->addSubview(view);
  HXMovingView::setActiveEmoticonView(view);
  EXPECT_TRUE(view->isActive());
  EXPECT_TRUE(view->deleteButton()->isHidden());
  EXPECT_FALSE(view->circleView()->isHidden());
}

TEST_F(HXMovingViewTest, ActiveAndInactiveLooksMatchTheirReference) {
  // Looked at: the orange sticker alone, then with its thin white border, shadow, the
  // delete button at the upper left and the handle at the lower right.
  layer->setBackgroundColor(UIColor::colorWithWhite(0.3, 1));
  runUntilIdle();  // the sticker's picture is decoded off the main thread
  layer->layoutIfNeeded();
  // The rectangle leaves room around the sticker's frame, x 89 to 211 and y 149 to 251, so the
  // shadow and buttons of the active look fit in the picture too.
  auto inactive = UIViewRenderer::renderView(*layer, CGRectMake(50, 120, 200, 160), 2);
  HXMovingView::setActiveEmoticonView(sticker);
  layer->layoutIfNeeded();
  auto active = UIViewRenderer::renderView(*layer, CGRectMake(50, 120, 200, 160), 2);
  EXPECT_LT(UISnapshotDifferingShareFromReference(*inactive, "testdata/moving-view-inactive.png", 8), 0.002);
  EXPECT_LT(UISnapshotDifferingShareFromReference(*active, "testdata/moving-view-active.png", 8), 0.002);
}

TEST_F(HXMovingViewTest, RemoveAreaShowsNormalAndSelectedLooks) {
  auto area = HXMovingRemoveView::initWithFrame(CGRectMake(0, 0, 120, 80));
  area->setNeedsLayout();
  area->layoutIfNeeded();
  // Compares pixels, so two separately loaded copies of one picture count as equal. The null tests
  // keep two missing pictures from passing as a match.
  auto same = [](const std::shared_ptr<UIImage>& a, const std::shared_ptr<UIImage>& b) {
    return a && b && a->CGImage()->pixels() == b->CGImage()->pixels();
  };
  EXPECT_FALSE(area->isSelected());
  EXPECT_EQ(area->contentView()->backgroundColor(), UIColor::colorWithWhite(0, 0.5));
  EXPECT_TRUE(same(area->imageView()->image(), HXME_imageNamed("EditImageStickRemove.png")));
  EXPECT_EQ(area->label()->text(), HXME_localizedStringForKey("_HXME_sticker_remove_normal"));
  area->setSelected(true);
  EXPECT_EQ(area->contentView()->backgroundColor(), UIColor::colorWithRed(218 / 255.0, 73 / 255.0, 76 / 255.0, 1));
  EXPECT_TRUE(same(area->imageView()->image(), HXME_imageNamed("EditImageStickRemove_HL.png")));
  // Proves that the two bundle pictures really differ; otherwise the check above would pass
  // without any change of picture.
  EXPECT_FALSE(same(area->imageView()->image(), HXME_imageNamed("EditImageStickRemove.png")));
  EXPECT_EQ(area->label()->text(), HXME_localizedStringForKey("_HXME_sticker_remove_selected"));
  // A marker text: had the repeated setSelected(true) refreshed the label, the marker would be
  // overwritten.
  area->label()->setText("untouched");
  area->setSelected(true);  // the same state: nothing changes
  EXPECT_EQ(area->label()->text(), "untouched");
  // In the 120 by 80 area the label keeps 10 points at each side, 120 - 20 = 100, and below, 48 +
  // 22 = 70.
  EXPECT_EQ(area->label()->frame(), CGRectMake(10, 48, 100, 22));
}

TEST_F(HXMovingViewTest, ADeletedActiveVideoStickerIsLetGoWithItsPlayer) {
  TempDir dir;
  VideoFixture clip;
  clip.frames = 10;
  ASSERT_TRUE(MediaFixtures::writeVideo(dir.file("clip.mp4"), clip));
  auto item = std::make_shared<HXStickerItem>();
  item->setAsset(AVURLAsset::URLAssetWithURL(dir.file("clip.mp4")));
  auto editor = addView(CGRectMake(0, 0, 300, 400));
  auto video = HXMovingView::initWithItem(item);
  ASSERT_TRUE(video);
  editor->addSubview(video);
  // Lets the queued work finish before the player is looked up.
  runUntilIdle();
  HXMovingView::setActiveEmoticonView(video);
  // Weak pointers watch the view and its player without keeping them alive, so expiry shows that
  // nobody else holds them.
  std::weak_ptr<HXMovingView> weakView = video;
  std::weak_ptr<AVPlayer> weakPlayer = std::static_pointer_cast<HXMEVideoView>(video->view())->player();
  ASSERT_FALSE(weakPlayer.expired());
  video->deleteButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_FALSE(HXMovingView::activeEmoticonView());
  // The test's own references have to go first, or the weak pointers could not expire. The item
  // stays alive on purpose of the check: it must not hold the view.
  video.reset();
  editor->removeFromSuperview();
  editor.reset();
  runUntilIdle();
  EXPECT_TRUE(weakView.expired());
  EXPECT_TRUE(weakPlayer.expired());

  // An active sticker whose layer goes away is let go too.
  auto closing = addView(CGRectMake(0, 0, 300, 400));
  auto kept = HXMovingView::initWithItem(orangeImageItem());
  closing->addSubview(kept);
  HXMovingView::setActiveEmoticonView(kept);
  std::weak_ptr<HXMovingView> weakKept = kept;
  // The superview is now the remaining owner, so the shared active slot must not own the sticker.
  // No idle run follows: the release has to happen at once.
  kept.reset();
  closing->removeFromSuperview();
  closing.reset();
  EXPECT_TRUE(weakKept.expired());
  EXPECT_FALSE(HXMovingView::activeEmoticonView());
}
