/*
 * Tests the layer stack with small synthetic pictures, strokes and a sticker whose colours tell
 * which layer produced a pixel. The cases cover the choice of rendering context, saving and
 * restoring edit state, merging and turning a region, and layout. Edit data goes straight into the
 * layers, while the filter goes through the protocol functions, which also proves the attachments.
 * Cases that depend on screen size or scale write a device profile first, and those that draw
 * stickers run the queue until idle before reading pixels.
 */
#include "editor/photo/views/HXZoomingView.h"

#include <gtest/gtest.h>

#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/brushes/HXPaintBrush.h"
#include "editor/photo/stickers/HXMovingView.h"
#include "editor/photo/stickers/HXStickerItem.h"
#include "editor/photo/views/HXScrollView.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "platform/device/Device.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UIViewRenderer.h"

namespace {

// Every byte is 200, four bytes to a pixel. The cast makes the product a size_t, so it isn't
// computed in int.
std::shared_ptr<UIImage> picture(int w, int h) {
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 200)));
}

// A green square sticker, inactive, centred at the point.
HXStickerViewData greenSticker(CGPoint center) {
  std::vector<uint8_t> px(20 * 20 * 4, 255);
  // Clears the first and third byte of each pixel and leaves the second and fourth at 255, which
  // makes opaque green.
  for (size_t i = 0; i < px.size(); i += 4) px[i] = 0, px[i + 2] = 0;
  auto item = std::make_shared<HXStickerItem>();
  item->setImage(UIImage::imageWithCGImage(CGImage::withPixels(20, 20, std::move(px))));
  return HXStickerViewData{{{item, 1, 0.2, 3, 0, center}}};
}

// Points are stored as text: y = 20 gives {10, 20}, {60, 20} and {90, 21}. The fraction of y is
// cut off, so pass whole numbers.
HXBrushTrack stroke(double y, UIColor color) {
  HXBrushTrack t;
  t.className = "HXPaintBrush";
  t.allPoints = {"{10, " + std::to_string(int(y)) + "}", "{60, " + std::to_string(int(y)) + "}",
                 "{90, " + std::to_string(int(y) + 1) + "}"};
  t.lineWidth = 6;
  t.paintLineColor = color;
  return t;
}

class HXZoomingViewTest : public UIKitFixture {
 protected:
  // The active sticker and the brush cache are shared beyond a single view, so they are cleared
  // here, before the base fixture is torn down, to keep one test from affecting the next.
  void TearDown() override {
    HXMovingView::setActiveEmoticonView(nullptr);
    HXBrushCache::free();
    UIKitFixture::TearDown();
  }
};

TEST_F(HXZoomingViewTest, LongOrHugePicturesAreTiledAndAnimationsNever) {
  auto profile = Device::current().profile();
  profile.screenWidth = 375, profile.screenHeight = 812;
  Device::current().setProfile(profile);
  auto view = HXZoomingView::initWithFrame(CGRectMake(0, 0, 100, 100));
  struct Case {
    int w, h;
    int64_t type;
  } cases[] = {{100, 1300, 4}, {100, 1250, 5}, {5000, 1000, 4}};
  for (const auto& c : cases) {
    view->setImage(picture(c.w, c.h));
    EXPECT_EQ(view->imageView()->contextType(), c.type) << c.w << "x" << c.h;
  }
  // Each frame alone would count as large, so only the check for frames can give the default type
  // here.
  auto animated = UIImage::animatedImageWithImages({picture(100, 1300), picture(100, 1300)}, 1);
  view->setImage(animated);
  EXPECT_EQ(view->imageView()->contextType(), 5);
  view->setImage(nullptr);
  EXPECT_EQ(view->imageView()->contextType(), 5) << "no picture leaves the type";
}

TEST_F(HXZoomingViewTest, TheEditStateRoundTripsIntoAFreshViewThatLooksTheSame) {
  auto view = HXZoomingView::initWithFrame(CGRectMake(0, 0, 100, 100));
  EXPECT_FALSE(view->photoEditData()) << "a fresh view has nothing to say";
  view->setImage(picture(100, 100));
  // The strokes at 20 and 50 and the sticker at 75 lie at separate heights, so each can be seen in
  // the render without being covered.
  view->drawView()->setData(HXDrawViewData{{stroke(20, UIColor::redColor())}});
  view->splashView()->setData(HXDrawViewData{{stroke(50, UIColor::blueColor())}});
  view->stickerView()->setData(greenSticker({50, 75}));
  // This view has no executor, so the call acts here and sets the type on the attached display
  // view.
  changeFilterType(*view, 11);
  auto state = view->photoEditData();
  ASSERT_TRUE(state && state->HXZoomingViewData_draw && state->HXZoomingViewData_splash &&
              state->HXZoomingViewData_sticker && state->HXZoomingViewData_filter);
  EXPECT_EQ(state->HXZoomingViewData_filter->HXDataFilterImageViewData, 11u);

  auto fresh = HXZoomingView::initWithFrame(CGRectMake(0, 0, 100, 100));
  fresh->setImage(picture(100, 100));
  fresh->setPhotoEditData(state);
  EXPECT_EQ(getFilterType(*fresh), 11);
  runUntilIdle();  // the stickers' pictures are decoded off the main thread
  auto a = UIViewRenderer::renderView(*view, 1), b = UIViewRenderer::renderView(*fresh, 1);
  // Comparing all pixels catches a layer whose data was restored but is drawn differently; the
  // single pixels below make sure that both renders aren't merely blank.
  EXPECT_EQ(a->pixels(), b->pixels());
  EXPECT_EQ(a->pixelAt(30, 20)[0], 255);
  EXPECT_EQ(b->pixelAt(50, 75)[1], 255) << "the sticker";
  EXPECT_EQ(b->pixelAt(50, 75)[0], 0);
}

TEST_F(HXZoomingViewTest, TheRegionRenderMergesTheEditLayersAndTurnsThem) {
  auto profile = Device::current().profile();
  profile.scale = 1;  // captures are made at the screen's scale
  Device::current().setProfile(profile);
  auto view = HXZoomingView::initWithFrame(CGRectMake(0, 0, 100, 100));
  EXPECT_EQ(view->editOtherImagesInRect(CGRectMake(0, 0, 100, 100), 0), nullptr) << "empty layers render nothing";
  // Both strokes run along y = 20, so the pixel at (30, 20) shows which canvas is on top.
  view->splashView()->setData(HXDrawViewData{{stroke(20, UIColor::blueColor())}});
  view->drawView()->setData(HXDrawViewData{{stroke(20, UIColor::redColor())}});
  view->stickerView()->setData(greenSticker({70, 25}));
  runUntilIdle();
  auto flat = view->editOtherImagesInRect(CGRectMake(0, 0, 100, 50), 0);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->size(), CGSizeMake(100, 50));
  auto px = flat->uprightCGImage()->pixelAt(30, 20);
  EXPECT_GT(px[0], 200) << "the draw layer covers the splash layer";
  EXPECT_LT(px[2], 50);
  auto turned = view->editOtherImagesInRect(CGRectMake(0, 0, 100, 50), M_PI / 2);
  ASSERT_TRUE(turned);
  // A quarter turn swaps the sides and takes (x, y) to (50 - y, x). The stroke point (30, 20)
  // lands at (30, 30) and the sticker centre (70, 25) at (25, 70).
  EXPECT_EQ(turned->size(), CGSizeMake(50, 100));
  EXPECT_GT(turned->uprightCGImage()->pixelAt(50 - 20, 30)[0], 200) << "a quarter turn clockwise";
  EXPECT_GT(turned->uprightCGImage()->pixelAt(50 - 25, 70)[1], 200) << "the sticker, turned with the rest";
  EXPECT_LT(UISnapshotDifferingShareFromReference(*turned->uprightCGImage(), "testdata/zooming-region.png", 8), 0.002);
}

TEST_F(HXZoomingViewTest, LayersFollowTheBoundsAndTheScrollBaseKeepsItsSettings) {
  auto view = HXZoomingView::initWithFrame(CGRectMake(0, 0, 100, 100));
  view->setFrame(CGRectMake(0, 0, 300, 200));
  // Changing the frame alone is not enough for the check: the children get their new frames in
  // layoutSubviews, which this call runs.
  view->layoutIfNeeded();
  for (const auto& child : view->subviews()) EXPECT_EQ(child->frame(), CGRectMake(0, 0, 300, 200));
  EXPECT_FALSE(view->drawView()->isUserInteractionEnabled());
  // Holds only if setUp ran when the view already had an owner; otherwise the attachment would
  // read as null.
  EXPECT_EQ(hx_drawView(*view), view->drawView());

  HXScrollView scroll(CGRectMake(0, 0, 10, 10));
  EXPECT_FALSE(scroll.scrollsToTop());
  EXPECT_FALSE(scroll.showsVerticalScrollIndicator());
  EXPECT_EQ(scroll.contentInsetAdjustmentBehavior(), 2);
  EXPECT_FALSE(scroll.automaticallyAdjustsScrollIndicatorInsets());
}

}  // namespace
