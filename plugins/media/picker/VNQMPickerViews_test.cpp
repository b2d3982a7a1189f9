// The picker's support views looked at by pixels: the crop overlay and cut, the circular
// clip, the progress ring and the processing overlay.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/device/Device.h"
#include "platform/graphics/CGImage.h"
#include "platform/ui/CAShapeLayer.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewRenderer.h"
#include "platform/ui/UIWindow.h"
#include "plugins/media/picker/VNQMImageCropManager.h"
#include "plugins/media/picker/VNQMProgressView.h"
#include "plugins/media/picker/VNUIViewControllerHUD.h"

namespace {

class VNQMPickerViews : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    auto profile = DeviceProfile::phone();
    profile.screenWidth = 375, profile.screenHeight = 812, profile.scale = 2;
    Device::current().setProfile(profile);
  }
};

// A pattern whose every point tells where it came from: red = x, green = y (points, 0..255).
std::shared_ptr<UIImage> coordinatePattern(int width, int height) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 0, p[3] = 255;
    }
  return UIImage::imageWithCGImage(CGImage::withPixels(width, height, std::move(rgba)));
}

bool near(uint8_t value, int expected, int tolerance) { return std::abs(int(value) - expected) <= tolerance; }

TEST_F(VNQMPickerViews, CircularOverlayLeavesTheDiscClearAndDimsTheRest) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 375, 812));
  view->setBackgroundColor(UIColor::whiteColor());
  UIView container(CGRectMake(0, 0, 375, 800));  // centred at (187.5, 400)
  VNQMImageCropManager::overlayClippingWithView(*view, CGRectMake(37.5, 250, 300, 300), container, true);
  ASSERT_EQ(view->layer()->sublayers().size(), 1u);
  auto overlay = std::dynamic_pointer_cast<CAShapeLayer>(view->layer()->sublayers().front());
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->fillRule(), kCAFillRuleEvenOdd);
  EXPECT_DOUBLE_EQ(overlay->opacity(), 0.5);
  auto image = UIViewRenderer::renderView(*view);
  struct Spot {
    double x, y;
    bool clear;
  };
  // Centre, just inside and just outside the radius each way, and the corners.
  for (const Spot& s : {Spot{187.5, 400, true}, Spot{187.5 + 148, 400, true}, Spot{187.5 + 152, 400, false},
                        Spot{187.5, 400 - 148, true}, Spot{187.5, 400 - 152, false}, Spot{187.5, 400 + 148, true},
                        Spot{187.5, 400 + 152, false}, Spot{2, 2, false}, Spot{370, 808, false},
                        Spot{187.5 + 104, 400 + 104, true}, Spot{187.5 + 108, 400 + 108, false}}) {
    SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
    auto px = image->pixelAt(int(s.x), int(s.y));
    EXPECT_TRUE(near(px[0], s.clear ? 255 : 128, 2)) << int(px[0]);
    EXPECT_EQ(px[3], 255);
  }
}

TEST_F(VNQMPickerViews, RectangularOverlayLeavesTheCropFrameClear) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 375, 812));
  view->setBackgroundColor(UIColor::whiteColor());
  UIView container(CGRectMake(0, 0, 375, 812));
  VNQMImageCropManager::overlayClippingWithView(*view, CGRectMake(50, 300, 200, 100), container, false);
  auto image = UIViewRenderer::renderView(*view);
  EXPECT_TRUE(near(image->pixelAt(150, 350)[0], 255, 2));
  EXPECT_TRUE(near(image->pixelAt(48, 350)[0], 128, 2));
  EXPECT_TRUE(near(image->pixelAt(150, 402)[0], 128, 2));
}

TEST_F(VNQMPickerViews, CropCutGivesThePixelsUnderTheCropFrame) {
  // A 250-point picture shown at (-50, 200) in a 375 x 812 container; the crop frame is the
  // full width, 200 points high, centred on the container.
  auto container = std::make_shared<UIView>(CGRectMake(0, 0, 375, 812));
  auto imageView = UIImageView::initWithImage(coordinatePattern(250, 250));
  imageView->setFrame(CGRectMake(-50, 281, 250, 250));
  container->addSubview(imageView);
  const CGRect crop = CGRectMake(0, 306, 375, 200);
  auto cut = VNQMImageCropManager::cropImageView(*imageView, crop, 1, *container);
  ASSERT_TRUE(cut);
  auto pixels = cut->CGImage();
  ASSERT_EQ(pixels->width(), 750);  // the crop width at the screen's scale
  ASSERT_EQ(pixels->height(), 400);
  EXPECT_EQ(cut->scale(), 2);
  // Output pixel (x, y) shows the container point (x / 2, 306 + y / 2): the picture's point
  // (x / 2 + 50, y / 2 + 25) while it lies on the picture.
  struct Spot {
    int x, y;
  };
  for (const Spot& s : {Spot{1, 1}, Spot{100, 50}, Spot{300, 200}, Spot{398, 398}, Spot{10, 390}}) {
    SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
    auto px = pixels->pixelAt(s.x, s.y);
    EXPECT_TRUE(near(px[0], s.x / 2 + 50, 1)) << int(px[0]);
    EXPECT_TRUE(near(px[1], s.y / 2 + 25, 1)) << int(px[1]);
    EXPECT_EQ(px[3], 255);
  }
  // Right of the picture (container x 200 and on) nothing was drawn.
  EXPECT_EQ(pixels->pixelAt(420, 200)[3], 0);
}

TEST_F(VNQMPickerViews, CropCutFollowsTheZoom) {
  // Zoomed twice: a 100-point picture in a 200-point frame, centred on the crop frame.
  auto container = std::make_shared<UIView>(CGRectMake(0, 0, 375, 812));
  auto imageView = UIImageView::initWithImage(coordinatePattern(100, 100));
  imageView->setFrame(CGRectMake(87.5, 306, 200, 200));
  container->addSubview(imageView);
  auto cut = VNQMImageCropManager::cropImageView(*imageView, CGRectMake(87.5, 356, 200, 100), 2, *container);
  ASSERT_TRUE(cut);
  auto pixels = cut->CGImage();
  ASSERT_EQ(pixels->width(), 400);
  ASSERT_EQ(pixels->height(), 200);
  // The picture's centre lies under the crop frame's centre.
  auto centre = pixels->pixelAt(200, 100);
  EXPECT_TRUE(near(centre[0], 50, 2)) << int(centre[0]);
  EXPECT_TRUE(near(centre[1], 50, 2)) << int(centre[1]);
}

TEST_F(VNQMPickerViews, ScaledImageTakesTheNearestPixels) {
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 255};  // red | blue
  auto source = CGImage::withPixels(2, 1, rgba);
  auto scaled = VNQMImageCropManager::newScaledImage(*source, CGSizeMake(8, 2));
  ASSERT_TRUE(scaled);
  ASSERT_EQ(scaled->width(), 8);
  for (int x = 0; x < 8; ++x) {
    auto px = scaled->pixelAt(x, 1);
    EXPECT_EQ(px[0], x < 4 ? 255 : 0) << x;  // no blended column at the seam
    EXPECT_EQ(px[2], x < 4 ? 0 : 255) << x;
  }
}

TEST_F(VNQMPickerViews, CircularClipKeepsTheEllipse) {
  std::vector<uint8_t> rgba(40 * 20 * 4, 255);
  auto clipped = VNQMImageCropManager::circularClipImage(UIImage::imageWithCGImage(CGImage::withPixels(40, 20, rgba)));
  ASSERT_TRUE(clipped);
  EXPECT_EQ(clipped->scale(), 2);
  auto pixels = clipped->CGImage();
  ASSERT_EQ(pixels->width(), 80);
  ASSERT_EQ(pixels->height(), 40);
  EXPECT_EQ(pixels->pixelAt(40, 20)[3], 255);
  EXPECT_EQ(pixels->pixelAt(2, 2)[3], 0);
  EXPECT_EQ(pixels->pixelAt(77, 37)[3], 0);
  EXPECT_EQ(pixels->pixelAt(3, 20)[3], 255);  // the ellipse reaches the sides at mid-height
}

TEST_F(VNQMPickerViews, ProgressRingDrawsTheShareDoneClockwiseFromTheTop) {
  auto view = std::make_shared<VNQMProgressView>(CGRectMake(0, 0, 40, 40));
  auto background = std::make_shared<UIView>(CGRectMake(0, 0, 50, 50));
  background->setBackgroundColor(UIColor::blackColor());
  view->setFrame(CGRectMake(5, 5, 40, 40));
  background->addSubview(view);
  auto whiteAt = [&](double angle) {  // the ring's middle at an angle from the top, clockwise
    auto image = UIViewRenderer::renderView(*background);
    const double x = 25 + 20 * std::sin(angle), y = 25 - 20 * std::cos(angle);
    return image->pixelAt(int(std::lround(x)), int(std::lround(y)))[0] > 200;
  };
  struct Case {
    double progress;
    std::vector<double> drawn, clear;  // angles in quarter turns
  };
  for (const Case& c : {Case{0, {}, {0.5, 1, 2, 3}}, Case{0.25, {0.3, 0.5, 0.7}, {1.5, 2, 3, 3.5}},
                        Case{1, {0.5, 1, 2, 3, 3.5}, {}}}) {
    SCOPED_TRACE(c.progress);
    view->setProgress(c.progress);
    for (double q : c.drawn) EXPECT_TRUE(whiteAt(q * M_PI / 2)) << q;
    for (double q : c.clear) EXPECT_FALSE(whiteAt(q * M_PI / 2)) << q;
    EXPECT_EQ(view->layer()->sublayers().size(), 1u);  // the ring is put back, not added again
  }
  auto ring = view->progressLayer();
  EXPECT_EQ(ring->lineWidth(), 5);
  EXPECT_EQ(ring->lineCap(), CGLineCap::Round);
  EXPECT_DOUBLE_EQ(ring->shadowOpacity(), 0.5);
  EXPECT_EQ(ring->shadowRadius(), 2);
}

TEST_F(VNQMPickerViews, ProcessingOverlayShowsItsBoxAndHidesItselfAfter15Seconds) {
  auto controller = std::make_shared<VNUIViewControllerHUD>();
  window()->setRootViewController(controller);
  controller->hideProgressHUD();  // nothing made yet: nothing happens
  EXPECT_FALSE(controller->progressHUD());
  controller->showProgressHUD();
  auto hud = controller->progressHUD();
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->superview(), window());
  EXPECT_EQ(hud->frame().size.width, 0);
  EXPECT_EQ(hud->frame().size.height, 0);
  const CGRect box = controller->HUDContainer()->frame();
  EXPECT_EQ(box.origin.x, (375 - 120) / 2.0);
  EXPECT_EQ(box.origin.y, (812 - 90) / 2.0);
  EXPECT_EQ(box.size.width, 120);
  EXPECT_EQ(box.size.height, 90);
  EXPECT_EQ(controller->HUDIndicatorView()->frame().origin.x, 45);
  EXPECT_TRUE(controller->HUDIndicatorView()->isAnimating());
  EXPECT_EQ(controller->HUDLabel()->text(), "Processing...");
  EXPECT_DOUBLE_EQ(controller->HUDContainer()->alpha(), 0.7);
  // The box as drawn: dark grey at 0.7 over the white window, rounded corners left white.
  auto screen = UIViewRenderer::renderView(*window());
  auto inside = screen->pixelAt(int(box.origin.x) + 10, int(box.origin.y) + 80);
  EXPECT_TRUE(near(inside[0], int(std::lround(255 * 0.3 + 85 * 0.7)), 3)) << int(inside[0]);
  EXPECT_EQ(screen->pixelAt(int(box.origin.x), int(box.origin.y))[0], 255);
  // A later layout pass lays the box out again.
  controller->HUDContainer()->setFrame(CGRectZero);
  controller->view()->setNeedsLayout();
  controller->view()->layoutIfNeeded();
  EXPECT_EQ(controller->HUDContainer()->frame().size.width, 120);

  advance(14.9);
  EXPECT_TRUE(hud->superview());
  advance(0.1);
  EXPECT_FALSE(hud->superview());
  EXPECT_FALSE(controller->HUDIndicatorView()->isAnimating());
  controller->showProgressHUD();
  EXPECT_EQ(controller->progressHUD(), hud);  // built once, reused
}

TEST_F(VNQMPickerViews, ProcessingOverlayTimerHoldsTheControllerWeakly) {
  std::weak_ptr<VNUIViewControllerHUD> weak;
  {
    auto controller = std::make_shared<VNUIViewControllerHUD>();
    weak = controller;
    controller->loadViewIfNeeded();
    controller->showProgressHUD();
  }
  EXPECT_TRUE(weak.expired());
  advance(15);  // the delayed hide finds nothing
}

}  // namespace
