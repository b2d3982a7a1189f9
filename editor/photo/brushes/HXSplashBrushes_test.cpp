/*
 * Exercises the blur and mosaic brushes from pattern load to drawn stroke and replay. Loads finish
 * only when the fixture runs its queues until idle, so each test that needs a pattern does that
 * before drawing. Programming errors are collected in a list instead of stopping the run, which
 * lets tests compare the exact messages. The pattern cache is shared by all brushes, so it is
 * emptied after each test.
 */
#include <gtest/gtest.h>

#include "editor/photo/brushes/HXBlurryBrush.h"
#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/brushes/HXDrawView.h"
#include "editor/photo/brushes/HXMosaicBrush.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIViewRenderer.h"

namespace {

// A picture with a red top half and a blue bottom half.
std::shared_ptr<UIImage> redOverBlue(int size) {
  std::vector<uint8_t> px(size_t(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &px[(size_t(y) * size + x) * 4];
      // The halves differ in red and blue only, so a flipped picture or swapped channels would
      // both show up in a single pixel.
      p[0] = y < size / 2 ? 255 : 0, p[1] = 0, p[2] = y < size / 2 ? 0 : 255, p[3] = 255;
    }
  return UIImage::imageWithCGImage(CGImage::withPixels(size, size, std::move(px)));
}

class HXSplashBrushesTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    // The handler captures this fixture, so TearDown has to remove it before the object goes away.
    NSAssertionHandler::setHandler([this](const std::string&, const std::string& r) { failures.push_back(r); });
  }
  void TearDown() override {
    NSAssertionHandler::setHandler(nullptr);
    HXBrushCache::free();
    UIKitFixture::TearDown();
  }
  std::vector<std::string> failures;
};

TEST_F(HXSplashBrushesTest, ABlurStrokeShowsThePictureTheRightWayUp) {
  HXBlurryBrush brush;  // the first brush makes the shared filter context
  std::vector<bool> answers;
  // The completion writes to a local vector by reference; running until idle below lets it arrive
  // while that vector still exists.
  HXBlurryBrush::loadBrushImage(redOverBlue(200), 5, CGSizeMake(200, 200), true, [&](bool ok) { answers.push_back(ok); });
  EXPECT_TRUE(answers.empty()) << "the pattern is made off the main thread";
  runUntilIdle();
  ASSERT_EQ(answers, std::vector<bool>{true});
  EXPECT_TRUE(HXBlurryBrush::blurryBrushCache());

  auto canvas = std::make_shared<HXDrawView>(CGRectMake(0, 0, 200, 200));
  window()->addSubview(canvas);
  canvas->setBrush(std::make_shared<HXBlurryBrush>());
  // The path runs through mid-points: the first move reaches x = 100 and the second, one pixel
  // down, carries it on to x = 180. The pixels checked at x = 60 therefore lie well inside the
  // line.
  Device::current().touchscreen().drag({{20, 30}, {180, 30}, {180, 31}});
  ASSERT_EQ(canvas->count(), 1u);
  auto shot = UIViewRenderer::renderView(*canvas, 1);
  // Row 30 is in the red half, 70 rows from the colour change, so a blur of radius 5 leaves it
  // nearly pure red. An upside-down pattern would give blue.
  const auto px = shot->pixelAt(60, 30);
  EXPECT_GT(px[0], 200);
  EXPECT_LT(px[2], 50);
  // Half of 25 is 12.5, so the stroke around y = 30 reaches about y = 42 and covers row 40.
  EXPECT_GT(shot->pixelAt(60, 40)[3], 200) << "the stroke is 25 wide";
  EXPECT_EQ(shot->pixelAt(60, 100)[3], 0) << "nothing outside the stroke";
  EXPECT_TRUE(failures.empty());

  HXBlurryBrush::loadBrushImage(nullptr, 5, CGSizeMake(200, 200), true, [&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, (std::vector<bool>{true, true})) << "cached: YES at once, no work";
}

TEST_F(HXSplashBrushesTest, LoadsWithoutAPictureAnswerAtOnceAndUseCacheNoDropsTheOld) {
  HXMosaicBrush brush;
  std::vector<bool> answers;
  auto note = [&](bool ok) { answers.push_back(ok); };
  // With neither a cached pattern nor a picture there is nothing to do, and the answer comes
  // before any queue is run.
  HXMosaicBrush::loadBrushImage(nullptr, 15, CGSizeMake(50, 50), true, note);
  EXPECT_EQ(answers, std::vector<bool>{false});
  HXMosaicBrush::loadBrushImage(redOverBlue(40), 15, CGSizeMake(50, 50), true, nullptr);  // no completion: fine
  runUntilIdle();
  EXPECT_TRUE(HXMosaicBrush::mosaicBrushCache());
  // The same call with the cache allowed would answer true here, since a pattern is present by
  // now.
  HXMosaicBrush::loadBrushImage(nullptr, 15, CGSizeMake(50, 50), false, note);
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_FALSE(HXMosaicBrush::mosaicBrushCache()) << "use-cache NO dropped the old pattern first";
}

TEST_F(HXSplashBrushesTest, WithoutAPatternTheSplashBrushesDrawNothingAndRefuseColours) {
  HXBlurryBrush blur;
  HXMosaicBrush mosaic;
  EXPECT_EQ(blur.createDrawLayerWithPoint({1, 1}), nullptr);
  mosaic.setLineColor(UIColor::redColor());
  EXPECT_EQ(blur.level(), 5);
  EXPECT_EQ(mosaic.lineWidth(), 25);
  // The order matters: the blur brush complains when touch-down asks for its colour, then the
  // mosaic brush when a colour is set. Reading level and width adds no message.
  EXPECT_EQ(failures, (std::vector<std::string>{
                          "call HXBlurryBrush loadBrushImage:radius:canvasSize:useCache:complete: method.",
                          "HXMosaicBrush cann't set line color."}));
}

TEST_F(HXSplashBrushesTest, ReplayPutsTheTrackPatternBackIntoTheCache) {
  HXMosaicBrush brush;
  HXMosaicBrush::loadBrushImage(redOverBlue(40), 4, CGSizeMake(40, 40), true, nullptr);
  runUntilIdle();
  auto layer = brush.createDrawLayerWithPoint({5, 5});
  brush.addPoint({30, 5});
  auto track = brush.allTracks();
  ASSERT_TRUE(track && track->paintLineColor && track->paintLineColor->patternImage);
  // Emptying the cache leaves the track as the holder of the pattern, as when a saved drawing is
  // opened again.
  HXBrushCache::free();
  EXPECT_FALSE(HXMosaicBrush::mosaicBrushCache());
  // Goes through the base class, so it also checks that the track finds its way to the mosaic
  // brush's own replay.
  auto replayed = std::dynamic_pointer_cast<CAShapeLayer>(HXBrush::drawLayerWithTrackDict(*track));
  ASSERT_TRUE(replayed);
  EXPECT_TRUE(HXMosaicBrush::mosaicBrushCache()) << "drawing can go on after a restore";
  EXPECT_EQ(replayed->strokeColor(), track->paintLineColor);
}

}  // namespace
