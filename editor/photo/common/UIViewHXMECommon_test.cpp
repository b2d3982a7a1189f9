/*
 * Checks captures, sampled colours, shadow paths and corner rounding. Captures and colours are
 * compared with a full rendering of the same small view tree, so the expected pixels come from the
 * renderer and not from written-out values. Paths and layer settings are compared with exact
 * numbers.
 */
#include "editor/photo/common/UIViewHXMECommon.h"

#include <gtest/gtest.h>

#include "platform/graphics/CGImageCropping.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewRenderer.h"

namespace {

class UIViewHXMECommonTest : public UIKitFixture {
 protected:
  // A white card with a red and a half-transparent blue square.
  std::shared_ptr<UIView> tree() {
    // Red covers x 10 to 30 and blue x 25 to 55, so between 25 and 30 they overlap. That gives
    // four kinds of pixel: white, red, blue over white and blue over red.
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 60, 40));
    root->setBackgroundColor(UIColor::whiteColor());
    auto red = std::make_shared<UIView>(CGRectMake(10, 10, 20, 20));
    red->setBackgroundColor(UIColor::redColor());
    auto blue = std::make_shared<UIView>(CGRectMake(25, 5, 30, 30));
    blue->setBackgroundColor(UIColor::colorWithRed(0, 0, 1, 0.5));
    root->addSubview(red);
    root->addSubview(blue);
    return root;
  }
};

TEST_F(UIViewHXMECommonTest, ACaptureAtARectangleMatchesTheSnapshotByPixels) {
  auto root = tree();
  const double scale = UIScreen::mainScreen().scale();
  auto whole = UIViewRenderer::renderView(*root, scale);
  // The rectangle cuts through both squares, so a wrong offset or size changes the pixels.
  auto part = HXME_captureImageAtFrame(*root, CGRectMake(5, 5, 40, 25));
  ASSERT_NE(part, nullptr);
  EXPECT_DOUBLE_EQ(part->scale(), scale);
  EXPECT_EQ(part->size(), CGSizeMake(40, 25));
  // Cropping works in pixels, so the rectangle in points is multiplied by the scale.
  auto expected = CGImageCreateWithImageInRect(*whole, CGRectMake(5 * scale, 5 * scale, 40 * scale, 25 * scale));
  EXPECT_EQ(part->CGImage()->pixels(), expected->pixels());
  EXPECT_EQ(HXME_captureImage(*root)->CGImage()->pixels(), whole->pixels());
}

TEST_F(UIViewHXMECommonTest, TheColourAtAPointIsThatPixelsColour) {
  auto root = tree();
  // At scale 1 a point and a pixel have the same coordinates, so p can index the rendering
  // directly.
  auto whole = UIViewRenderer::renderView(*root, 1);
  // In order: red alone, blue over red, blue over white, and the bare card.
  for (CGPoint p : {CGPointMake(15, 15), CGPointMake(27, 20), CGPointMake(50, 30), CGPointMake(2, 2)}) {
    const auto px = whole->pixelAt(int(p.x), int(p.y));
    const UIColor c = HXME_colorOfPoint(*root, p);
    // One step of 255 is allowed for rounding, since the colour has been through a division and
    // back.
    EXPECT_NEAR(c.red * 255, px[0], 1) << p.x << "," << p.y;
    EXPECT_NEAR(c.green * 255, px[1], 1) << p.x << "," << p.y;
    EXPECT_NEAR(c.blue * 255, px[2], 1) << p.x << "," << p.y;
    EXPECT_NEAR(c.alpha * 255, px[3], 1) << p.x << "," << p.y;
  }
}

TEST_F(UIViewHXMECommonTest, ShadowPathsHoldTheBands) {
  UIView view(CGRectMake(0, 0, 100, 60));
  view.layer()->setShadowRadius(4);
  HXME_updateSquareShadow(view);
  ASSERT_TRUE(view.layer()->shadowPath());
  const auto& square = *view.layer()->shadowPath();
  EXPECT_EQ(square.lineJoin, CGLineJoin::Round);
  // The bands are compared in the order they are appended, so reordering them in the code fails
  // here although the shape would be the same.
  EXPECT_EQ(square.subpaths, (std::vector<CGPathRoundedRect>{{CGRectMake(2, -2, 96, 4)},
                                                             {CGRectMake(-2, 0, 4, 56)},
                                                             {CGRectMake(98, 4, 4, 56)},
                                                             {CGRectMake(0, 58, 96, 4)}}));
  // The circle replaces the four bands; the result holds one subpath, not five.
  HXME_updateCircleShadow(view);
  EXPECT_EQ(view.layer()->shadowPath()->subpaths, (std::vector<CGPathRoundedRect>{{CGRectMake(-2, -2, 104, 64), 50}}));
  view.layer()->setShadowRadius(0);
  HXME_updateSquareShadow(view);
  EXPECT_FALSE(view.layer()->shadowPath());
  // A path is set again first, so that the last check shows the circle function clearing it and
  // not the square one.
  view.layer()->setShadowRadius(4);
  HXME_updateCircleShadow(view);
  view.layer()->setShadowRadius(0);
  HXME_updateCircleShadow(view);
  EXPECT_FALSE(view.layer()->shadowPath());
}

TEST_F(UIViewHXMECommonTest, CornerRadiusRoundsMasksAndRasterisesOrUndoesIt) {
  UIView view(CGRectMake(0, 0, 10, 10));
  HXME_setCornerRadius(view, 4);
  auto layer = view.layer();
  EXPECT_TRUE(layer->masksToBounds());
  EXPECT_DOUBLE_EQ(layer->cornerRadius(), 4);
  EXPECT_TRUE(layer->shouldRasterize());
  EXPECT_DOUBLE_EQ(layer->rasterizationScale(), UIScreen::mainScreen().scale());
  HXME_setCornerRadius(view, 0);
  EXPECT_FALSE(layer->masksToBounds());
  EXPECT_DOUBLE_EQ(layer->cornerRadius(), 0);
  EXPECT_FALSE(layer->shouldRasterize());
  EXPECT_DOUBLE_EQ(layer->rasterizationScale(), 1);
  // Masking is switched on by hand, then a radius is set and taken away without it; it has to
  // survive both calls. The -1 also shows that a negative radius ends up as 0.
  view.setClipsToBounds(true);
  HXME_setCornerRadiusWithoutMasks(view, 3);
  HXME_setCornerRadiusWithoutMasks(view, -1);
  EXPECT_TRUE(layer->masksToBounds()) << "the masking is left alone";
  EXPECT_DOUBLE_EQ(layer->cornerRadius(), 0);
}

}  // namespace
