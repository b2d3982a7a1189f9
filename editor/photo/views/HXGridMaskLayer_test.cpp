/*
 * Renders the mask over a 300 x 300 view and reads single pixels to tell dimmed from clear areas.
 * Fades are checked through the presentation opacity, with the fixture's clock moved by advance.
 * The last test drives the same mask through HXSafeAreaMaskView, which decides when the mask gets
 * its rectangle.
 */
#include "editor/photo/views/HXGridMaskLayer.h"

#include <gtest/gtest.h>

#include "editor/photo/views/HXSafeAreaMaskView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIViewRenderer.h"

namespace {
using Pixel = std::array<uint8_t, 4>;
// Black at opacity 0.5 gives an alpha of 128 out of 255.
constexpr Pixel kClear{0, 0, 0, 0}, kDimmed{0, 0, 0, 128};

class HXGridMaskLayerTest : public UIKitFixture {
 protected:
  // A 300 x 300 view whose layer holds the mask over its bounds.
  std::shared_ptr<UIView> view = std::make_shared<UIView>(CGRectMake(0, 0, 300, 300));
  std::shared_ptr<HXGridMaskLayer> mask = std::make_shared<HXGridMaskLayer>();
  void SetUp() override {
    UIKitFixture::SetUp();
    // The mask draws its outer shape from its own bounds, so it needs its frame before any test
    // sets a mask rectangle.
    mask->setFrame(view->bounds());
    mask->setMaskColor({0, 0, 0, 0.5});
    view->layer()->addSublayer(mask);
  }
  Pixel at(int x, int y) { return UIViewRenderer::renderView(*view)->pixelAt(x, y); }
};

TEST_F(HXGridMaskLayerTest, TheMaskDimsOutsideTheRectangleByTheEvenOddRule) {
  EXPECT_EQ(mask->fillRule(), kCAFillRuleEvenOdd);
  EXPECT_EQ(mask->maskColor(), (CGColor{0, 0, 0, 0.5}));
  mask->setMaskRect(CGRectMake(50, 50, 200, 100));
  EXPECT_TRUE(mask->animationKeys().empty());
  EXPECT_EQ(at(150, 100), kClear);
  EXPECT_EQ(at(20, 20), kDimmed);
  EXPECT_EQ(at(150, 200), kDimmed);
}

// The circle is centred at (150, 100). The point (70, 30) is 80 and 70 away, about 106 in all, so
// it stays dimmed.
TEST_F(HXGridMaskLayerTest, ACircleMaskLeavesACircleAsWideAsTheRectangleClear) {
  mask->setCircle(true);
  mask->setMaskRect(CGRectMake(50, 50, 200, 100));
  EXPECT_EQ(at(150, 100), kClear);
  EXPECT_EQ(at(150, 190), kClear);  // outside the rectangle, inside the radius of 100
  EXPECT_EQ(at(60, 100), kClear);
  EXPECT_EQ(at(150, 210), kDimmed);
  EXPECT_EQ(at(70, 30), kDimmed);   // the rectangle's corner lies outside the circle
}

TEST_F(HXGridMaskLayerTest, AnAnimatedClearDimsNothingAndStillFadesIn) {
  mask->setMaskRect(CGRectMake(50, 50, 200, 100));
  mask->clearMaskWithAnimated(true);
  EXPECT_EQ(mask->maskRect(), CGRectZero);
  ASSERT_NE(mask->animationForKey(kHXGridMaskLayerAnimationKey), nullptr);
  EXPECT_DOUBLE_EQ(mask->presentationOpacity(), 0);
  // Half of the quarter-second fade, hence opacity 0.5. The pixel is clear even so, because the
  // path fills nothing; the check at full opacity below confirms it.
  advance(0.125);
  EXPECT_DOUBLE_EQ(mask->presentationOpacity(), 0.5);
  EXPECT_EQ(at(20, 20), kClear);
  advance(0.125);
  EXPECT_DOUBLE_EQ(mask->presentationOpacity(), 1);
  EXPECT_EQ(at(20, 20), kClear);
  EXPECT_EQ(at(150, 100), kClear);
}

// The second change comes 0.1 s into the first fade and must not carry on from its opacity.
TEST_F(HXGridMaskLayerTest, AnAnimatedChangeFadesTheWholeMaskInAgain) {
  mask->setMaskRect(CGRectMake(50, 50, 200, 100), true);
  advance(0.1);
  mask->setMaskRect(CGRectMake(60, 60, 100, 100), true);  // starts again from transparent
  EXPECT_DOUBLE_EQ(mask->presentationOpacity(), 0);
  advance(0.25);
  EXPECT_EQ(at(20, 20), kDimmed);
  EXPECT_EQ(at(100, 100), kClear);
}

TEST_F(HXGridMaskLayerTest, ASafeAreaMaskViewShowsNothingUntilItsMaskIsShown) {
  auto safe = std::make_shared<HXSafeAreaMaskView>(CGRectMake(0, 0, 300, 300));
  auto pixel = [&](int x, int y) { return UIViewRenderer::renderView(*safe)->pixelAt(x, y); };
  // The view keeps this rectangle while the mask is hidden and applies it once the mask is shown.
  safe->setMaskRect(CGRectMake(50, 50, 200, 100));
  EXPECT_EQ(pixel(20, 20), kClear);
  EXPECT_FALSE(safe->showMaskLayer());
  safe->setShowMaskLayer(true);
  advance(0.25);
  EXPECT_EQ(pixel(20, 20), kDimmed);
  EXPECT_EQ(pixel(150, 100), kClear);
  safe->setMaskRect(CGRectMake(0, 0, 100, 100));  // shown: passed on at once
  advance(0.25);
  EXPECT_EQ(pixel(150, 100), kDimmed);
  safe->setShowMaskLayer(false);
  advance(0.25);
  EXPECT_EQ(pixel(150, 100), kClear);
  // Hiding clears the mask by giving it the zero rectangle.
  EXPECT_EQ(safe->gridMaskLayer()->maskRect(), CGRectZero);
}
}  // namespace
