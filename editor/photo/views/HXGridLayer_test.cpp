/*
 * Checks when the grid layer's completion runs and what path it draws. The timing tests change the
 * frame, move the fixture's clock with advance and compare `calls`, which holds one entry for each
 * completion run, so a missing or repeated call shows as well as a wrong flag. The drawing tests
 * read the path elements and colours directly.
 */
#include "editor/photo/views/HXGridLayer.h"

#include <gtest/gtest.h>

#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
class HXGridLayerTest : public UIKitFixture {
 protected:
  std::shared_ptr<HXGridLayer> layer = std::make_shared<HXGridLayer>();
  std::vector<bool> calls;
  std::function<void(bool)> record() {
    return [this](bool finished) { calls.push_back(finished); };
  }
};

TEST_F(HXGridLayerTest, AnUnanimatedChangeCompletesAtOnce) {
  layer->setGridRect(CGRectMake(10, 10, 90, 60), false, record());
  EXPECT_EQ(calls, std::vector<bool>{true});
  EXPECT_FALSE(layer->callback());
  EXPECT_EQ(layer->gridRect(), CGRectMake(10, 10, 90, 60));
  EXPECT_TRUE(layer->animationKeys().empty());
}

TEST_F(HXGridLayerTest, AnAnimatedChangeCompletesWhenItsQuarterSecondEnds) {
  layer->setGridRect(CGRectMake(10, 10, 90, 60), true, record());
  ASSERT_NE(layer->animationForKey(kHXGridLayerAnimationKey), nullptr);
  advance(0.2);
  EXPECT_TRUE(calls.empty());
  advance(0.05);
  EXPECT_EQ(calls, std::vector<bool>{true});
  EXPECT_EQ(layer->animationForKey(kHXGridLayerAnimationKey), nullptr);  // removed once stopped
}

// The second change brings no completion, so it runs the one still stored. The first animation's
// later stop then finds the slot empty, which is why the half second adds no second entry.
TEST_F(HXGridLayerTest, AnUnanimatedChangeRunsAPendingCompletionAtOnceWithYes) {
  layer->setGridRect(CGRectMake(10, 10, 90, 60), true, record());
  advance(0.1);
  layer->setGridRect(CGRectMake(0, 0, 50, 50));
  EXPECT_EQ(calls, std::vector<bool>{true});
  advance(0.5);
  EXPECT_EQ(calls, std::vector<bool>{true});
}

// The second animation starts at 0.1 s and so ends at 0.35 s. At 0.3 s the first one's quarter
// second is already over, yet nothing may have been called.
TEST_F(HXGridLayerTest, ACompletionStaysThroughAnAnimatedChangeThatBringsNone) {
  layer->setGridRect(CGRectMake(10, 10, 90, 60), true, record());
  advance(0.1);
  layer->setGridRect(CGRectMake(0, 0, 50, 50), true);  // replaces the animation, not the completion
  advance(0.2);
  EXPECT_TRUE(calls.empty());
  advance(0.05);
  EXPECT_EQ(calls, std::vector<bool>{true});
}

TEST_F(HXGridLayerTest, AnAnimationTakenAwayCompletesNotFinished) {
  layer->setGridRect(CGRectMake(10, 10, 90, 60), true, record());
  layer->removeAllAnimations();
  EXPECT_TRUE(calls.empty());  // no longer held under the key: the layer ignores the stop
  // The first completion is still stored here; this one replaces it, so a single entry is expected
  // below.
  layer->setGridRect(CGRectMake(10, 10, 90, 60), true, record());
  layer->animationDidStop(*layer->animationForKey(kHXGridLayerAnimationKey), false);
  EXPECT_EQ(calls, std::vector<bool>{false});
}

TEST_F(HXGridLayerTest, TheGridHasThirdsAndCornerMarksOrACircle) {
  layer->setGridRect(CGRectMake(30, 30, 90, 60));
  const auto& grid = layer->path();
  // Eight lines of two points come first, verticals in elements 0 to 7 and horizontals in 8 to 15,
  // then four corner marks of three points from element 16.
  ASSERT_EQ(grid.elements.size(), 8u * 2 + 4u * 3);
  EXPECT_EQ(grid.elements[2].points[0], CGPointMake(60, 30));   // first third, top
  EXPECT_EQ(grid.elements[13].points[0], CGPointMake(120, 70));  // second horizontal third, right end
  EXPECT_EQ(grid.elements[16].points[0], CGPointMake(29, 44));   // top-left mark, 15 below the grown corner
  EXPECT_EQ(grid.elements[17].points[0], CGPointMake(29, 29));
  EXPECT_EQ(grid.elements[18].points[0], CGPointMake(44, 29));
  layer->setCircle(true);
  layer->setGridRect(CGRectMake(30, 30, 90, 60));
  ASSERT_EQ(layer->path().elements.size(), 1u);
  EXPECT_EQ(layer->path().elements[0].type, CGPathElement::Type::Arc);
  // The centre is 30 + 90 / 2 and 30 + 60 / 2; the radius is half the width, whatever the height.
  EXPECT_EQ(layer->path().elements[0].points[0], CGPointMake(75, 60));
  EXPECT_DOUBLE_EQ(layer->path().elements[0].radius, 45);
}

TEST_F(HXGridLayerTest, ItIsCreatedWithItsShadowAndColours) {
  EXPECT_EQ(layer->gridColor(), UIColor::blackColor());
  EXPECT_EQ(layer->bgColor(), UIColor::clearColor());
  EXPECT_EQ(layer->shadowColor(), UIColor::blackColor());
  EXPECT_DOUBLE_EQ(layer->shadowRadius(), 3);
  EXPECT_EQ(layer->shadowOffset(), CGSizeZero);
  EXPECT_DOUBLE_EQ(layer->shadowOpacity(), 0.5);
  layer->setGridColor(UIColor::redColor());
  // The colour setters only store their values; drawGrid passes them to the layer.
  layer->drawGrid();
  EXPECT_EQ(layer->strokeColor(), UIColor::redColor());
  EXPECT_EQ(layer->fillColor(), UIColor::clearColor());
}
}  // namespace
