// The overlay's geometry over several view sizes, and its drawing in regions: the mask, the
// clear window, the corner marks and the scan line.
#include "plugins/barcode/ZPBarcodeOverlayView.h"

#include <gtest/gtest.h>

#include "platform/graphics/CGImage.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/ui/CABasicAnimation.h"
#include "platform/ui/UIViewRenderer.h"
#include "plugins/barcode/ScanlineLayer.h"

namespace {
// The fixture supplies advance(), with which the drawing test moves the sweep along in time.
class ZPBarcodeOverlayViewTest : public MainQueueFixture {};

struct Pixel {
  int r, g, b, a;
  bool operator==(const Pixel&) const = default;
};
Pixel at(const CGImage& image, int x, int y) {
  const auto p = image.pixelAt(x, y);
  return {p[0], p[1], p[2], p[3]};
}
// GoogleTest picks this up to print a mismatching pixel as (r,g,b,a).
std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

TEST_F(ZPBarcodeOverlayViewTest, GeometryFollowsTheViewSize) {
  struct Case {
    CGSize size;
    double crop;
    CGPoint margin;
  };
  // The sizes reach each branch of getCropSize: 320 gives 192 and is raised to 240, 200 is kept,
  // 500 is scaled to about 300, 1200 gives 720 and is capped at 640, and 375 gives 225, raised to
  // 240 with fractional margins. The 500 case spells out 0.6f because a double 0.6 differs by more
  // than EXPECT_DOUBLE_EQ allows.
  for (const auto& c : std::vector<Case>{
           {{320, 480}, 240, {40, 120}},
           {{200, 300}, 200, {0, 50}},
           {{500, 800}, 500 * static_cast<double>(0.6f), {(500 - 500 * static_cast<double>(0.6f)) / 2, (800 - 500 * static_cast<double>(0.6f)) / 2}},
           {{1200, 1600}, 640, {280, 480}},
           {{375, 667}, 240, {67.5, 213.5}},
       }) {
    SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height));
    const double crop = ZPBarcodeOverlayView::getCropSize(c.size);
    EXPECT_DOUBLE_EQ(crop, c.crop);
    const CGPoint margin = ZPBarcodeOverlayView::getMarginWithCropSize(crop, c.size);
    EXPECT_DOUBLE_EQ(margin.x, c.margin.x);
    EXPECT_DOUBLE_EQ(margin.y, c.margin.y);
    const CGPoint padding = ZPBarcodeOverlayView::getPaddingWithMargin(margin);
    EXPECT_DOUBLE_EQ(padding.x, margin.x + 2);
    EXPECT_DOUBLE_EQ(ZPBarcodeOverlayView::cornerArm(crop), crop * static_cast<double>(0.1f));

    auto overlay = std::make_shared<ZPBarcodeOverlayView>(CGRect{{0, 0}, c.size});
    EXPECT_EQ(overlay->cropRect(), (CGRect{margin, {crop, crop}}));
    overlay->startScanline();
    EXPECT_EQ(overlay->scanLineLayer()->frame(), (CGRect{padding, {crop - 4, 4}}));
    auto sweep = std::dynamic_pointer_cast<CABasicAnimation>(overlay->scanLineLayer()->animationForKey("animation"));
    ASSERT_TRUE(sweep);
    EXPECT_EQ(sweep->keyPath(), "transform.translation.y");
    ASSERT_TRUE(sweep->toValue());
    // startScanline narrows the end value to float, so the expectation does the same. For the 500
    // case crop - 6 is slightly above 294 as a double and exactly 294 as a float.
    EXPECT_EQ(std::get<double>(*sweep->toValue()), static_cast<double>(static_cast<float>(crop - 6)));
    EXPECT_EQ(sweep->duration(), 3);
    EXPECT_TRUE(sweep->autoreverses());
    EXPECT_EQ(sweep->repeatCount(), 100000000.0f);
    overlay->stopScanline();
    EXPECT_FALSE(overlay->scanLineLayer()->animationForKey("animation"));
  }
}

TEST_F(ZPBarcodeOverlayViewTest, DrawsTheMaskTheWindowTheCornersAndTheLine) {
  auto overlay = std::make_shared<ZPBarcodeOverlayView>(CGRect{{0, 0}, {320, 480}});
  overlay->layoutSubviews();
  auto plain = UIViewRenderer::renderView(*overlay, 1);
  ASSERT_TRUE(plain);
  // The mask's alpha of 0.6 is 153 of 255.
  EXPECT_EQ(at(*plain, 10, 10), (Pixel{0, 0, 0, 153}));     // the mask
  EXPECT_EQ(at(*plain, 160, 300), (Pixel{0, 0, 0, 0}));     // the window
  // The upright bar of this mark covers x 40 to 44 and y 120 to 144. The horizontal one ends at x
  // 64, so the next check at x 100 finds the clear window.
  EXPECT_EQ(at(*plain, 43, 130), (Pixel{255, 0, 0, 255}));  // top-left arm, red without a style
  EXPECT_EQ(at(*plain, 100, 123), (Pixel{0, 0, 0, 0}));     // past the arm's 24 points

  ScanviewStyle style;
  style.frameColor = UIColor{0, 0, 1, 1};
  style.scanbarColor = UIColor{0, 1, 0, 1};
  overlay->setStyle(style);
  // setStyle only stores the style. The layout pass hands the scan bar colour to the line's layer,
  // while drawRect reads the frame colour itself.
  overlay->layoutSubviews();
  overlay->startScanline();
  auto styled = UIViewRenderer::renderView(*overlay, 1);
  // This mark's horizontal bar covers x 256 to 280 and y 356 to 360.
  EXPECT_EQ(at(*styled, 276, 357), (Pixel{0, 0, 255, 255}));  // bottom-right arm
  const Pixel middle = at(*styled, 160, 123);                 // the line's middle, at the top
  EXPECT_EQ(middle.g, 255);
  EXPECT_GT(middle.a, 240);
  EXPECT_LT(at(*styled, 46, 125).a, 20);  // faded at the left edge
  // The sweep covers 234 points in 3 seconds, so after 1.5 the line has moved from y 122 to y 239
  // and covers row 240, leaving row 123 clear.
  advance(1.5);                           // half way down: 117 points lower
  auto later = UIViewRenderer::renderView(*overlay, 1);
  EXPECT_EQ(at(*later, 160, 123).a, 0);
  EXPECT_EQ(at(*later, 160, 240).g, 255);
}
}  // namespace
