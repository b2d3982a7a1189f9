/*
 * Builds small view trees, renders them through UIViewRenderer and judges the bitmap by single
 * pixels or by counting coloured ones. Trees hang from a plain white canvas, or from the fixture's
 * window when the whole screen is drawn. At scale 1 a pixel index equals a point in the root view;
 * at scale 2 it is twice the point. Later subviews and higher windows must cover what lies beneath
 * them.
 */
#include "platform/ui/UIViewRenderer.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/graphics/CGContext.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextAttributes.h"

namespace {
using RGBA = std::array<uint8_t, 4>;

class UIViewRendererTest : public UIKitFixture {
 protected:
  // White and opaque, so an untouched pixel reads 255 in each channel and translucent drawing has
  // a known backdrop.
  std::shared_ptr<UIView> canvas() {
    auto v = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    v->setBackgroundColor(UIColor::whiteColor());
    return v;
  }
  // The frame is in the parent's bounds coordinates, and the new view goes in front of the
  // parent's earlier subviews. Tests go on changing the returned view before they render.
  std::shared_ptr<UIView> box(const std::shared_ptr<UIView>& parent, CGRect frame, UIColor color) {
    auto v = std::make_shared<UIView>(frame);
    v->setBackgroundColor(color);
    parent->addSubview(v);
    return v;
  }
};
}  // namespace

TEST_F(UIViewRendererTest, BackgroundsBordersCornersAlphaAndHidden) {
  auto root = canvas();
  auto red = box(root, CGRectMake(10, 10, 40, 40), UIColor::redColor());
  red->layer()->setCornerRadius(10);
  red->layer()->setBorderWidth(2);
  red->layer()->setBorderColor(UIColor::blueColor());
  auto faint = box(root, CGRectMake(60, 10, 30, 30), UIColor::blackColor());
  // Half of black over white is 0.5 * 255 = 127.5, so the check below accepts a rounding either
  // way.
  faint->setAlpha(0.5);
  box(root, CGRectMake(60, 60, 30, 30), UIColor::greenColor())->setHidden(true);
  auto image = UIViewRenderer::renderView(*root, 1);
  EXPECT_EQ(image->pixelAt(30, 30), (RGBA{255, 0, 0, 255}));
  EXPECT_EQ(image->pixelAt(30, 10), (RGBA{0, 0, 255, 255}));      // border on the top edge
  // The corner circle is centred on (20, 20) with radius 10. The middle of this pixel, (11.5,
  // 11.5), is about 12 away, so the canvas shows through.
  EXPECT_EQ(image->pixelAt(11, 11), (RGBA{255, 255, 255, 255}));  // outside the rounded corner
  EXPECT_NEAR(image->pixelAt(75, 25)[0], 128, 1);                 // half black over white
  EXPECT_EQ(image->pixelAt(75, 75), (RGBA{255, 255, 255, 255}));  // hidden
}

TEST_F(UIViewRendererTest, TransformsClippingAndScrolledBounds) {
  auto root = canvas();
  auto clip = box(root, CGRectMake(0, 0, 50, 50), UIColor::whiteColor());
  clip->setClipsToBounds(true);
  box(clip, CGRectMake(25, 25, 50, 50), UIColor::redColor());
  auto scaled = box(root, CGRectMake(70, 70, 10, 10), UIColor::blueColor());
  scaled->setTransform(CGAffineTransformMakeScale(2, 2));  // covers 65..85
  auto scrolled = box(root, CGRectMake(0, 60, 40, 40), UIColor::whiteColor());
  // Moving the bounds origin to y = 20 scrolls the content up by 20: the child at y = 20 lands on
  // the view's top edge, 60 in the root, instead of at 80.
  scrolled->setBounds(CGRectMake(0, 20, 40, 40));
  box(scrolled, CGRectMake(0, 20, 10, 10), UIColor::greenColor());  // shows at the top
  auto image = UIViewRenderer::renderView(*root, 2);
  ASSERT_EQ(image->width(), 200);
  // Scale 2 halves pixel positions: this is point (40, 40), where the red child and its clipping
  // parent overlap.
  EXPECT_EQ(image->pixelAt(80, 80), (RGBA{255, 0, 0, 255}));
  // Point (55, 30) lies in the red child's 25..75 span but past the parent's edge at 50.
  EXPECT_EQ(image->pixelAt(110, 60), (RGBA{255, 255, 255, 255}));  // clipped away
  // Point (66, 66) is covered only because the scale works about the centre (75, 75); the unscaled
  // box starts at 70.
  EXPECT_EQ(image->pixelAt(132, 132), (RGBA{0, 0, 255, 255}));
  EXPECT_EQ(image->pixelAt(10, 125), (RGBA{0, 255, 0, 255}));
}

TEST_F(UIViewRendererTest, LabelsDrawTheirTextInTheirColour) {
  auto root = canvas();
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 40));
  label->setText("Hi");
  label->setTextColor(UIColor::redColor());
  label->setTextAlignment(NSTextAlignmentRight);
  root->addSubview(label);
  auto image = UIViewRenderer::renderView(*root, 1);
  int leftInk = 0, rightInk = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) {
      auto px = image->pixelAt(x, y);
      // White paper has a high green value and fails the test, so this counts red glyph pixels and
      // leaves out the palest edge pixels. Right alignment must keep a word this short out of the
      // left half.
      if (px[1] < 128 && px[0] > 128) (x < 50 ? leftInk : rightInk)++;
    }
  EXPECT_EQ(leftInk, 0);
  EXPECT_GT(rightInk, 20);
}

TEST_F(UIViewRendererTest, AHighlightedLabelDrawsInItsHighlightedColour) {
  // Red is the text colour, blue the highlighted one; attributed runs with their own colour too.
  struct Case {
    bool attributed, highlighted, hasHighlightedColour;
    // Expected results: the highlighted colour wins over both the text colour and a run's own
    // colour, but only while the label is highlighted. With no highlighted colour set,
    // highlighting changes nothing.
    const char* ink;
  } cases[] = {{false, false, true, "red"},  {false, true, true, "blue"}, {false, true, false, "red"},
               {true, false, true, "green"}, {true, true, true, "blue"}};
  for (const auto& c : cases) {
    auto root = canvas();
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 40));
    label->setTextColor(UIColor::redColor());
    if (c.attributed) {
      NSTextAttributes green;
      green.foregroundColor = CGColorFromUIColor(UIColor::greenColor());
      label->setAttributedText(NSAttributedString("Hi", green));
    } else {
      label->setText("Hi");
    }
    if (c.hasHighlightedColour) label->setHighlightedTextColor(UIColor::blueColor());
    label->setHighlighted(c.highlighted);
    root->addSubview(label);
    auto image = UIViewRenderer::renderView(*root, 1);
    std::map<std::string, int> ink;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 100; ++x) {
        auto px = image->pixelAt(x, y);
        // Each test wants one strong channel and two weak ones, so the white background and pale
        // glyph edges count for no colour.
        if (px[0] > 128 && px[1] < 128 && px[2] < 128) ++ink["red"];
        if (px[1] > 100 && px[0] < 100 && px[2] < 100) ++ink["green"];
        if (px[2] > 128 && px[0] < 128 && px[1] < 128) ++ink["blue"];
      }
    EXPECT_GT(ink[c.ink], 20) << c.ink << " " << c.highlighted;
    // A colour that never appeared reads as 0 from the map, so the sum equals the expected count
    // only if no other ink was drawn.
    EXPECT_EQ(ink["red"] + ink["green"] + ink["blue"], ink[c.ink]) << "only " << c.ink;
  }
}

TEST_F(UIViewRendererTest, ScreenShowsWindowsAndMidAnimationState) {
  window()->setBackgroundColor(UIColor::blackColor());
  auto v = box(window(), CGRectMake(0, 0, 100, 100), UIColor::whiteColor());
  UIView::animateWithDuration(1, 0, UIViewAnimationOptionCurveLinear, [&] { v->setFrame(CGRectMake(200, 0, 100, 100)); }, nullptr);
  // Half of a linear one second move from x = 0 to 200 puts the view at 100..200. A render that
  // used the final frame would leave pixel 150 black.
  advance(0.5);
  auto image = UIViewRenderer::renderScreen(1);
  EXPECT_EQ(image->width(), 390);
  EXPECT_EQ(image->pixelAt(50, 50)[0], 0);     // moved away from the start
  EXPECT_EQ(image->pixelAt(150, 50)[0], 255);  // half way
  advance(0.5);
  EXPECT_EQ(UIViewRenderer::renderScreen(1)->pixelAt(250, 50)[0], 255);
}

TEST_F(UIViewRendererTest, HigherWindowsDrawOverLowerOnes) {
  window()->setBackgroundColor(UIColor::blackColor());
  auto overlay = std::make_shared<UIWindow>(CGRectMake(0, 0, 100, 100));
  overlay->setWindowLevel(UIWindowLevelAlert);
  overlay->setBackgroundColor(UIColor::redColor());
  // Showing the window is what registers it with the application, through UIWindow::setHidden; it
  // never becomes key in this test.
  overlay->setHidden(false);  // shown, not key
  EXPECT_EQ(UIViewRenderer::renderScreen(1)->pixelAt(50, 50), (RGBA{255, 0, 0, 255}));
  // Outside the 100 by 100 overlay the lower window must still be seen.
  EXPECT_EQ(UIViewRenderer::renderScreen(1)->pixelAt(150, 150), (RGBA{0, 0, 0, 255}));
  overlay->setHidden(true);
  EXPECT_EQ(UIViewRenderer::renderScreen(1)->pixelAt(50, 50), (RGBA{0, 0, 0, 255}));
}

TEST_F(UIViewRendererTest, LayerContentsAndShadow) {
  auto root = canvas();
  auto v = box(root, CGRectMake(20, 20, 40, 40), UIColor::whiteColor());
  std::vector<uint8_t> green(4 * 4 * 4, 0);
  // Four bytes a pixel: setting the second and fourth gives opaque green.
  for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
  v->layer()->setContents(UIImage::imageWithCGImage(CGImage::withPixels(4, 4, green)));
  // Fitting 4 by 4 contents into 40 by 40 scales both sides by 10, so no bars are left at the
  // edges.
  v->setContentMode(UIViewContentMode::ScaleAspectFit);
  v->layer()->setShadowOpacity(1);
  v->layer()->setShadowOffset({0, 6});
  v->layer()->setShadowRadius(3);
  auto image = UIViewRenderer::renderView(*root, 1);
  EXPECT_EQ(image->pixelAt(40, 40), (RGBA{0, 255, 0, 255}));  // the contents fill the square view
  // The view ends at y = 60 and its shadow, moved down by 6, at 66 before blurring, so row 63 is
  // in shadow. The shadow's top is at 26, too far from row 12 for a radius of 3 to reach.
  EXPECT_LT(image->pixelAt(40, 63)[0], 200);                  // shadow below the view
  EXPECT_EQ(image->pixelAt(40, 12)[0], 255);                  // none above it
}

TEST_F(UIViewRendererTest, ARectangleOfTheViewAndItsLayerRenderedIntoAContext) {
  auto root = canvas();
  box(root, CGRectMake(40, 30, 10, 10), UIColor::redColor());
  auto part = UIViewRenderer::renderView(*root, CGRectMake(35, 25, 20, 20), 1);
  ASSERT_EQ(part->width(), 20);
  // Taking away the rectangle's origin moves the red box from (40, 30) to (5, 5), ending before
  // 15. The pixels on both sides of its edges catch an offset wrong by one.
  EXPECT_EQ(part->pixelAt(4, 4), (RGBA{255, 255, 255, 255}));
  EXPECT_EQ(part->pixelAt(5, 5), (RGBA{255, 0, 0, 255}));
  EXPECT_EQ(part->pixelAt(15, 15), (RGBA{255, 255, 255, 255}));

  CGContext onePixel({1, 1}, 1);
  // Brings root point (45, 35), inside the red box, to the origin of a one pixel canvas. The
  // result is red only if the context's existing transform is respected.
  onePixel.translateCTM(-45, -35);
  UIViewRenderer::renderInContext(*root, onePixel);
  EXPECT_EQ(onePixel.makeImage()->pixelAt(0, 0), (RGBA{255, 0, 0, 255}));
}

TEST_F(UIViewRendererTest, AShadowPathShapesTheShadow) {
  auto root = canvas();
  auto v = box(root, CGRectMake(40, 40, 20, 20), UIColor::whiteColor());
  v->layer()->setShadowOpacity(1);
  v->layer()->setShadowRadius(1);
  v->layer()->setShadowOffset({0, 0});
  // The path is in the view's own coordinates: x = -20 with the view at 40 puts the shadow at
  // 20..30 across and 40..50 down in the root, wholly outside the view.
  v->layer()->setShadowPath(CGPath{{{CGRectMake(-20, 0, 10, 10), 0}}, CGLineJoin::Miter, {}});
  auto image = UIViewRenderer::renderView(*root, 1);
  EXPECT_LT(image->pixelAt(25, 45)[0], 250) << "shadow where the path is";
  EXPECT_EQ(image->pixelAt(61, 50), (RGBA{255, 255, 255, 255})) << "none around the bounds";
}
