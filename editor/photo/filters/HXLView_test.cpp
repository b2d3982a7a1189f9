/*
 * Tests the tiled view from slicing to drawn pixels. Pictures are set on a view, the fixture runs
 * until the background pass and its main-queue step are done, and then the grid, layer and
 * geometry are compared. Further tests hold the queue to control timing, or call the drawing
 * delegate directly with chosen clips.
 */
#include "editor/photo/filters/HXLView.h"

#include <gtest/gtest.h>

#include "editor/photo/filters/HXLTiledLayer.h"
#include "editor/photo/filters/HXLViewContext.h"
#include "platform/foundation/NSOperationQueue.h"
#include "platform/graphics/CGContext.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIViewRenderer.h"

namespace {

// A picture whose every pixel differs from its neighbours.
std::shared_ptr<UIImage> pattern(int w, int h) {
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      // The colour bytes wrap at 256. Alpha stays 255, so any drawn pixel can be told from an
      // untouched one.
      p[0] = uint8_t(x * 7), p[1] = uint8_t(y * 5), p[2] = uint8_t((x + y) * 3), p[3] = 255;
    }
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(rgba)));
}

class HXLViewTest : public UIKitFixture {
 protected:
  // Returns only once the grid is installed. The view is made shared because setImage takes a weak
  // reference to itself.
  std::shared_ptr<HXLView> viewWith(const std::shared_ptr<UIImage>& image, CGRect frame) {
    auto view = std::make_shared<HXLView>(frame);
    view->setImage(image);
    runUntilIdle();
    return view;
  }
  static HXLTiledLayer& layerOf(HXLView& view) { return static_cast<HXLTiledLayer&>(*view.layer()); }
};

TEST_F(HXLViewTest, APictureIsCutIntoRowsOfTiles) {
  auto view = viewWith(pattern(1000, 600), CGRectMake(0, 0, 2000, 2000));
  auto context = view->context();
  // With 256-pixel tiles, 600 / 256 rounds up to 3 rows and 1000 / 256 to 4 columns. The last
  // tiles keep the remainders, 1000 - 768 = 232 and 600 - 512 = 88.
  EXPECT_EQ(context->rows(), 3);
  EXPECT_EQ(context->columns(), 4);
  ASSERT_EQ(context->images().size(), 12u);
  EXPECT_EQ(context->images()[3]->CGImage()->width(), 232) << "the last column";
  EXPECT_EQ(context->images()[8]->CGImage()->height(), 88) << "the last row";
  EXPECT_EQ(context->imageBounds(), CGRectMake(0, 0, 1000, 600));
  EXPECT_EQ(view->bounds(), CGRectMake(0, 0, 1000, 600));
  EXPECT_EQ(view->transform(), CGAffineTransformMakeScale(1, 1)) << "a larger frame never enlarges";
  EXPECT_EQ(layerOf(*view).tileSize(), CGSizeMake(256, 256));
  EXPECT_EQ(layerOf(*view).delegate(), context);
  EXPECT_DOUBLE_EQ(layerOf(*view).fadeDuration(), 0);

  // 512 is exactly two tiles, so no empty third column may appear.
  auto exact = viewWith(pattern(512, 256), CGRectMake(0, 0, 256, 256));
  EXPECT_EQ(exact->context()->rows(), 1);
  EXPECT_EQ(exact->context()->columns(), 2);
  EXPECT_EQ(exact->transform(), CGAffineTransformMakeScale(0.5, 0.5)) << "scaled down to the frame";
}

TEST_F(HXLViewTest, TwoPicturesInQuickSuccessionInstallOnlyTheSecondGrid) {
  auto view = std::make_shared<HXLView>(CGRectMake(0, 0, 300, 300));
  // No picture is set yet, so this only stores the size and starts no pass.
  view->setTileSize({100, 100});
  int installs = 0;
  auto first = pattern(300, 100), second = pattern(100, 300);
  // Held, so the first pass has not finished when the second comes.
  view->context()->queue()->setSuspended(true);
  view->context()->configurationcontextWithImage(first, [&installs] { ++installs; });
  view->context()->configurationcontextWithImage(second, [&installs] { ++installs; });
  view->context()->queue()->setSuspended(false);
  runUntilIdle();
  EXPECT_EQ(installs, 1);
  // 100 x 300 gives three rows and one column. The first picture would give the reverse, so a
  // mix-up can't pass.
  EXPECT_EQ(view->context()->rows(), 3);
  EXPECT_EQ(view->context()->columns(), 1);
}

TEST_F(HXLViewTest, AClipOutsideTheGridDrawsNothing) {
  auto view = viewWith(pattern(300, 200), CGRectMake(0, 0, 300, 200));
  auto context = view->context();
  auto drawnPixels = [&](CGRect clip) {
    CGContext canvas({1200, 1200}, 1);
    // Moves the origin inward so that clips at -256 still lie on the canvas; otherwise they would
    // count 0 whatever was drawn.
    canvas.translateCTM(400, 400);
    canvas.clipToRect(clip);
    context->drawLayer(*view->layer(), canvas);
    auto out = canvas.makeImage();
    int drawn = 0;
    // Steps through the alpha bytes, the fourth of each pixel.
    for (size_t i = 3; i < out->pixels().size(); i += 4) drawn += out->pixels()[i] != 0;
    return drawn;
  };
  // The layer's clip of the last column, cut to the bounds: the tile's pixels.
  EXPECT_EQ(drawnPixels(CGRectMake(256, 0, 44, 200)), 44 * 200);
  // One tile to the right of, below, left of and above the 300 x 200 picture, whose grid is one
  // row of two columns.
  for (CGRect clip : {CGRectMake(512, 0, 256, 256), CGRectMake(0, 256, 256, 256), CGRectMake(-256, 0, 256, 256),
                      CGRectMake(0, -256, 256, 256)})
    EXPECT_EQ(drawnPixels(clip), 0) << clip.origin.x << "," << clip.origin.y;
}

TEST_F(HXLViewTest, DrawnTileByTileALargePictureGivesItsOwnPixels) {
  // Neither side is a multiple of 256, so the comparison covers the narrow edge tiles as well: 188
  // pixels wide and 8 high.
  auto picture = pattern(700, 520);
  auto view = viewWith(picture, CGRectMake(0, 0, 700, 520));
  auto drawn = UIViewRenderer::renderView(*view, 1);
  ASSERT_EQ(drawn->width(), 700);
  EXPECT_EQ(drawn->pixels(), picture->CGImage()->pixels());
}

TEST_F(HXLViewTest, UntilTheNewGridArrivesTheLayerDrawsNothing) {
  auto view = viewWith(pattern(50, 50), CGRectMake(0, 0, 50, 50));
  view->setImage(pattern(60, 60));
  // Checked before the queues run, while the new pass is still pending.
  EXPECT_EQ(layerOf(*view).delegate(), nullptr);
  runUntilIdle();
  EXPECT_EQ(layerOf(*view).delegate(), view->context());
  auto none = std::make_shared<HXLView>();
  none->configurationImage();  // no picture: nothing happens
  runUntilIdle();
  EXPECT_EQ(none->context()->images().size(), 0u);
}

}  // namespace
