/*
 * Checks the editing view from outside, through the geometry it sets, the delegate events it sends
 * and the pixels it renders, on a screen fixed at 375 by 812 points. A test builds a view holding
 * a synthetic picture, drives it by calls or simulated touches, and moves the fixture's clock so
 * that animations and delayed events fall due at known moments. Delegate events gather in one
 * recorder as strings, whose order and timing are then compared. Renders are judged by the colour
 * found at chosen pixels, and some also against reference images. The gallery option lives in a
 * shared manager and steers the pixel label and the crop mode, so the fixture clears it before and
 * after each test.
 */
#include "editor/photo/views/HXEditingView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor/photo/bars/VNScaleSizeModel.h"
#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/brushes/HXDrawView.h"
#include "editor/photo/stickers/HXMovingView.h"
#include "editor/photo/views/HXClippingView.h"
#include "editor/photo/views/HXEditingViewControllerLink.h"
#include "editor/photo/views/HXEditingViewDelegate.h"
#include "editor/photo/views/HXGridView.h"
#include "editor/photo/views/HXZoomingView.h"
#include "platform/device/Device.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISnapshotComparison.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {

// A flat picture for the tests that look only at geometry, events or label text. Its channel value
// of 200 is not above the limit in colourAt, which would therefore name no colour for it.
std::shared_ptr<UIImage> plain(int w, int h) {
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 200)));
}

// Red, green, blue and yellow quarters (top left, top right, bottom left, bottom right).
std::shared_ptr<UIImage> fourColours(int w, int h) {
  // Four bytes a pixel, row after row. The cast comes first so that the whole product is computed
  // as size_t and not as int.
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The halves split at w / 2 and h / 2, and the middle column and row belong to the right and
      // bottom. At 300 by 200, x 149 is still left and x 150 is right.
      const bool right = x >= w / 2, bottom = y >= h / 2;
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      // Red is set in the top left and bottom right, green in the whole right half, blue in the
      // bottom left. The bottom right thus gets red and green, which makes yellow. With four
      // different corners, any turn or mirroring shows in a single corner pixel.
      p[0] = (!right && !bottom) || (right && bottom) ? 255 : 0;
      p[1] = right ? 255 : 0;
      p[2] = !right && bottom ? 255 : 0;
      p[3] = 255;
    }
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(px)));
}

// Names the pixel by reducing its red, green and blue to one digit each; alpha is ignored. Sample
// a few pixels away from an edge between quarters, where scaling may blend the colours.
std::string colourAt(const UIImage& image, int x, int y) {
  const auto p = image.CGImage()->pixelAt(x, y);
  // A value from 55 to 200 becomes a question mark, so a blended pixel such as (255, 120, 0) gives
  // "1?0". That matches no name and is returned as it stands, which puts it in the failure
  // message.
  auto level = [](uint8_t v) { return v > 200 ? '1' : v < 55 ? '0' : '?'; };
  const std::string rgb{level(p[0]), level(p[1]), level(p[2])};
  if (rgb == "100") return "red";
  if (rgb == "010") return "green";
  if (rgb == "001") return "blue";
  if (rgb == "110") return "yellow";
  if (rgb == "000") return "black";
  return rgb;
}

// Logs the delegate events in order of arrival. The view holds its delegate weakly, so the owner
// of the recorder must keep it alive for as long as events are expected.
class EditingViewRecorder : public HXEditingViewDelegate {
 public:
  std::vector<std::string> calls;
  std::weak_ptr<HXGridView> grid;  // its ratio is noted with each clip event
  // Reads the ratio at the moment of the event, not at the end of the test, which lets a test tell
  // whether a ratio was set before or after it. Only the didAppear entry carries it; with no live
  // grid the suffix is empty.
  std::string ratio() const {
    auto g = grid.lock();
    return g ? " ratio " + std::to_string(g->aspectRatio()) : "";
  }
  void hx_EditingViewWillBeginEditing(HXEditingView&) override { calls.push_back("willEdit"); }
  void hx_EditingViewDidEndEditing(HXEditingView&) override { calls.push_back("didEdit"); }
  // The comma expression logs first and then yields done, so the optional event counts as
  // answered; the base class would answer std::nullopt.
  std::optional<Done> hx_EditingViewWillAppearClip(HXEditingView&) override { return calls.push_back("willAppear"), done; }
  std::optional<Done> hx_EditingViewDidAppearClip(HXEditingView&) override {
    return calls.push_back("didAppear" + ratio()), done;
  }
  std::optional<Done> hx_EditingViewWillDisappearClip(HXEditingView&) override {
    return calls.push_back("willDisappear"), done;
  }
  std::optional<Done> hx_EditingViewDidDisappearClip(HXEditingView&) override {
    return calls.push_back("didDisappear"), done;
  }
};

// Keeps the turned pictures and does not load them back into the view, so a test can inspect both
// the picture handed over and the untouched view. The view links to it weakly, so a test must hold
// its own pointer.
class Controller : public HXEditingViewControllerLink {
 public:
  std::vector<std::shared_ptr<UIImage>> pictures;
  void refreshViewController(const std::shared_ptr<UIImage>& image) override { pictures.push_back(image); }
};

// Compares the four parts separately, to a hundredth of a point, because fitted frames come from
// divisions such as 335 * 250 / 375 = 223.33. The text names the case when a table of cases fails.
void expectNear(const CGRect& a, const CGRect& b, const std::string& what) {
  EXPECT_NEAR(a.origin.x, b.origin.x, 0.01) << what;
  EXPECT_NEAR(a.origin.y, b.origin.y, 0.01) << what;
  EXPECT_NEAR(a.size.width, b.size.width, 0.01) << what;
  EXPECT_NEAR(a.size.height, b.size.height, 0.01) << what;
}

// A horizontal black stroke from x 10 to x 150, ten points wide, in the draw layer's points and
// not in picture pixels. The height is cut to a whole number because the points are stored as
// text.
HXBrushTrack stroke(double y) {
  HXBrushTrack t;
  t.className = "HXPaintBrush";
  t.allPoints = {"{10, " + std::to_string(int(y)) + "}", "{60, " + std::to_string(int(y)) + "}",
                 "{150, " + std::to_string(int(y)) + "}"};
  t.lineWidth = 10;
  t.paintLineColor = UIColor::blackColor();
  return t;
}

// The frames expected in the tests follow from the screen size and safe area set here, so changing
// the profile means working them out again.
class HXEditingViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    auto profile = Device::current().profile();
    profile.screenWidth = 375, profile.screenHeight = 812;
    profile.safeAreaTop = 44, profile.safeAreaBottom = 34;
    Device::current().setProfile(profile);
    // Cleared here as well as in TearDown, so that an option left by anything that ran earlier
    // cannot change the label or the crop mode.
    VNQMImageManager::manager()->setOption(nullptr);
  }
  void TearDown() override {
    VNQMImageManager::manager()->setOption(nullptr);
    // The active sticker view and the brush cache are static state that outlives a view, so they
    // are dropped before the base fixture is torn down.
    HXMovingView::setActiveEmoticonView(nullptr);
    HXBrushCache::free();
    UIKitFixture::TearDown();
  }
  // Returns a view in the window with its picture loaded and clipping mode still closed. Options
  // that should affect the view are put in the manager before this call. A second call points the
  // recorder at the new view's grid, while both views go on reporting to the same recorder.
  std::shared_ptr<HXEditingView> editing(const std::shared_ptr<UIImage>& picture) {
    auto view = HXEditingView::initWithFrame(window()->bounds());
    window()->addSubview(view);
    view->setClippingDelegate(recorder_);
    recorder_->grid = view->gridView();
    view->setImage(picture);
    return view;
  }
  // Renders and waits for the answer on the main queue.
  static std::shared_ptr<UIImage> render(HXEditingView& view) {
    // The completion writes to these locals by reference, so the queues must be drained before
    // returning. The flag separates a completion that received null from one that was never
    // called.
    std::shared_ptr<UIImage> result;
    bool answered = false;
    view.createEditImage([&](std::shared_ptr<UIImage> image) {
      result = std::move(image);
      answered = true;
    });
    runUntilIdle();
    EXPECT_TRUE(answered);
    return result;
  }
  std::shared_ptr<EditingViewRecorder> recorder_ = std::make_shared<EditingViewRecorder>();
};

TEST_F(HXEditingViewTest, OpeningAndClosingClippingModeGivesTheFramesAndEventsOnTheClock) {
  // For 800 by 1200 the fitted height is 375 * 1200 / 800 = 562.5, rounded to 563. The top is (812
  // - 563) / 2 = 124.5, which loading rounds to 125 and closing leaves at 124.5.
  struct Case {
    int w, h;
    CGRect loaded, open, closed;
  } cases[] = {
      // fitted into the bounds (rounded), into the crop area (20, 20, 335, 728), then into the
      // bounds again (not rounded)
      {1200, 800, {0, 281, 375, 250}, {20, 20 + (728 - 335 * 250 / 375.0) / 2, 335, 335 * 250 / 375.0},
       {0, 281, 375, 250}},
      {800, 1200, {0, 125, 375, 563}, {20, 20 + (728 - 335 * 563 / 375.0) / 2, 335, 335 * 563 / 375.0},
       {0, 124.5, 375, 563}},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    // The recorder is shared by the cases, and the checks below compare its whole content.
    recorder_->calls.clear();
    auto view = editing(plain(c.w, c.h));
    expectNear(view->clippingView()->frame(), c.loaded, what + " loaded");
    view->setClipping(true, true);
    EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"willAppear"})) << what;
    // The clock has not moved yet: even an animated opening sets the final frame at once, and only
    // the fade and the didAppear event come later.
    expectNear(view->clippingView()->frame(), c.open, what + " open");
    expectNear(view->gridView()->gridRect(), c.open, what + " grid");
    // The crop area's middle is at y 20 + 728 / 2 = 384, which is 22 points above the view's
    // middle at 406. The offset is twice that distance: 812 - 2 * 384 = 44.
    EXPECT_EQ(view->clippingView()->offsetSuperCenter(), CGPointMake(0, 44));
    EXPECT_DOUBLE_EQ(view->maximumZoomScale(), view->minimumZoomScale()) << "no outer zoom while clipping";
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(view->imagePixel()->text().c_str(), "%dx%d", &w, &h), 2);
    EXPECT_NEAR(w, c.w, 1) << "the whole picture, in pixels (truncated)";
    EXPECT_NEAR(h, c.h, 1);
    advance(0.25);
    EXPECT_EQ(view->gridView()->alpha(), 1) << "the fade-in has started";
    EXPECT_EQ(recorder_->calls.size(), 1u) << what << ": the fade-in still runs";
    advance(0.25);
    EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"willAppear", "didAppear ratio 0"})) << what;
    // While the crop is open the picture may show beyond the crop frame; clipping to the bounds is
    // back as soon as closing starts, before any animation time has passed.
    EXPECT_FALSE(view->clippingView()->clipsToBounds());

    view->setClipping(false, true);
    EXPECT_EQ(recorder_->calls.back(), "willDisappear");
    EXPECT_TRUE(view->clippingView()->clipsToBounds());
    advance(0.1);
    expectNear(view->clippingView()->frame(), c.closed, what + " closed");
    advance(0.2);
    EXPECT_EQ(recorder_->calls.back(), "willDisappear") << what << ": the 0.125 s zoom starts late";
    advance(0.05);
    EXPECT_EQ(recorder_->calls.back(), "didDisappear") << what;
    EXPECT_EQ(view->gridView()->alpha(), 0);
    view->removeFromSuperview();
  }
}

// The recorder reads the ratio inside didAppear, where it is still 0, and the grid has 3
// afterwards, which proves the order. Setting 0 by hand and opening again shows that the default
// does not come back to override a later choice.
TEST_F(HXEditingViewTest, TheDefaultRatioAppliesOnceAfterTheClipHasAppeared) {
  auto view = editing(plain(1200, 800));
  view->setDefaultAspectRatioIndex(3);
  view->setClipping(true, true);
  advance(0.5);
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"willAppear", "didAppear ratio 0"}));
  EXPECT_EQ(view->gridView()->aspectRatio(), 3u);
  view->setClipping(false, false);
  view->setAspectRatioIndex(0);
  view->setClipping(true, false);
  EXPECT_EQ(view->gridView()->aspectRatio(), 0u) << "applied once only";
}

// The cancel comes before the clock moves, so didAppear has not been sent. The default ratio must
// still reach the grid and not be lost with the interrupted opening.
TEST_F(HXEditingViewTest, ACancelledFirstOpeningKeepsTheDefaultRatio) {
  auto view = editing(plain(1200, 800));
  view->setDefaultAspectRatioIndex(3);
  view->setClipping(true, true);
  view->cancelClipping(false);
  EXPECT_EQ(view->gridView()->aspectRatio(), 3u);
  EXPECT_FALSE(view->isClipping());
}

TEST_F(HXEditingViewTest, APinchToTheClippingMaximumLeavesNoOuterZoom) {
  auto view = editing(plain(1200, 800));
  view->setClipping(true, false);
  auto clip = view->clippingView();
  // The pinch is centred on the crop area, whose middle is (187.5, 384), so that the touches land
  // on the picture.
  Device::current().touchscreen().pinch({187, 384}, 20, 370);
  advance(1);
  // Without this precondition the last comparison could fail merely because the pinch stopped
  // short. The outer zoom vanishes completely only when the crop has used up the whole zoom range.
  ASSERT_DOUBLE_EQ(clip->zoomScale(), clip->maximumZoomScale()) << "pinched to the limit";
  view->setClipping(false, false);
  EXPECT_DOUBLE_EQ(view->maximumZoomScale(), view->minimumZoomScale());
  EXPECT_EQ(recorder_->calls.front(), "willAppear");
  EXPECT_NE(std::find(recorder_->calls.begin(), recorder_->calls.end(), "willEdit"), recorder_->calls.end());
}

// The other end of the range: a crop opened and closed with no zoom gives back the full default
// maximum.
TEST_F(HXEditingViewTest, AnUntouchedCropLeavesTheWholeOuterZoom) {
  auto view = editing(plain(1200, 800));
  view->setClipping(true, false);
  view->setClipping(false, false);
  EXPECT_DOUBLE_EQ(view->maximumZoomScale(), view->defaultMaximumZoomScale());
}

// The rectangle starts left of the screen and is larger than it, so holding it to the crop area
// would change it. Outside clipping mode it must come back exactly, and the centre offset stays
// zero.
TEST_F(HXEditingViewTest, ACropRectOutsideClippingModeIsKeptAsItIs) {
  auto view = editing(plain(1200, 800));
  const CGRect r = CGRectMake(-30, 5, 500, 900);
  view->setClippingRect(r);
  EXPECT_EQ(view->clippingRect(), r);
  EXPECT_EQ(view->clippingView()->offsetSuperCenter(), CGPointZero);
}

// Ratio 0 is saved as no entry, and restoring such a state leaves the grid alone: the fresh view
// keeps its 5. Once the saved ratio is 2, an entry exists and replaces the 5.
TEST_F(HXEditingViewTest, RestoringAStateWithoutARatioLeavesTheGridsRatio) {
  auto view = editing(plain(1200, 800));
  view->setClipping(true, false);
  view->clippingView()->setZoomScale(view->clippingView()->zoomScale() * 1.5);
  auto state = view->photoEditData();
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->HXClippingViewData) << "ratio 0 has no entry";
  ASSERT_TRUE(state->kHXEditingViewData_clippingView);

  auto fresh = editing(plain(1200, 800));
  fresh->setAspectRatioIndex(5);
  fresh->setPhotoEditData(state);
  EXPECT_EQ(fresh->gridView()->aspectRatio(), 5u);
  expectNear(fresh->clippingRect(), view->clippingView()->frame(), "restored frame");

  view->setAspectRatioIndex(2);
  state = view->photoEditData();
  ASSERT_TRUE(state && state->HXClippingViewData);
  fresh->setPhotoEditData(state);
  EXPECT_EQ(fresh->gridView()->aspectRatio(), 2u);
}

// The shorter side of the 1200 by 900 picture is 900, and at 3:2 the longer one is 900 * 3 / 2 =
// 1350. The label therefore reads 1350x900, wider than the picture itself, and not the 1920 by
// 1280 of the option.
TEST_F(HXEditingViewTest, TheFixedRatioHoldsThePixelLabelToTheShorterSide) {
  auto option = std::make_shared<ZPGalleryOption>();
  option->crop = nlohmann::json{{"width", 1920}, {"height", 1280}};
  option->cropWidth = 1920, option->cropHeight = 1280;
  option->resize = false;
  VNQMImageManager::manager()->setOption(option);
  auto view = editing(plain(1200, 900));
  // The controller links itself in its fixed-size crop mode.
  auto controller = std::make_shared<Controller>();
  view->setController(controller);
  auto ratio = std::make_shared<VNScaleSizeModel>();
  ratio->setVn_aspectWidth(3);
  ratio->setVn_aspectHeight(2);
  view->setExtraAspectRatioList({ratio});
  view->setClipping(true, false);
  ASSERT_TRUE(view->imagePixel());
  EXPECT_EQ(view->imagePixel()->text(), "1350x900");
  EXPECT_TRUE(view->imagePixel()->isHighlighted()) << "white either way";
  EXPECT_EQ(view->imagePixel()->highlightedTextColor(), UIColor::whiteColor());
  EXPECT_EQ(view->imagePixel()->textColor(), UIColor::whiteColor());
}

TEST_F(HXEditingViewTest, TheResizeOptionShowsNoPixelLabel) {
  auto option = std::make_shared<ZPGalleryOption>();
  option->resize = true;
  VNQMImageManager::manager()->setOption(option);
  auto view = editing(plain(1200, 800));
  EXPECT_FALSE(view->imagePixel());
  view->setClipping(true, false);
  // Nothing is checked after this call: the test is that updating the text returns normally when
  // there is no label.
  view->updateImagePixelText();
}

// In this mode the turn is made in the picture's pixels and handed to the controller. The identity
// transform at the end shows that the crop was not turned as well, which would turn the result
// twice.
TEST_F(HXEditingViewTest, TheFixedSizeCropTurnsThePictureForTheController) {
  auto option = std::make_shared<ZPGalleryOption>();
  option->crop = nlohmann::json{{"width", 1920}, {"height", 1080}};
  option->cropWidth = 1920, option->cropHeight = 1080;
  VNQMImageManager::manager()->setOption(option);
  auto controller = std::make_shared<Controller>();
  auto view = editing(fourColours(60, 40));
  view->setController(controller);
  view->setClipping(true, false);
  view->rotate();
  ASSERT_EQ(controller->pictures.size(), 1u);
  const auto& turned = *controller->pictures.front();
  EXPECT_EQ(turned.size(), CGSizeMake(40, 60));
  // The top right corner moves to the top left and the top left to the bottom left, so green lies
  // above red on the left side.
  EXPECT_EQ(colourAt(turned, 0, 0), "green") << "a quarter turn counter-clockwise";
  EXPECT_EQ(colourAt(turned, 0, 59), "red");
  EXPECT_TRUE(CGAffineTransformIsIdentity(view->clippingView()->transform()));
}

// The same crop option as above, but with no controller link. The option alone does not select the
// fixed-size mode, so the crop turns to -90 degrees and the picture pointer stays the same.
TEST_F(HXEditingViewTest, ACropOptionLeftInTheManagerTurnsTheCropOfAViewWithoutTheControllerLink) {
  auto option = std::make_shared<ZPGalleryOption>();
  option->crop = nlohmann::json{{"width", 1920}, {"height", 1080}};
  option->cropWidth = 1920, option->cropHeight = 1080;
  option->resize = false;
  VNQMImageManager::manager()->setOption(option);
  auto picture = fourColours(60, 40);
  auto view = editing(picture);
  view->setClipping(true, false);
  view->rotate();
  advance(0.5);
  EXPECT_EQ(view->image(), picture) << "the picture stays";
  EXPECT_EQ(view->clippingView()->angle(), -90) << "the crop turns";
  EXPECT_FALSE(CGAffineTransformIsIdentity(view->clippingView()->transform()));
}

// ---- renders ----

TEST_F(HXEditingViewTest, RendersTheCropRegionInPicturePixels) {
  auto view = editing(fourColours(300, 200));
  view->setClipping(true, false);
  auto clip = view->clippingView();
  // Twice the fitted zoom, scrolled to the middle: the middle half of the picture.
  clip->setZoomScale(clip->zoomScale() * 2);
  // At twice the zoom the crop shows half of each side, and an offset of a quarter of the content
  // starts it at (75, 50). The cut runs to (225, 150), giving 150 by 100 pixels with the four
  // colours meeting in its middle.
  clip->setContentOffset({clip->contentSize().width / 4, clip->contentSize().height / 4});
  auto image = render(*view);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), CGSizeMake(150, 100));
  EXPECT_EQ(colourAt(*image, 2, 2), "red");
  EXPECT_EQ(colourAt(*image, 147, 2), "green");
  EXPECT_EQ(colourAt(*image, 2, 97), "blue");
  EXPECT_EQ(colourAt(*image, 147, 97), "yellow");
  EXPECT_LT(UISnapshotDifferingShareFromReference(*image->CGImage(), "testdata/edit-crop.png", 8), 0.01);
}

// The sides swap from 300 by 200 to 200 by 300, with a pixel of tolerance because the crop frame
// is fitted in fractional points.
TEST_F(HXEditingViewTest, RendersAQuarterTurnWithTheCropHeightAsItsWidth) {
  auto view = editing(fourColours(300, 200));
  view->setClipping(true, false);
  view->rotate();
  advance(0.25);
  auto image = render(*view);
  ASSERT_TRUE(image);
  EXPECT_NEAR(image->size().width, 200, 1);
  EXPECT_NEAR(image->size().height, 300, 1);
  EXPECT_EQ(colourAt(*image, 5, 5), "green") << "turned counter-clockwise, as the crop shows it";
  EXPECT_EQ(colourAt(*image, 5, 290), "red");
  EXPECT_EQ(colourAt(*image, 190, 290), "blue");
  EXPECT_LT(UISnapshotDifferingShareFromReference(*image->CGImage(), "testdata/edit-turn.png", 8), 0.01);
}

TEST_F(HXEditingViewTest, MergesAStrokeOfTheDrawLayerInItsPlace) {
  auto view = editing(fourColours(300, 200));
  // At 0.8 pixels a point the stroke's centre line falls at y 62 * 0.8 = 49.6 and covers about y
  // 46 to 54, from x 8 to x 120. The three samples below lie on it, above it and to the right of
  // its end.
  view->clippingView()->zoomingView()->drawView()->setData(HXDrawViewData{{stroke(62)}});
  view->setClipping(true, false);
  auto image = render(*view);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), CGSizeMake(300, 200));
  // The zooming view is the picture fitted to 375 points: 0.8 pixels a point.
  EXPECT_EQ(colourAt(*image, 40, 50), "black") << "on the stroke";
  EXPECT_EQ(colourAt(*image, 40, 30), "red") << "above it";
  EXPECT_EQ(colourAt(*image, 200, 50), "green") << "past its end";
  EXPECT_LT(UISnapshotDifferingShareFromReference(*image->CGImage(), "testdata/edit-stroke.png", 8), 0.01);
}

// The crop has to be applied to each frame: the second is checked for its size and the third for
// its colour, so cutting only the first would fail. The total duration is carried over unchanged.
TEST_F(HXEditingViewTest, AnAnimatedPictureKeepsItsFramesAndDuration) {
  auto view = editing(UIImage::animatedImageWithImages({fourColours(300, 200), fourColours(300, 200),
                                                        fourColours(300, 200)}, 0.9));
  view->setClipping(true, false);
  auto clip = view->clippingView();
  clip->setZoomScale(clip->zoomScale() * 2);
  auto image = render(*view);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->images().size(), 3u);
  EXPECT_DOUBLE_EQ(image->duration(), 0.9);
  EXPECT_EQ(image->images()[1]->size(), CGSizeMake(150, 100));
  EXPECT_EQ(colourAt(*image->images()[2], 5, 5), "red");
}

TEST_F(HXEditingViewTest, AFailedAnimatedFrameFallsBackToWhatIsOnScreen) {
  // The last frame is too small for the crop, so it cannot be cut.
  auto view = editing(UIImage::animatedImageWithImages({fourColours(300, 200), fourColours(4, 4)}, 0.5));
  view->setClipping(true, false);
  auto clip = view->clippingView();
  clip->setZoomScale(clip->zoomScale() * 2);
  // The crop now covers the bottom right quarter of the first frame, from (150, 100) on, which
  // lies wholly outside the 4 by 4 frame. One frame that cannot be cut makes the whole animated
  // render fall back.
  clip->setContentOffset({clip->contentSize().width / 2, clip->contentSize().height / 2});
  auto image = render(*view);
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->images().empty()) << "not the unedited animated picture";
  EXPECT_NE(image->size(), CGSizeMake(300, 200));
  // A capture is measured in the crop frame's points, not in picture pixels: the frame opens 335
  // points wide, where a proper cut would be 150 pixels.
  EXPECT_NEAR(image->size().width, clip->frame().size.width, 1) << "the container captured in the crop frame";
  EXPECT_NEAR(image->size().height, clip->frame().size.height, 1);
}

}  // namespace

namespace {

// Renders, saves the state, restores it into a new view with an equal picture and renders again.
// The second view never opens clipping mode, so the crop, turns and strokes it renders come from
// the state alone.
TEST_F(HXEditingViewTest, EditStatesRestoreIntoAFreshViewThatRendersTheSamePixels) {
  struct Case {
    const char* name;
    std::function<void(HXEditingView&)> edit;
  } cases[] = {
      {"a crop",
       [](HXEditingView& v) {
         auto clip = v.clippingView();
         clip->setZoomScale(clip->zoomScale() * 1.5);
         clip->setContentOffset({40, 30});
       }},
      {"a turn and a crop",
       [](HXEditingView& v) {
         v.rotate();
         advance(0.25);
         auto clip = v.clippingView();
         clip->setZoomScale(clip->zoomScale() * 2);
         clip->setContentOffset({60, 20});
       }},
      {"two turns and a stroke",
       [](HXEditingView& v) {
         v.clippingView()->zoomingView()->drawView()->setData(HXDrawViewData{{stroke(62), stroke(150)}});
         v.rotate();
         advance(0.25);
         v.rotate();
         advance(0.25);
       }},
  };
  for (const auto& c : cases) {
    auto view = editing(fourColours(300, 200));
    view->setClipping(true, false);
    c.edit(*view);
    // Clipping mode is closed before the first render and the save, so both describe the crop as
    // it was accepted and both renders are made outside clipping mode.
    view->setClipping(false, false);
    auto before = render(*view);
    auto state = view->photoEditData();
    ASSERT_TRUE(state && state->kHXEditingViewData_clippingView) << c.name;
    view->removeFromSuperview();

    auto fresh = editing(fourColours(300, 200));
    fresh->setPhotoEditData(state);
    auto after = render(*fresh);
    ASSERT_TRUE(before && after) << c.name;
    EXPECT_EQ(after->size(), before->size()) << c.name;
    EXPECT_LT(UISnapshotDifferingShare(*after->CGImage(), *before->CGImage(), 8), 0.01) << c.name;
    fresh->removeFromSuperview();
  }
}

TEST_F(HXEditingViewTest, ADragInTheCropEndsTheEditQuarterOfASecondAfterItRests) {
  auto view = editing(plain(1200, 800));
  view->setClipping(true, false);
  auto clip = view->clippingView();
  // Zoomed to twice the size, the picture has room to scroll under the crop, so the drag can leave
  // it gliding.
  clip->setZoomScale(clip->zoomScale() * 2);
  recorder_->calls.clear();
  Device::current().touchscreen().drag({{180, 400}, {160, 390}, {140, 380}});
  runUntilIdle();
  ASSERT_FALSE(recorder_->calls.empty());
  EXPECT_EQ(recorder_->calls.front(), "willEdit");
  // The flick glides on; the edit ends a quarter second after the picture comes to rest.
  ASSERT_TRUE(clip->isDecelerating());
  // The loop is bounded at 600 frames, ten seconds of clock time, so a glide that never rests
  // fails the checks below and does not hang the test.
  for (int frame = 0; frame < 600 && clip->isDecelerating(); ++frame) advance(1 / 60.0);
  EXPECT_EQ(view->editedOperation(), 0u) << "the drag is over";
  // The two steps bracket the quarter second: no end after 0.24 s, and exactly the end after 0.26
  // s. The operation bit is cleared earlier, when the picture comes to rest.
  advance(0.24);
  EXPECT_EQ(std::count(recorder_->calls.begin(), recorder_->calls.end(), "didEdit"), 0);
  advance(0.02);
  EXPECT_EQ(std::count(recorder_->calls.begin(), recorder_->calls.end(), "willEdit"), 1);
  EXPECT_EQ(recorder_->calls.back(), "didEdit");
  EXPECT_EQ(view->editedOperation(), 0u);
  EXPECT_TRUE(view->gridView()->showMaskLayer()) << "the mask comes back";
}

}  // namespace

namespace {

TEST(HXEditingViewPictureHelpers, TurnByCodeOrDegrees) {
  auto picture = fourColours(60, 40);
  // The corner that arrives at the top left tells the direction: yellow comes from the opposite
  // corner by a half turn, blue from the bottom left by a clockwise quarter, green from the top
  // right by a counter-clockwise one. Code 7 stands for the unlisted codes and leaves red in
  // place.
  struct Case {
    int64_t code;
    CGSize size;
    const char* topLeft;
  } cases[] = {{1, {60, 40}, "yellow"}, {2, {40, 60}, "blue"}, {3, {40, 60}, "green"}, {7, {60, 40}, "red"}};
  for (const auto& c : cases) {
    auto turned = HXEditingView::image(picture, c.code);
    ASSERT_TRUE(turned) << c.code;
    EXPECT_EQ(turned->size(), c.size) << c.code;
    EXPECT_EQ(colourAt(*turned, 1, 1), c.topLeft) << c.code;
  }
  // Ninety degrees must agree with code 2, with the same exchanged sides and the same blue corner.
  auto quarter = HXEditingView::imageRotatedByDegrees(picture, 90);
  ASSERT_TRUE(quarter);
  EXPECT_EQ(quarter->size(), CGSizeMake(40, 60));
  EXPECT_EQ(colourAt(*quarter, 1, 1), "blue") << "clockwise as seen";
  EXPECT_FALSE(HXEditingView::image(nullptr, 1));
}

}  // namespace
