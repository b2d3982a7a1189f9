/*
 * Tests the canvas both through simulated touches and through tracks handed to it directly. The
 * fixture puts a 100 x 100 canvas with a paint brush into a window, so drags and taps reach it as
 * touch events. The checks then compare stroke counts, sublayers, track data and rendered pixels.
 * The restore tests need no finger: they build tracks by hand and pass them to setData.
 */
#include "editor/photo/brushes/HXDrawView.h"

#include <gtest/gtest.h>

#include "editor/photo/brushes/CALayerHXBrush.h"
#include "editor/photo/brushes/HXBrush.h"
#include "editor/photo/brushes/HXBrushCache.h"
#include "editor/photo/brushes/HXPaintBrush.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIViewRenderer.h"

namespace {

using Pixel = std::array<uint8_t, 4>;

class HXDrawViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    canvas = std::make_shared<HXDrawView>(CGRectMake(0, 0, 100, 100));
    window()->addSubview(canvas);
    brush = std::make_shared<HXPaintBrush>();
    canvas->setBrush(brush);
  }
  void TearDown() override {
    HXBrushCache::free();
    UIKitFixture::TearDown();
  }
  void drag(std::vector<Touchscreen::Point> path) { Device::current().touchscreen().drag(path); }
  // A red horizontal line from x = 10 to x = 90, 5 wide. The height is cut to a whole number, and
  // the level keeps its default, which the restore test needs to be below the stamp's 3.
  HXBrushTrack paintTrack(double y) {
    HXBrushTrack t;
    t.className = "HXPaintBrush";
    t.allPoints = {"{10, " + std::to_string(int(y)) + "}", "{90, " + std::to_string(int(y)) + "}"};
    t.lineWidth = 5;
    t.paintLineColor = UIColor::redColor();
    return t;
  }

  std::shared_ptr<HXDrawView> canvas;
  std::shared_ptr<HXPaintBrush> brush;
};

// With two points the path runs from (10, 50) to the mid-point (20, 50). Half the width of 5 is
// added by the cap, so paint ends near x = 22.5 and x = 26 must be clear. The track still holds
// both touch points unshortened.
TEST_F(HXDrawViewTest, AStrokeEndsHalfWayBetweenItsLastTwoPoints) {
  int began = 0, ended = 0;
  canvas->setDrawBegan([&] { ++began; });
  canvas->setDrawEnded([&] { ++ended; });
  brush->setLineWidth(5);
  drag({{10, 50}, {30, 50}});
  EXPECT_EQ(began, 1);
  EXPECT_EQ(ended, 1);
  ASSERT_EQ(canvas->count(), 1u);
  EXPECT_EQ(canvas->layer()->sublayers().size(), 1u);
  auto shot = UIViewRenderer::renderView(*canvas, 1);
  EXPECT_EQ(shot->pixelAt(20, 50), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(shot->pixelAt(26, 50)[3], 0) << "the path stops at the mid-point (20, 50) plus the round cap";
  auto data = canvas->data();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->HXDrawViewData[0].allPoints, (std::vector<std::string>{"{10, 50}", "{30, 50}"}));
  EXPECT_EQ(data->HXDrawViewData[0].className, "HXPaintBrush");
}

TEST_F(HXDrawViewTest, TapsAndTwoFingersLeaveNothing) {
  Device::current().touchscreen().tap({40, 40});
  EXPECT_EQ(canvas->count(), 0u);
  EXPECT_TRUE(canvas->layer()->sublayers().empty());
  EXPECT_TRUE(canvas->TEST_layers().empty());
  EXPECT_FALSE(canvas->data());

  auto& screen = Device::current().touchscreen();
  // Both fingers are down before either moves. If they reach the canvas one at a time, the first
  // makes a layer and the second takes it out; if together, no layer is made. The moves after that
  // find neither flag set.
  screen.send({{101, TouchSample::Began, 20, 20}, {102, TouchSample::Began, 60, 60}});
  screen.send({{101, TouchSample::Moved, 30, 20}, {102, TouchSample::Moved, 70, 60}});
  screen.send({{101, TouchSample::Ended, 30, 20}, {102, TouchSample::Ended, 70, 60}});
  EXPECT_EQ(canvas->count(), 0u);
  EXPECT_TRUE(canvas->layer()->sublayers().empty());
}

// The second point equals the brush's current one, so the canvas never enters the drawing state
// and drawBegan_ is not called.
TEST_F(HXDrawViewTest, AMoveToTheLastPointIsNoMove) {
  int began = 0;
  canvas->setDrawBegan([&] { ++began; });
  drag({{10, 10}, {10, 10}});
  EXPECT_EQ(began, 0);
  EXPECT_FALSE(canvas->isDrawing());
  EXPECT_EQ(canvas->count(), 0u) << "no accepted move: handled as a tap";
  EXPECT_TRUE(canvas->layer()->sublayers().empty());
}

TEST_F(HXDrawViewTest, RestoringPlacesByLevelAddsToWhatIsThereAndUndoesTheLast) {
  HXBrushTrack stamp;
  stamp.className = "HXStampBrush";
  stamp.allPoints = {"{50, 50}"};
  stamp.lineWidth = 5;
  stamp.level = 3;
  stamp.stampPatterns = std::vector<std::string>{"brush/heart/1@2x.png"};
  stamp.stampScale = 4;
  stamp.stampSpacing = 1;
  HXDrawViewData data{{paintTrack(20), stamp}};

  auto fresh = std::make_shared<HXDrawView>(CGRectMake(0, 0, 100, 100));
  fresh->setData(data);
  ASSERT_EQ(fresh->layer()->sublayers().size(), 2u);
  EXPECT_EQ(hx_level(fresh->layer()->sublayers()[0]), 3) << "the stamp (level 3) lies beneath the paint stroke";
  // Drawing order and stroke order differ: the stamp is second in the data, so it is second in
  // layerArray_, yet its level puts it at sublayer index 0.
  EXPECT_EQ(fresh->layer()->sublayers()[0], fresh->TEST_layers()[1]);

  fresh->setData(data);
  EXPECT_EQ(fresh->count(), 4u);
  EXPECT_EQ(fresh->layer()->sublayers().size(), 4u) << "restoring twice shows every stroke twice";
  // The strokes are now paint, stamp, paint, stamp. Index 3 is the newer stamp, which lies at
  // sublayer index 1, directly above the older one, so undo has to go by stroke order and not by
  // what is on top.
  const auto lastStamp = fresh->TEST_layers()[3];
  fresh->undo();
  EXPECT_EQ(fresh->count(), 3u);
  for (const auto& l : fresh->layer()->sublayers()) EXPECT_NE(l, lastStamp) << "undo removes the last restored stroke";

  // Restoring nothing adds nothing and does not clear the strokes already there either.
  fresh->setData(std::nullopt);
  fresh->setData(HXDrawViewData{});
  EXPECT_EQ(fresh->count(), 3u);
}

// Neither an unknown class name nor the base class itself gives a layer. The canvas still counts
// such a track and puts an empty layer in its place.
TEST_F(HXDrawViewTest, TracksOfUnknownKindsReplayAsEmptyPlacesThatUndoRemoves) {
  HXBrushTrack stranger = paintTrack(30);
  stranger.className = "NSFileManager";
  HXBrushTrack base = paintTrack(40);
  base.className = "HXBrush";
  EXPECT_EQ(HXBrush::drawLayerWithTrackDict(stranger), nullptr);
  EXPECT_EQ(HXBrush::drawLayerWithTrackDict(base), nullptr);

  canvas->setData(HXDrawViewData{{paintTrack(20), stranger}});
  EXPECT_EQ(canvas->count(), 2u);
  EXPECT_EQ(canvas->layer()->sublayers().size(), 2u);
  auto paintLayer = canvas->TEST_layers()[0];
  canvas->undo();
  ASSERT_EQ(canvas->layer()->sublayers().size(), 1u);
  EXPECT_EQ(canvas->layer()->sublayers()[0], paintLayer) << "undo took the empty place, not the paint stroke";
}

TEST_F(HXDrawViewTest, TheBaseBrushIsNeverUsedDirectly) {
  std::vector<std::string> reasons;
  NSAssertionHandler::setHandler([&](const std::string&, const std::string& reason) { reasons.push_back(reason); });
  HXBrush base;
  EXPECT_EQ(base.createDrawLayerWithPoint(CGPointMake(1, 2)), nullptr);
  // The handler refers to the local vector, so it is removed before the test ends.
  NSAssertionHandler::setHandler(nullptr);
  EXPECT_EQ(reasons, (std::vector<std::string>{"Use subclasses of HXBrush."}));
  EXPECT_TRUE(HXBrush::sharedCIContext());
}

// Both the count and the sublayers are checked, because a layer left without a track would put
// undo out of step.
TEST_F(HXDrawViewTest, ABrushWithoutColourStartsNoStroke) {
  brush->setLineColor(std::nullopt);
  drag({{10, 10}, {40, 10}});
  EXPECT_EQ(canvas->count(), 0u);
  EXPECT_TRUE(canvas->layer()->sublayers().empty());
}

}  // namespace
