/*
 * Tests the brushes that draw from images: stamps, smears and the eraser. Each test draws on a 200
 * x 200 canvas in a window or calls a brush directly, then compares the layers and tracks with
 * what replay makes of them. Assertion failures are collected in a list, so a test can check that
 * a programming error was reported, or that none was. Pattern loads finish later, so the tests run
 * the queues until idle before they look at the result.
 */
#include <gtest/gtest.h>

#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/brushes/HXDrawView.h"
#include "editor/photo/brushes/HXEraserBrush.h"
#include "editor/photo/brushes/HXSmearBrush.h"
#include "editor/photo/brushes/HXStampBrush.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "platform/device/Device.h"
#include "platform/device/RandomSource.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/foundation/NSHashTable.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"

namespace {

// An opaque picture of one colour, four bytes to a pixel. Widening w first keeps the whole product
// in size_t.
std::shared_ptr<UIImage> plain(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
  return UIImage::imageWithCGImage(CGImage::withPixels(w, h, std::move(px)));
}

class HXImageBrushesTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    NSAssertionHandler::setHandler([this](const std::string&, const std::string& r) { failures.push_back(r); });
    canvas = std::make_shared<HXDrawView>(CGRectMake(0, 0, 200, 200));
    window()->addSubview(canvas);
  }
  void TearDown() override {
    // The handler captures the fixture, so it must be gone before the fixture is.
    NSAssertionHandler::setHandler(nullptr);
    HXBrushCache::free();
    UIKitFixture::TearDown();
  }
  static std::shared_ptr<HXStampBrush> heartStamp() {
    auto stamp = std::make_shared<HXStampBrush>();
    stamp->setBundle(HX_mediaEditingBundle());
    stamp->setPatterns({"brush/heart/1@2x.png", "brush/heart/2@2x.png"});
    return stamp;
  }
  std::vector<std::string> failures;
  std::shared_ptr<HXDrawView> canvas;
};

TEST_F(HXImageBrushesTest, StampsKeepTheirDistanceAndStartAgainFromTheFirstPattern) {
  auto stamp = heartStamp();
  auto first = HXStampBrush::cacheImageIndex(0, stamp->patterns(), stamp->bundle());
  auto second = HXStampBrush::cacheImageIndex(1, stamp->patterns(), stamp->bundle());
  ASSERT_TRUE(first && second);
  // With two patterns, index 2 wraps round to the first.
  EXPECT_EQ(HXStampBrush::cacheImageIndex(2, stamp->patterns(), stamp->bundle()), first) << "decoded once, cached";
  EXPECT_EQ(stamp->level(), 3);
  canvas->setBrush(stamp);
  // Stamps are 5 x 4 = 20 wide and need 21 between them.
  Device::current().touchscreen().drag({{10, 50}, {15, 50}, {30, 50}, {36, 50}, {60, 50}});
  // The stamp at 15 comes first. 30 is only 15 away and is skipped, 36 is exactly 21 away and is
  // accepted, and 60 is 24 further on, which makes three stamps.
  ASSERT_EQ(canvas->count(), 1u);
  auto layer = canvas->layer()->sublayers()[0];
  ASSERT_EQ(layer->sublayers().size(), 3u) << "the touch-down point gets no stamp; 30 is too close to 15";
  EXPECT_EQ(layer->sublayers()[0]->contents(), first);
  EXPECT_EQ(layer->sublayers()[1]->contents(), second);
  // The stamp is centred on its point: (15, 50) less half of 20 gives the corner (5, 40).
  EXPECT_EQ(layer->sublayers()[0]->frame(), CGRectMake(5, 40, 20, 20));
  // The skipped points are not in the track either, so replay can place a stamp at every point it
  // reads.
  EXPECT_EQ(canvas->data()->HXDrawViewData[0].allPoints, (std::vector<std::string>{"{15, 50}", "{36, 50}", "{60, 50}"}));

  Device::current().touchscreen().drag({{10, 100}, {20, 100}});
  // Both strokes have the same level, so the newer one is the last sublayer.
  EXPECT_EQ(canvas->layer()->sublayers().back()->sublayers()[0]->contents(), first) << "a new stroke starts again";
}

// Replay puts a stamp on every one of the five points, the first included, and takes the patterns
// in turn: 1, 2, 1, 2, 1.
TEST_F(HXImageBrushesTest, AStampReplayCyclesThePatternsAndAStrokeWithoutStampsLeavesNoTrace) {
  HXBrushTrack track;
  track.className = "HXStampBrush";
  track.allPoints = {"{10, 10}", "{40, 10}", "{70, 10}", "{100, 10}", "{130, 10}"};
  track.lineWidth = 5;
  track.stampPatterns = std::vector<std::string>{"brush/heart/1@2x.png", "brush/heart/2@2x.png"};
  track.stampScale = 4;
  track.bundle = HX_mediaEditingBundle();
  auto layer = HXBrush::drawLayerWithTrackDict(track);
  ASSERT_TRUE(layer);
  ASSERT_EQ(layer->sublayers().size(), 5u);
  auto a = layer->sublayers()[0]->contents(), b = layer->sublayers()[1]->contents();
  EXPECT_NE(a, b);
  EXPECT_EQ(layer->sublayers()[2]->contents(), a);
  EXPECT_EQ(layer->sublayers()[3]->contents(), b);
  EXPECT_EQ(layer->sublayers()[4]->contents(), a);

  // Without patterns the finger's move is still accepted, so the stroke ends with no track and the
  // canvas has to take its layer out again.
  auto empty = std::make_shared<HXStampBrush>();
  canvas->setBrush(empty);
  Device::current().touchscreen().drag({{10, 50}, {60, 50}});
  EXPECT_EQ(canvas->count(), 0u);
  EXPECT_TRUE(canvas->layer()->sublayers().empty()) << "no track, so no layer either";
}

TEST_F(HXImageBrushesTest, SmearStampsOffTheCanvasAreUncolouredAndOnItTakeThePictureColour) {
  // A fixed seed makes the random numbers the same in every run.
  arc4randomSeed(7);
  auto smear = HXSmearBrush::initWithImageName("brush/EditImageSmearBrush@2x.png");
  smear->setBundle(HX_mediaEditingBundle());
  EXPECT_EQ(smear->lineWidth(), 100);
  smear->setLineWidth(20);
  // Used without a canvas and before any picture is loaded, so there is no colour to take.
  // Touch-down alone places no stamp; the single one comes from addPoint.
  auto loose = smear->createDrawLayerWithPoint({50, 50});
  smear->addPoint({80, 50});
  ASSERT_EQ(loose->sublayers().size(), 1u);
  EXPECT_TRUE(loose->sublayers()[0]->contents()) << "the stamp image itself";
  EXPECT_FALSE(loose->sublayers()[0]->mask());
  EXPECT_EQ(smear->allTracks()->smearPoints->at(0).angle, 270) << "moving right: 360 - 90";
  EXPECT_FALSE(smear->allTracks()->smearPoints->at(0).color);
  EXPECT_TRUE(failures.empty()) << "no colour was asked for";

  std::vector<bool> answers;
  HXSmearBrush::loadBrushImage(plain(200, 200, 0, 200, 0), CGSizeMake(200, 200), true,
                               [&](bool ok) { answers.push_back(ok); });
  // The load works on another queue, so its answer is there only after this.
  runUntilIdle();
  ASSERT_EQ(answers, std::vector<bool>{true});
  EXPECT_TRUE(HXSmearBrush::smearBrushCache());
  canvas->setBrush(smear);
  Device::current().touchscreen().drag({{100, 100}, {120, 100}, {140, 110}});
  ASSERT_EQ(canvas->count(), 1u);
  auto stamps = canvas->layer()->sublayers()[0]->sublayers();
  // Three touch points give two stamps, because the first only sets the starting place.
  ASSERT_EQ(stamps.size(), 2u);
  EXPECT_TRUE(stamps[0]->mask()) << "a colour layer masked by the stamp shape";
  EXPECT_NEAR(stamps[0]->backgroundColor()->green, 200 / 255.0, 1e-9);
  auto track = canvas->data()->HXDrawViewData[0];
  ASSERT_EQ(track.smearPoints->size(), 2u);
  auto replayed = HXBrush::drawLayerWithTrackDict(track);
  ASSERT_TRUE(replayed);
  // Frames must match exactly, while the turn is allowed a small difference.
  EXPECT_EQ(replayed->sublayers()[1]->frame(), stamps[1]->frame());
  EXPECT_NEAR(replayed->sublayers()[1]->affineTransform().b, stamps[1]->affineTransform().b, 1e-6)
      << "the same turn, read back at single precision";
}

TEST_F(HXImageBrushesTest, AnEraserLoadRecoloursEveryEraserLayerAndUndoForgetsOne) {
  HXEraserBrush brush;
  EXPECT_EQ(brush.lineWidth(), 9);
  // No pattern has been loaded yet, so asking for the colour reports one failure and no layer is
  // made.
  EXPECT_EQ(brush.createDrawLayerWithPoint({1, 1}), nullptr);
  EXPECT_EQ(failures, std::vector<std::string>{
                          "call HXEraserBrush loadBrushImage:radius:canvasSize:useCache:complete: method."});
  HXEraserBrush::loadEraserImage(plain(200, 200, 255, 0, 0), CGSizeMake(200, 200), true, nullptr);
  runUntilIdle();
  ASSERT_TRUE(HXEraserBrush::eraserBrushCache());
  canvas->setBrush(std::make_shared<HXEraserBrush>());
  Device::current().touchscreen().drag({{10, 10}, {90, 10}});
  auto track = canvas->data()->HXDrawViewData[0];
  // This canvas has to stay alive until the end: the table holds layers weakly, and only the
  // canvas keeps the replayed one.
  auto other = std::make_shared<HXDrawView>(CGRectMake(0, 0, 200, 200));
  other->setData(canvas->data());
  EXPECT_EQ(HXEraserBrush::imageLayers()->count(), 2u) << "the live and the replayed stroke";

  // Caching is turned off here so that the blue picture replaces the red pattern loaded before.
  HXEraserBrush::loadEraserImage(plain(200, 200, 0, 0, 255), CGSizeMake(200, 200), false, nullptr);
  runUntilIdle();
  auto blue = brush.lineColor();
  ASSERT_TRUE(blue && blue->patternImage);
  EXPECT_EQ(blue->patternImage->pixelAt(5, 5)[2], 255);
  // Covers the drawn and the replayed stroke alike, though they are on different canvases and were
  // made with the red pattern.
  for (const auto& layer : HXEraserBrush::imageLayers()->allObjects())
    EXPECT_EQ(std::static_pointer_cast<CAShapeLayer>(layer)->strokeColor(), blue);

  // Undo lets go of the canvas's references to the layer, so it drops out of the weak table by
  // itself and the count goes from 2 to 1.
  canvas->undo();
  EXPECT_EQ(HXEraserBrush::imageLayers()->count(), 1u);
}

}  // namespace
