// One stroke of each of the nine brushes on one canvas, against a kept reference picture.
#include <gtest/gtest.h>

#include "editor/photo/brushes/HXBlurryBrush.h"
#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/brushes/HXChalkBrush.h"
#include "editor/photo/brushes/HXDrawView.h"
#include "editor/photo/brushes/HXEraserBrush.h"
#include "editor/photo/brushes/HXFluorescentBrush.h"
#include "editor/photo/brushes/HXHighlightBrush.h"
#include "editor/photo/brushes/HXMosaicBrush.h"
#include "editor/photo/brushes/HXSmearBrush.h"
#include "editor/photo/brushes/HXStampBrush.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "platform/device/Device.h"
#include "platform/device/RandomSource.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UIViewRenderer.h"

namespace {

// Diagonal bands of colour, so the splash strokes show what they did to the picture.
std::shared_ptr<UIImage> bands(int w, int h) {
  // Four bytes per pixel, with size_t arithmetic so that the product is not computed in int.
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      // Each band is 12 steps of x + y wide and the pattern repeats every 36: sums 0 to 11 give
      // band 0, 12 to 23 band 1, 24 to 35 band 2, and 36 is band 0 again.
      const int band = ((x + y) / 12) % 3;
      // Each band raises one channel and keeps the others low, so band 0 is (230, 40, 50) and band
      // 1 is (30, 200, 50), all opaque.
      p[0] = band == 0 ? 230 : 30, p[1] = band == 1 ? 200 : 40, p[2] = band == 2 ? 220 : 50, p[3] = 255;
    }
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(px)));
}

class HXBrushesCanvasTest : public UIKitFixture {
 protected:
  void TearDown() override {
    // The loaded patterns sit in the process-wide cache and would otherwise outlive this test.
    HXBrushCache::free();
    UIKitFixture::TearDown();
  }
};

TEST_F(HXBrushesCanvasTest, OneStrokeOfEachBrush) {
  // A fixed seed makes random choices repeat from run to run, which a comparison with a stored
  // picture depends on.
  arc4randomSeed(11);
  const CGSize size{240, 300};
  auto photo = bands(240, 300);
  auto background = std::make_shared<UIView>(CGRect{{0, 0}, size});
  background->setBackgroundColor(UIColor::whiteColor());
  auto canvas = std::make_shared<HXDrawView>(CGRect{{0, 0}, size});
  background->addSubview(canvas);
  window()->addSubview(background);

  // Must come before the loads: they are static calls that construct no brush, and the context
  // exists only once a brush has been made.
  HXPaintBrush probe;  // the shared filter context
  HXBlurryBrush::loadBrushImage(photo, 6, size, true, nullptr);
  HXMosaicBrush::loadBrushImage(photo, 10, size, true, nullptr);
  HXSmearBrush::loadBrushImage(photo, size, true, nullptr);
  HXEraserBrush::loadEraserImage(photo, size, true, nullptr);
  // The loads were given no completion, so this wait lets the background work and its main-queue
  // store finish before a stroke asks for the colours.
  runUntilIdle();

  auto bundle = HX_mediaEditingBundle();
  auto chalk = HXChalkBrush::initWithImageName("brush/EditImageChalkBrush@2x.png");
  auto stamp = std::make_shared<HXStampBrush>();
  stamp->setPatterns({"brush/heart/1@2x.png", "brush/heart/2@2x.png", "brush/heart/3@2x.png"});
  auto smear = HXSmearBrush::initWithImageName("brush/EditImageSmearBrush@2x.png");
  smear->setLineWidth(24);
  auto highlight = std::make_shared<HXHighlightBrush>();
  highlight->setLineWidth(6);
  auto fluorescent = std::make_shared<HXFluorescentBrush>();
  fluorescent->setLineColor(UIColor::greenColor());
  // The array order is also the drawing order, top to bottom; the eraser comes last.
  std::shared_ptr<HXBrush> brushes[] = {std::make_shared<HXPaintBrush>(), highlight, chalk, fluorescent,
                                        std::make_shared<HXBlurryBrush>(), std::make_shared<HXMosaicBrush>(),
                                        stamp, smear, std::make_shared<HXEraserBrush>()};
  // Strokes start at 20, 51 and so on down to 268. The lowest drag point is then 280, still inside
  // the height of 300.
  double y = 20;
  for (const auto& brush : brushes) {
    // The bundle is set before the brush draws because image names are looked up in it; the chalk
    // brush, for one, reads it when its colour is first needed.
    brush->setBundle(bundle);
    canvas->setBrush(brush);
    Device::current().touchscreen().drag({{20, y}, {80, y + 12}, {140, y - 6}, {220, y + 8}});
    // A drag reaches at most 12 below its start and the next one at most 6 above its own, so the
    // paths of neighbouring strokes stay at least 13 apart.
    y += 31;
  }
  // Stops the test here if a stroke is missing, before the picture comparison could fail with a
  // less direct message.
  ASSERT_EQ(canvas->count(), 9u);
  // Rendering the white background view rather than the canvas alone puts a known colour behind
  // the strokes; scale 1 gives a 240 by 300 picture.
  auto shot = UIViewRenderer::renderView(*background, 1);
  EXPECT_LT(UISnapshotDifferingShareFromReference(*shot, "testdata/nine-brushes.png", 8), 0.002);
}

}  // namespace
