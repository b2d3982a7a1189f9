/*
 * Drives a crop scroll view through turns, re-fits, resets, cancels, stored edit state and real
 * touches, and checks its geometry and what its delegate hears. A test usually builds the view
 * through the fixture's helper, acts on it, reads the model values at once and then advances the
 * simulated clock so that animations and glides can finish. The recorder keeps the delegate calls
 * in order, so tests compare sequences as well as results. Screen size and gallery option are
 * shared by the whole process, so the fixture sets them before a test and clears the option
 * afterwards.
 */
#include "editor/photo/views/HXClippingView.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/stickers/HXMovingView.h"
#include "editor/photo/views/HXClippingViewDelegate.h"
#include "editor/photo/views/HXZoomingView.h"
#include "platform/device/Device.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {

// A uniform picture of four bytes per pixel. The cast to size_t comes first so that the product is
// not computed in int.
std::shared_ptr<UIImage> picture(int w, int h) {
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 200)));
}

// Records delegate calls as short words in order of arrival. The view holds its delegate weakly,
// so the fixture's shared pointer is what keeps the recorder alive during a test.
class ClippingViewRecorder : public HXClippingViewDelegate {
 public:
  std::vector<std::string> calls;
  std::vector<CGRect> frames;
  std::function<void(HXClippingView&)> onDrag;  // runs while the drag begins
  ZoomingBlock hx_clippingViewWillBeginZooming(HXClippingView&) override {
    calls.push_back("willZoom");
    // The block captures the raw recorder, so it must not outlive it. Frames go into their own
    // list, which leaves the call sequence free of them.
    return [this](CGRect f) { frames.push_back(f); };
  }
  void hx_clippingViewDidZoom(HXClippingView&) override {
    // Runs of zoom reports fold into one entry, since a pinch can report any number of steps;
    // three in a row still leave a single "didZoom" and exact sequences stay comparable.
    if (calls.empty() || calls.back() != "didZoom") calls.push_back("didZoom");
  }
  void hx_clippingViewDidEndZooming(HXClippingView&) override { calls.push_back("endZoom"); }
  void hx_clippingViewWillBeginDragging(HXClippingView& v) override {
    calls.push_back("willDrag");
    if (onDrag) onDrag(v);
  }
  void hx_clippingViewDidEndDecelerating(HXClippingView&) override { calls.push_back("rest"); }
  bool takesTurns = true;
  std::optional<Done> vn_rotate(HXClippingView&, int64_t angle) override {
    if (!takesTurns) return std::nullopt;
    // The comma operator records the turn first and then returns done, which marks it as answered;
    // the empty optional above means the view must turn the crop itself.
    return calls.push_back("vn_rotate " + std::to_string(angle)), done;
  }
};

class HXClippingViewTest : public UIKitFixture {
 protected:
  // The screen size has to be in place before a view is made, because the zoom ceiling is computed
  // from it. A null option leaves the fixed-size crop mode off unless a test sets one.
  void SetUp() override {
    UIKitFixture::SetUp();
    auto profile = Device::current().profile();
    profile.screenWidth = 375, profile.screenHeight = 812;
    Device::current().setProfile(profile);
    VNQMImageManager::manager()->setOption(nullptr);
  }
  // Clears the state that lives outside the fixture, then lets the base class tear down, so
  // nothing carries over to the next test.
  void TearDown() override {
    VNQMImageManager::manager()->setOption(nullptr);
    HXMovingView::setActiveEmoticonView(nullptr);
    HXBrushCache::free();
    UIKitFixture::TearDown();
  }
  // A clipping view with a picture in a container the window's size.
  std::shared_ptr<HXClippingView> clipping(const CGRect& frame) {
    // A second call in the same test replaces container_, while both views go on reporting to the
    // same recorder.
    container_ = addView(window()->bounds());
    auto view = HXClippingView::initWithFrame(frame);
    view->setClippingDelegate(recorder_);
    container_->addSubview(view);
    // The picture takes the frame's own size in whole points, so at zoom 1 it covers the frame
    // exactly and there is nothing to scroll.
    view->setImage(picture(int(frame.size.width), int(frame.size.height)));
    view->setEditRect(container_->bounds());
    return view;
  }
  std::shared_ptr<ClippingViewRecorder> recorder_ = std::make_shared<ClippingViewRecorder>();
  std::shared_ptr<UIView> container_;
};

TEST_F(HXClippingViewTest, FourClockwiseTurnsComeBackToZeroAndTurnThePictureCounterClockwise) {
  auto view = clipping(CGRectMake(0, 281, 375, 250));
  view->setCropRect(view->frame());
  std::vector<int64_t> angles;
  for (int i = 0; i < 4; ++i) {
    view->rotateClockwise(true);
    EXPECT_TRUE(view->isRotating());
    if (i == 0) {
      EXPECT_DOUBLE_EQ(view->transform().b, -1) << "x axis turned upwards: counter-clockwise as seen";
      // Turned, the 375 by 250 frame is 250 by 375. The 375 by 812 edit area allows a scale of
      // min(375 / 250, 812 / 375) = 1.5, which gives 375 by 562.5. The bounds ignore the view's
      // own transform, so their width is the 562.5 side.
      EXPECT_NEAR(view->frame().size.width, 375, 1e-9) << "the turned picture fitted into the edit area";
      EXPECT_NEAR(view->frame().size.height, 562.5, 1e-9);
      EXPECT_NEAR(view->bounds().size.width, 562.5, 1e-9);
    }
    advance(0.25);
    EXPECT_FALSE(view->isRotating());
    angles.push_back(view->angle());
  }
  EXPECT_EQ(angles, (std::vector<int64_t>{-90, -180, -270, 0}));
  EXPECT_EQ(std::count(recorder_->calls.begin(), recorder_->calls.end(), "endZoom"), 4);
  for (int i = 0; i < 3; ++i) {
    view->rotateClockwise(false);
    advance(0.25);
  }
  EXPECT_EQ(view->angle(), 270);
  // The angle is read without advancing the clock: it changes when the turn starts, not when the
  // animation ends.
  view->rotateClockwise(false);
  EXPECT_EQ(view->angle(), 0) << "360 folds to 0";
}

TEST_F(HXClippingViewTest, TheFixedSizeCropHandsTheTurnToTheDelegate) {
  auto option = std::make_shared<ZPGalleryOption>();
  option->crop = nlohmann::json{{"width", 1920}, {"height", 1080}};
  option->cropWidth = 1920, option->cropHeight = 1080;
  VNQMImageManager::manager()->setOption(option);
  auto view = clipping(CGRectMake(0, 281, 375, 250));
  view->rotateClockwise(true);
  // The whole list is compared, so this also proves that no zoom was announced; the view leaves
  // its transform and flags untouched.
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"vn_rotate -90"}));
  EXPECT_TRUE(CGAffineTransformIsIdentity(view->transform()));
  EXPECT_FALSE(view->isRotating());
}

TEST_F(HXClippingViewTest, ATurnTheDelegateDoesNotTakeTurnsTheCrop) {
  auto option = std::make_shared<ZPGalleryOption>();
  option->crop = nlohmann::json{{"width", 1920}, {"height", 1080}};
  option->cropWidth = 1920, option->cropHeight = 1080;
  VNQMImageManager::manager()->setOption(option);
  recorder_->takesTurns = false;
  auto view = clipping(CGRectMake(0, 281, 375, 250));
  view->rotateClockwise(true);
  advance(0.25);
  EXPECT_EQ(view->angle(), -90);
  EXPECT_FALSE(CGAffineTransformIsIdentity(view->transform()));
  EXPECT_FALSE(view->isRotating());
}

TEST_F(HXClippingViewTest, ZoomsWithinFiveDecimalsOfTheMinimumCountAsEqual) {
  auto view = clipping(CGRectMake(0, 0, 80, 80));
  view->setMinimumZoomScale(1);
  struct Case {
    double zoom;
    bool canReset;
  } cases[] = {{1.000004, false}, {1.00001, true}};
  // 1.000004 differs from the minimum in the sixth decimal and counts as equal, while 1.00001
  // differs in the fifth and can be reset. The assertion on the zoom makes sure the scroll view
  // took the value unclamped.
  for (const auto& c : cases) {
    view->setZoomScale(c.zoom);
    ASSERT_DOUBLE_EQ(view->zoomScale(), c.zoom);
    EXPECT_EQ(view->canResetWithRect(view->frame()), c.canReset) << c.zoom;
  }
  // With the zoom back at the minimum, the shifted rectangle is the one difference left to detect.
  view->setZoomScale(1);
  EXPECT_TRUE(view->canResetWithRect(CGRectOffset(view->frame(), 0, 0.5))) << "half a point off";
}

TEST_F(HXClippingViewTest, ACropRectIsMovedThenCutToLieOnThePicture) {
  auto view = clipping(CGRectMake(0, 0, 80, 80));
  // The rectangle first moves right by 10 to start at 0, then its width of 100 is cut to the
  // picture's 80.
  EXPECT_EQ(view->cappedCropRectInImageRectWithCropRect(CGRectMake(-10, 0, 100, 50)), CGRectMake(0, 0, 80, 50));
  EXPECT_EQ(view->cappedCropRectInImageRectWithCropRect(CGRectMake(10, 10, 20, 20)), CGRectMake(10, 10, 20, 20));
}

TEST_F(HXClippingViewTest, TheFrameGrowsOnlyWhenTheGridLeavesThePictureByHalfAPoint) {
  auto view = clipping(CGRectMake(0, 0, 80, 80));
  view->zoomInToRect(CGRectMake(0, 0, 80.4, 80));
  EXPECT_EQ(view->frame(), CGRectMake(0, 0, 80, 80));
  // 80.6 overshoots the picture by 0.6 and passes the half-point tolerance, where 80.4 did not. An
  // 80-point picture needs a zoom of at least 80.6 / 80 = 1.0075 to cover the new width, so the
  // minimum rises and the zoom with it.
  view->zoomInToRect(CGRectMake(0, 0, 80.6, 80));
  EXPECT_EQ(view->frame(), CGRectMake(0, 0, 80.6, 80));
  EXPECT_GT(view->minimumZoomScale(), 1) << "the picture still covers the wider frame";
  EXPECT_DOUBLE_EQ(view->zoomScale(), view->minimumZoomScale());
}

TEST_F(HXClippingViewTest, TheZoomCeilingFollowsTheScreenAndTheFrame) {
  struct Case {
    CGRect frame;
    // Five times the screen side over the frame side: widths for a frame taller than wide, heights
    // otherwise, the square included. So 100 by 200 gives 5 * 375 / 100 = 18.75, and 300 by 150
    // gives 5 * 812 / 150, about 27.07.
    double expected;
  } cases[] = {{CGRectMake(0, 0, 300, 300), 5 * 812.0 / 300}, {CGRectMake(0, 0, 100, 200), 5 * 375.0 / 100},
               {CGRectMake(0, 0, 300, 150), 5 * 812.0 / 150}};
  for (const auto& c : cases) {
    auto view = clipping(c.frame);
    EXPECT_DOUBLE_EQ(view->defaultMaximumZoomScale(), c.expected);
    EXPECT_DOUBLE_EQ(view->maximumZoomScale(), c.expected);
  }
}

TEST_F(HXClippingViewTest, ANewCropRectKeepsThePictureInPlaceAndCancelRestoresTheSavedGeometry) {
  auto view = clipping(CGRectMake(0, 0, 100, 50));
  view->setCropRect(view->frame());
  EXPECT_DOUBLE_EQ(view->first_minimumZoomScale(), 1);
  view->setZoomScale(2);
  // At zoom 2 the content is 200 by 100 in a 100 by 50 frame, so the offset can run to (100, 50)
  // and (50, 25) is half-way.
  view->setContentOffset({50, 25});
  view->setCropRect(view->frame());
  EXPECT_DOUBLE_EQ(view->zoomScale(), 2) << "the same frame keeps the zoom";
  EXPECT_EQ(view->contentOffset(), CGPointMake(50, 25));

  // Doubling the frame doubles zoom, minimum and content. The offset range becomes (200, 100), so
  // half-way is now (100, 50).
  view->setCropRect(CGRectMake(0, 0, 200, 100));
  EXPECT_DOUBLE_EQ(view->zoomScale(), 4);
  EXPECT_DOUBLE_EQ(view->minimumZoomScale(), 2);
  EXPECT_EQ(view->contentSize(), CGSizeMake(400, 200));
  EXPECT_EQ(view->contentOffset(), CGPointMake(100, 50)) << "still half-way along both ways";
  EXPECT_DOUBLE_EQ(view->first_minimumZoomScale(), 1) << "set once";

  // The geometry that comes back is the one in force when the last setCropRect was entered, not
  // the one that call produced.
  view->cancel();
  EXPECT_EQ(view->frame(), CGRectMake(0, 0, 100, 50));
  EXPECT_EQ(view->saveRect(), CGRectMake(0, 0, 100, 50));
  EXPECT_DOUBLE_EQ(view->zoomScale(), 2);
  EXPECT_EQ(view->contentSize(), CGSizeMake(200, 100));
  EXPECT_EQ(view->contentOffset(), CGPointMake(50, 25));
}

TEST_F(HXClippingViewTest, ContentAsWideAsTheFrameKeepsAFiniteOffset) {
  auto view = clipping(CGRectMake(0, 0, 100, 50));
  view->setContentOffset({3, 4});  // bounced a little, with nothing to scroll
  // Content and frame are equally large, so the scroll range is 0 both ways, and an offset carried
  // over as a share of that range would be 3 / 0.
  view->setCropRect(CGRectMake(0, 0, 100, 50));
  EXPECT_TRUE(std::isfinite(view->contentOffset().x) && std::isfinite(view->contentOffset().y));
  EXPECT_EQ(view->contentOffset(), CGPointMake(0, 0));
}

TEST_F(HXClippingViewTest, CancelWithNothingSavedDoesNothing) {
  auto view = clipping(CGRectMake(10, 10, 100, 50));
  view->cancel();
  EXPECT_EQ(view->frame(), CGRectMake(10, 10, 100, 50));
}

TEST_F(HXClippingViewTest, TheEditStateHoldsGeometryOnlyWhenItDiffersAndRestoresAtSinglePrecision) {
  auto view = clipping(CGRectMake(0, 281, 375, 250));
  // (187.5, 406) is the middle of the screen and also of the frame, since 281 + 250 / 2 = 406; the
  // crop therefore starts centred.
  container_->setCenter({187.5, 406});
  view->setCropRect(view->frame());
  EXPECT_FALSE(view->canReset());
  EXPECT_FALSE(view->photoEditData()) << "an untouched crop stores nothing";

  view->setZoomScale(1.5);
  auto state = view->photoEditData();
  ASSERT_TRUE(state && state->HXClippingViewData);
  EXPECT_DOUBLE_EQ(state->HXClippingViewData->HXClippingViewData_zoomScale, 1.5);
  EXPECT_EQ(state->HXClippingViewData->HXClippingViewData_frame, CGRectMake(0, 281, 375, 250));

  // This value has more digits than a float can hold, so a restore at single precision gives about
  // 1.2345679 and the exact comparisons below can tell the two apart.
  state->HXClippingViewData->HXClippingViewData_zoomScale = 1.23456789;
  auto fresh = clipping(CGRectMake(0, 281, 375, 250));
  fresh->setPhotoEditData(state);
  EXPECT_EQ(fresh->zoomScale(), double(float(1.23456789)));
  EXPECT_NE(fresh->zoomScale(), 1.23456789);
  EXPECT_DOUBLE_EQ(fresh->first_minimumZoomScale(), 1);
}

TEST_F(HXClippingViewTest, AResetAnimatesBackAndTellsTheDelegateOnTheClock) {
  auto view = clipping(CGRectMake(0, 281, 375, 250));
  view->setCropRect(view->frame());
  view->setZoomScale(2);
  view->reset();
  EXPECT_TRUE(view->isReseting());
  EXPECT_DOUBLE_EQ(view->zoomScale(), 1) << "model values change at once";
  EXPECT_EQ(recorder_->calls.back(), "willZoom");
  ASSERT_FALSE(recorder_->frames.empty());
  EXPECT_EQ(recorder_->frames.back(), CGRectMake(0, 281, 375, 250));
  view->reset();  // refused while one runs
  advance(0.25);
  EXPECT_FALSE(view->isReseting());
  // A single "endZoom" shows that the second reset started no animation of its own.
  EXPECT_EQ(std::count(recorder_->calls.begin(), recorder_->calls.end(), "endZoom"), 1);
}

TEST_F(HXClippingViewTest, ARatioResetRefusedByADragStillEnds) {
  auto view = clipping(CGRectMake(0, 200, 375, 400));
  view->setCropRect(view->frame());
  view->setUseGesture(true);
  view->setZoomScale(2);
  // The reset is made from inside the drag's first report, when the view already counts as
  // dragging and its re-fit is refused. Without the completion running anyway, isReseting would
  // stay true and block later resets.
  recorder_->onDrag = [](HXClippingView& v) { v.resetToRect(CGRectMake(20, 250, 335, 300)); };
  Device::current().touchscreen().drag({{180, 400}, {150, 380}, {120, 360}});
  runUntilIdle();
  advance(1);
  EXPECT_FALSE(view->isReseting()) << "the refused zoom-out still ends the reset";
  // Cleared so that the flick further down does not trigger a reset by itself.
  recorder_->onDrag = nullptr;
  view->resetToRect(CGRectMake(20, 250, 335, 300));
  EXPECT_TRUE(view->isReseting()) << "a later reset is taken";
  advance(1);
  EXPECT_FALSE(view->isReseting());
  // Flicked, then reset while the picture glides: setting the offset stops the glide.
  view->setZoomScale(2);
  Device::current().touchscreen().drag({{180, 400}, {150, 380}, {120, 360}});
  ASSERT_TRUE(view->isDecelerating());
  // Emptied after the lift, so the first entry is whatever the reset causes: stopping the glide
  // reports rest before anything else.
  recorder_->calls.clear();
  view->resetToRect(CGRectMake(20, 250, 335, 300));
  EXPECT_FALSE(view->isDecelerating());
  EXPECT_EQ(recorder_->calls.front(), "rest");
  advance(1);
  EXPECT_FALSE(view->isReseting());
}

TEST_F(HXClippingViewTest, AFlickRestsWhenItsGlideEndsAndZoomsAndTurnsWaitForIt) {
  auto view = clipping(CGRectMake(0, 200, 375, 400));
  view->setCropRect(view->frame());
  view->setUseGesture(true);
  view->setZoomScale(2);
  recorder_->calls.clear();
  Device::current().touchscreen().drag({{180, 400}, {150, 380}, {120, 360}});
  ASSERT_TRUE(view->isDecelerating());
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"willDrag"})) << "no rest at the lift";
  advance(1);
  ASSERT_TRUE(view->isDecelerating()) << "still gliding";
  // At zoom 2 the picture is 750 points wide, so a width of 2375 leaves it by far more than the
  // tolerance; an unchanged frame can then be explained by the glide alone.
  const CGRect frame = view->frame(), wide = CGRectMake(-1000, 200, 2375, 400);  // off the picture
  view->zoomInToRect(wide);
  bool refitted = false;
  view->zoomOutToRect(CGRectInset(frame, 40, 40), [&] { refitted = true; });
  view->rotateClockwise(true);
  EXPECT_EQ(view->frame(), frame);
  EXPECT_TRUE(refitted) << "a refused re-fit still completes";
  EXPECT_EQ(view->angle(), 0);
  EXPECT_FALSE(view->isRotating());
  // The three refused calls announced nothing to the delegate, so it is never left waiting for an
  // end.
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"willDrag"}));
  advance(2);
  EXPECT_FALSE(view->isDecelerating());
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"willDrag", "rest"}));
  view->zoomInToRect(wide);
  EXPECT_EQ(view->frame().size.width, 2375) << "at rest the frame grows";
  view->rotateClockwise(true);
  EXPECT_EQ(view->angle(), -90);
}

TEST_F(HXClippingViewTest, DragsAndPinchesReachTheDelegateOnlyWithGestures) {
  auto view = clipping(CGRectMake(0, 200, 375, 400));
  view->setCropRect(view->frame());
  view->setZoomScale(2);
  recorder_->calls.clear();
  auto& screen = Device::current().touchscreen();
  // Zoom 2 leaves room to scroll, so the silence comes from useGesture being off.
  screen.drag({{180, 400}, {150, 380}, {120, 360}});
  advance(1);
  EXPECT_TRUE(recorder_->calls.empty()) << "gestures are off outside clipping mode";

  view->setUseGesture(true);
  screen.drag({{180, 400}, {150, 380}, {120, 360}});
  advance(3);  // the flick's glide
  // Stops here on a short list, because front() and back() on an empty vector are undefined.
  ASSERT_GE(recorder_->calls.size(), 2u);
  EXPECT_EQ(recorder_->calls.front(), "willDrag");
  EXPECT_EQ(recorder_->calls.back(), "rest");

  recorder_->calls.clear();
  // Fingers going from 100 to 150 points apart ask for about 1.5 times the zoom, from 2 to 3,
  // which stays under this frame's ceiling of 5 * 375 / 375 = 5. The exact list also shows that a
  // pinch is not reported as a drag.
  screen.pinch({187, 400}, 100, 150);
  advance(1);
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"willZoom", "didZoom", "endZoom"}));
}

}  // namespace
