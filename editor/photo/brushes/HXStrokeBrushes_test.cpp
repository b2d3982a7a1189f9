/*
 * Drives the pen, marker, highlight and chalk brushes directly, without a canvas, and compares
 * live layers with those replayed from their tracks. A helper plays touch-down and the moves and
 * returns the live layer, after which the track is taken from the same brush. Line caps, widths,
 * colours and paths are read from the layers, so nothing is rendered. The chalk test also looks at
 * the pixels of the tinted pattern.
 */
#include <gtest/gtest.h>

#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/brushes/HXChalkBrush.h"
#include "editor/photo/brushes/HXFluorescentBrush.h"
#include "editor/photo/brushes/HXHighlightBrush.h"
#include "editor/photo/brushes/HXPaintBrush.h"
#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIKitFixture.h"

namespace {

class HXStrokeBrushesTest : public UIKitFixture {
 protected:
  void TearDown() override {
    // Tinted textures live in the shared cache and would otherwise carry over into the next test.
    HXBrushCache::free();
    UIKitFixture::TearDown();
  }
  // Touch-down and moves, as a canvas drives a brush.
  static std::shared_ptr<CALayer> stroke(HXBrush& brush, std::vector<CGPoint> points) {
    // The first point only opens the stroke, so the list must not be empty; the layer is null when
    // the brush has no colour.
    auto layer = brush.createDrawLayerWithPoint(points.front());
    for (size_t i = 1; i < points.size(); ++i) brush.addPoint(points[i]);
    return layer;
  }
};

TEST_F(HXStrokeBrushesTest, OneMoveEndsAtTheMidPointAndReplayGivesTheSamePath) {
  HXPaintBrush brush;
  auto layer = std::static_pointer_cast<CAShapeLayer>(stroke(brush, {{10, 10}, {30, 50}}));
  // Halfway between (10, 10) and (30, 50) is (20, 30): the path stops short of the finger, so that
  // the next move can curve on from there.
  EXPECT_EQ(CGPathGetCurrentPoint(layer->path()).x, 20);
  EXPECT_EQ(CGPathGetCurrentPoint(layer->path()).y, 30);
  brush.addPoint({60, 20});
  brush.addPoint({61, 80});
  auto track = brush.allTracks();
  ASSERT_TRUE(track);
  EXPECT_EQ(track->paintLineColor, UIColor::redColor());
  auto replayed = std::dynamic_pointer_cast<CAShapeLayer>(HXPaintBrush::drawLayerWithTrackDict(*track));
  ASSERT_TRUE(replayed);
  // Replay builds its path from the recorded points in one go, so equality shows that it smooths
  // just as the move-by-move drawing does.
  EXPECT_EQ(replayed->path(), layer->path());
  EXPECT_EQ(replayed->lineCap(), CGLineCap::Round);
  EXPECT_EQ(replayed->lineJoin(), CGLineJoin::Round);
  EXPECT_EQ(replayed->lineWidth(), 5);
}

TEST_F(HXStrokeBrushesTest, MarkerStrokesAreHalfOpaqueWithSquareEndsAlsoAfterReplay) {
  HXFluorescentBrush marker;
  EXPECT_EQ(marker.lineWidth(), 22.5);
  marker.setLineColor(UIColor::blueColor());
  // The getter returns the colour with its alpha already halved, so what was set is not what is
  // read back.
  EXPECT_EQ(marker.lineColor(), UIColor::blueColor().colorWithAlphaComponent(0.5));
  auto live = std::static_pointer_cast<CAShapeLayer>(stroke(marker, {{10, 10}, {50, 10}}));
  EXPECT_EQ(live->lineCap(), CGLineCap::Square);
  EXPECT_EQ(live->lineJoin(), CGLineJoin::Round);
  auto track = marker.allTracks();
  ASSERT_TRUE(track);
  EXPECT_EQ(track->className, "HXFluorescentBrush");
  // Replaying through the base class needs the class name in the track to reach the marker's
  // maker; the plain pen's maker would give round ends.
  auto replayed = std::static_pointer_cast<CAShapeLayer>(HXBrush::drawLayerWithTrackDict(*track));
  ASSERT_TRUE(replayed);
  EXPECT_EQ(replayed->lineCap(), CGLineCap::Square);
  // Exactly 0.5 also shows that replay does not halve the alpha a second time, which would give
  // 0.25.
  EXPECT_EQ(replayed->strokeColor()->alpha, 0.5);
}

TEST_F(HXStrokeBrushesTest, TheHighlightOutlineLiesBeneathTheCoreAndIsWider) {
  HXHighlightBrush brush;
  EXPECT_EQ(brush.outerLineWidth(), 3.125);
  brush.setLineWidth(4);
  brush.setOuterLineWidth(2.5);
  // Shared by the live and the replayed container. A failed ASSERT leaves only this lambda, so the
  // rest of the test still runs.
  auto check = [](const std::shared_ptr<CALayer>& container) {
    ASSERT_TRUE(container);
    ASSERT_EQ(container->sublayers().size(), 2u);
    // Sublayers are drawn in order, so index 0 lies beneath index 1.
    auto outer = std::static_pointer_cast<CAShapeLayer>(container->sublayers()[0]);
    auto core = std::static_pointer_cast<CAShapeLayer>(container->sublayers()[1]);
    // The outer width is added on both sides of the core: 4 + 2 * 2.5 = 9.
    EXPECT_EQ(outer->lineWidth(), 4 + 2 * 2.5);
    EXPECT_EQ(core->lineWidth(), 4);
    EXPECT_EQ(outer->strokeColor(), UIColor::redColor());
    EXPECT_EQ(core->strokeColor(), UIColor::whiteColor());
    EXPECT_EQ(outer->path(), core->path());
  };
  auto live = stroke(brush, {{10, 10}, {50, 30}, {70, 80}});
  check(live);
  auto track = brush.allTracks();
  ASSERT_TRUE(track);
  EXPECT_EQ(track->highlightOuterLineWidth, 2.5);
  check(HXBrush::drawLayerWithTrackDict(*track));

  // The core still has its colour here; the missing outline colour alone must stop the stroke.
  brush.setOuterLineColor(std::nullopt);
  EXPECT_EQ(brush.createDrawLayerWithPoint({1, 1}), nullptr) << "both colours are needed";
}

TEST_F(HXStrokeBrushesTest, TheChalkTintIsKeptForTheSameColourAndRebuiltForAnother) {
  auto chalk = HXChalkBrush::initWithImageName("brush/EditImageChalkBrush@2x.png");
  chalk->setBundle(HX_mediaEditingBundle());
  EXPECT_EQ(chalk->lineWidth(), 12.5);
  auto first = chalk->lineColor();
  ASSERT_TRUE(first && first->patternImage);
  EXPECT_EQ(chalk->lineColor()->patternImage, first->patternImage) << "reused from the cache";
  // Red is the colour the brush starts with, so setting it again must not cause a new tint.
  // Comparing the image pointers tells a reused pattern from an equal copy.
  chalk->setLineColor(UIColor::redColor());
  EXPECT_EQ(chalk->lineColor()->patternImage, first->patternImage) << "the same colour keeps the tint";
  chalk->setLineColor(UIColor::blueColor());
  auto blue = chalk->lineColor();
  ASSERT_TRUE(blue && blue->patternImage);
  EXPECT_NE(blue->patternImage, first->patternImage);
  // Only where the texture is opaque does the tint show, in the chosen colour.
  const auto& px = blue->patternImage->pixels();
  // The two flags keep the loop from passing emptily: one needs a visible pixel, the other a pixel
  // that is not fully opaque.
  bool sawBlue = false, sawThin = false;
  for (size_t i = 0; i < px.size(); i += 4) {
    if (px[i + 3] < 255) sawThin = true;
    if (px[i + 3] > 0) {
      EXPECT_EQ(px[i], 0);
      // Blue is 255 even at partial alpha because these pixels hold straight alpha; premultiplied
      // ones would show the alpha value instead.
      EXPECT_EQ(px[i + 2], 255);
      sawBlue = true;
    }
  }
  EXPECT_TRUE(sawBlue);
  EXPECT_TRUE(sawThin) << "with the texture's coverage";
  // The comma operator finishes the stroke first, drops its layer, and then takes the track.
  auto track = (stroke(*chalk, {{10, 10}, {50, 10}}), chalk->allTracks());
  ASSERT_TRUE(track);
  EXPECT_EQ(track->paintLineColor, blue) << "the track keeps the tinted pattern";
}

TEST_F(HXStrokeBrushesTest, AChalkBrushWithoutItsTextureDrawsNothing) {
  auto chalk = HXChalkBrush::initWithImageName("brush/NoSuchChalk.png");
  chalk->setBundle(HX_mediaEditingBundle());
  // A texture that cannot be loaded leaves no colour, and touch-down then returns null instead of
  // falling back to a plain line.
  EXPECT_FALSE(chalk->lineColor());
  EXPECT_EQ(chalk->createDrawLayerWithPoint({1, 1}), nullptr);
}

}  // namespace
