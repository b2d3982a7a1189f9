/*
 * Tests shape layers by rendering a small view and reading single pixels, and tests the sublayer
 * and animation rules on plain layers. The fixture's advance moves the clock by hand, so an
 * animation can be stopped exactly halfway. Delegate calls are gathered in StopRecorder and
 * compared as a list, which also shows their order and that none comes twice. Each renderView call
 * draws the state of that moment, so a test may change a layer and render again.
 */
#include "platform/ui/CAShapeLayer.h"

#include <gtest/gtest.h>

#include "platform/ui/CAAnimationDelegate.h"
#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
using Pixel = std::array<uint8_t, 4>;
constexpr Pixel kClear{0, 0, 0, 0}, kRed{255, 0, 0, 255};

// Keeps plain pointers just to tell the animations apart; the tests hold the animations
// themselves.
struct StopRecorder : CAAnimationDelegate {
  std::vector<std::pair<CAAnimation*, bool>> stops;
  void animationDidStop(CAAnimation& animation, bool finished) override { stops.push_back({&animation, finished}); }
};

class CAShapeLayerTest : public UIKitFixture {
 protected:
  // A 40 x 40 view holding one shape layer over its whole bounds.
  std::shared_ptr<CAShapeLayer> shapeIn(std::shared_ptr<UIView>& view) {
    // Handed back through the parameter because the test renders the view, whose own layer holds
    // the shape as a sublayer.
    view = std::make_shared<UIView>(CGRectMake(0, 0, 40, 40));
    auto shape = std::make_shared<CAShapeLayer>();
    shape->setFrame(view->bounds());
    view->layer()->addSublayer(shape);
    return shape;
  }
};

TEST_F(CAShapeLayerTest, TheEvenOddRuleLeavesTheInnerFigureClear) {
  std::shared_ptr<UIView> view;
  auto shape = shapeIn(view);
  CGPath path;
  CGPathAddRect(path, CGRectMake(0, 0, 40, 40));
  // The centre now lies inside two figures and the corner (2, 2) inside one. Even-odd leaves the
  // count of two clear and fills the count of one; non-zero fills both.
  CGPathAddArc(path, 20, 20, 10, 0, 2 * M_PI, false);
  shape->setPath(path);
  shape->setFillColor(UIColor::redColor());
  auto nonZero = UIViewRenderer::renderView(*view);
  EXPECT_EQ(nonZero->pixelAt(20, 20), kRed);
  shape->setFillRule(kCAFillRuleEvenOdd);
  auto evenOdd = UIViewRenderer::renderView(*view);
  EXPECT_EQ(evenOdd->pixelAt(20, 20), kClear);
  EXPECT_EQ(evenOdd->pixelAt(2, 2), kRed);
  EXPECT_EQ(evenOdd->pixelAt(20, 8), kRed);  // just outside the circle's top
}

TEST_F(CAShapeLayerTest, AStrokeFollowsTheLinesAndTheFrameMovesTheLayer) {
  std::shared_ptr<UIView> view;
  auto shape = shapeIn(view);
  // The path is in the layer's own coordinates, so a frame at x = 10 puts the line at x 10 to 30.
  // With width 4 about y = 20 it covers rows 18 to 22, which include 19 but not 25.
  shape->setFrame(CGRectMake(10, 0, 30, 40));
  CGPath path;
  CGPathAddLines(path, {CGPointMake(0, 20), CGPointMake(20, 20)});
  shape->setPath(path);
  // The default fill is black, so it has to be taken away to leave the stroke alone.
  shape->setFillColor(std::nullopt);
  shape->setStrokeColor(UIColor::redColor());
  shape->setLineWidth(4);
  auto image = UIViewRenderer::renderView(*view);
  EXPECT_EQ(image->pixelAt(20, 19), kRed);
  EXPECT_EQ(image->pixelAt(5, 19), kClear);   // left of the layer's frame
  EXPECT_EQ(image->pixelAt(20, 25), kClear);  // off the line
}

TEST_F(CAShapeLayerTest, SublayersJoinAndLeaveOneSuperlayer) {
  auto a = std::make_shared<CALayer>(), b = std::make_shared<CALayer>(), child = std::make_shared<CALayer>();
  a->addSublayer(child);
  // Index 5 in an empty list is clamped to 0. The child leaves a first, so it is never in two
  // lists.
  b->insertSublayer(child, 5);
  EXPECT_TRUE(a->sublayers().empty());
  ASSERT_EQ(b->sublayers().size(), 1u);
  EXPECT_EQ(child->superlayer(), b);
  child->removeFromSuperlayer();
  EXPECT_TRUE(b->sublayers().empty());
  EXPECT_EQ(child->superlayer(), nullptr);
}

TEST_F(CAShapeLayerTest, AnAnimationStopsFinishedWhenItsTimeIsUpAndStaysUnlessRemovedOnCompletion) {
  auto layer = std::make_shared<CALayer>();
  auto recorder = std::make_shared<StopRecorder>();
  auto kept = CABasicAnimation::animationWithKeyPath("opacity");
  kept->setFromValue(0.0);
  kept->setToValue(1.0);
  kept->setRemovedOnCompletion(false);
  kept->setDelegate(recorder);
  // No duration is set, and the checks below rely on a run of 0.25 s: after 0.125 s the opacity is
  // 0.5, and after as much again the animation has finished.
  layer->addAnimation(kept, "fade");
  advance(0.125);
  EXPECT_DOUBLE_EQ(layer->presentationOpacity(), 0.5);
  EXPECT_TRUE(recorder->stops.empty());
  advance(0.125);
  ASSERT_EQ(recorder->stops.size(), 1u);
  EXPECT_EQ(recorder->stops[0], std::make_pair(static_cast<CAAnimation*>(kept.get()), true));
  // Kept under its key because it is not removed on completion, though its delegate has been told.
  EXPECT_EQ(layer->animationForKey("fade"), kept);
  EXPECT_DOUBLE_EQ(layer->presentationOpacity(), 1.0);  // finished: the model value shows

  auto dropped = CABasicAnimation::animationWithKeyPath("opacity");
  dropped->setDuration(1);
  layer->addAnimation(dropped, "other");
  advance(1);
  EXPECT_EQ(layer->animationForKey("other"), nullptr);
  // Both animations have finished by now; only the one removed on completion has left the list.
  EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"fade"}));
}

TEST_F(CAShapeLayerTest, ReplacedOrRemovedAnimationsStopUnfinishedOnce) {
  auto layer = std::make_shared<CALayer>();
  auto recorder = std::make_shared<StopRecorder>();
  auto first = CABasicAnimation::animationWithKeyPath("path"), second = CABasicAnimation::animationWithKeyPath("path");
  first->setDelegate(recorder);
  second->setDelegate(recorder);
  layer->addAnimation(first, "k");
  // The same key again: the first animation is told "not finished" here, before
  // removeAllAnimations stops the second.
  layer->addAnimation(second, "k");
  EXPECT_EQ(layer->animationForKey("k"), second);
  layer->removeAllAnimations();
  // Runs the clock past the time both would have ended, to show that their cancelled timers tell
  // the delegate nothing more.
  advance(1);
  EXPECT_EQ(recorder->stops, (std::vector<std::pair<CAAnimation*, bool>>{{first.get(), false}, {second.get(), false}}));
}

TEST_F(CAShapeLayerTest, APathAnimationDrawsThePathOnItsWay) {
  std::shared_ptr<UIView> view;
  auto shape = shapeIn(view);
  CGPath from, to;
  CGPathAddRect(from, CGRectMake(0, 0, 10, 10));
  CGPathAddRect(to, CGRectMake(20, 20, 10, 10));
  shape->setFillColor(UIColor::redColor());
  // The model path is the end path from the start, so only the running animation can draw the
  // square anywhere else.
  shape->setPath(to);
  auto animation = CABasicAnimation::animationWithKeyPath("path");
  animation->setFromValue(from);
  animation->setToValue(to);
  shape->addAnimation(animation, "move");
  advance(0.125);
  // Halfway, the square has moved from 0..10 to 10..20 on both axes: (15, 15) is inside it and
  // (25, 25) is not yet.
  auto half = UIViewRenderer::renderView(*view);
  EXPECT_EQ(half->pixelAt(15, 15), kRed);
  EXPECT_EQ(half->pixelAt(25, 25), kClear);
  // The animation is over and gone, so the model path is drawn, at 20..30.
  advance(0.125);
  EXPECT_EQ(UIViewRenderer::renderView(*view)->pixelAt(25, 25), kRed);
}
}  // namespace

// A shape layer as a view's own mask cuts the view's background and its subviews, with the
// quadratic curves of its outline.
TEST_F(CAShapeLayerTest, AsAViewsMaskItCutsTheViewAndItsSubviews) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 40, 40));
  view->setBackgroundColor(UIColor::redColor());
  // Covers the lower half in blue, so row 5 tests the view's own background and row 30 the
  // subview.
  auto child = std::make_shared<UIView>(CGRectMake(0, 20, 40, 20));
  child->setBackgroundColor(UIColor::blueColor());
  view->addSubview(child);
  auto mask = std::make_shared<CAShapeLayer>();
  mask->setFrame(view->bounds());
  CGPath path;
  CGPathMoveToPoint(path, 0, 10);
  // The curve's middle is at (2.5, 2.5), between the two pixels tested at the end: (1, 1) is cut
  // away and (4, 4) stays.
  CGPathAddQuadCurveToPoint(path, 0, 0, 10, 0);  // a rounded top-left corner
  CGPathAddLines(path, {CGPointMake(10, 0), CGPointMake(30, 0), CGPointMake(30, 40), CGPointMake(0, 40)});
  CGPathAddLineToPoint(path, 0, 10);
  CGPathCloseSubpath(path);
  mask->setPath(path);
  view->layer()->setMask(mask);
  auto image = UIViewRenderer::renderView(*view);
  EXPECT_EQ(image->pixelAt(15, 5), kRed);
  EXPECT_EQ(image->pixelAt(15, 30), (Pixel{0, 0, 255, 255}));  // the subview is cut too
  // The outline's right edge is at x = 30, so column 35 is cut in both halves.
  EXPECT_EQ(image->pixelAt(35, 5), kClear);
  EXPECT_EQ(image->pixelAt(35, 30), kClear);
  EXPECT_EQ(image->pixelAt(1, 1), kClear);  // outside the curve
  EXPECT_EQ(image->pixelAt(4, 4), kRed);    // inside it
}

TEST_F(CAShapeLayerTest, StrokeStartAndEndDrawThatShareOfTheFigure) {
  std::shared_ptr<UIView> view;
  auto shape = shapeIn(view);
  CGPath ring;  // from twelve o'clock clockwise on screen
  // One full turn from -pi / 2. As shares of the length, 12 o'clock is at 0, 3 o'clock at 0.25, 6
  // o'clock at 0.5 and 9 o'clock at 0.75.
  CGPathAddArc(ring, 20, 20, 15, -M_PI / 2, 3 * M_PI / 2, false);
  shape->setPath(ring);
  shape->setFillColor(std::nullopt);
  shape->setStrokeColor(UIColor::redColor());
  shape->setLineWidth(4);
  struct Case {
    double start, end;
    bool top, right, bottom, left;  // the ring at 12, 3, 6 and 9 o'clock
  };
  // A point of the ring is drawn when its share lies between start and end: 0 to 0.3 takes in 0
  // and 0.25, and 0.4 to 0.6 only 0.5. Equal ends draw nothing.
  for (const auto& c : std::vector<Case>{{0, 1, true, true, true, true},
                                         {0, 0.5, true, true, true, false},
                                         {0, 0.3, true, true, false, false},
                                         {0.4, 0.6, false, false, true, false},
                                         {0, 0, false, false, false, false}}) {
    shape->setStrokeStart(c.start);
    shape->setStrokeEnd(c.end);
    auto image = UIViewRenderer::renderView(*view);
    const std::string name = std::to_string(c.start) + " to " + std::to_string(c.end);
    // The ring has radius 15 and width 4, so here it covers rows 3 to 7. Column 20 lies just right
    // of the centre line, which puts this pixel and the bottom one on the drawn side when the
    // stroke starts at 12 or ends at 6 o'clock.
    EXPECT_EQ(image->pixelAt(20, 5) == kRed, c.top) << name;
    EXPECT_EQ(image->pixelAt(35, 20) == kRed, c.right) << name;
    EXPECT_EQ(image->pixelAt(20, 35) == kRed, c.bottom) << name;
    EXPECT_EQ(image->pixelAt(5, 20) == kRed, c.left) << name;
  }
}

