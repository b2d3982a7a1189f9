/*
 * Drives HXContextImageView and HXContext through gtest and judges them by the pixels they
 * produce. The tests feed in tiny generated pictures, mostly two-coloured, then read single points
 * back from a surface's layer or from an off-screen render. GL and Metal surfaces draw in a later
 * display pass, so those tests run the loop until idle before reading, while renderedUIImage
 * answers directly. The fixture collects assertion failures in a list instead of letting them stop
 * the run. Some tests switch off process-wide drawing support, which TearDown puts back so that
 * the next test starts from the same system.
 */
#include "editor/photo/filters/HXContextImageView.h"

#include <gtest/gtest.h>

#include "editor/photo/filters/HXContext.h"
#include "editor/photo/filters/HXLView.h"
#include "editor/photo/filters/HXSampleBufferHolder.h"
#include "platform/foundation/NSAssertionHandler.h"
#include "platform/graphics/CIContext.h"
#include "platform/graphics/CIImage.h"
#include "platform/graphics/EAGLContext.h"
#include "platform/graphics/MTLDevice.h"
#include "platform/media/CMSampleBuffer.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIViewRenderer.h"

namespace {

using Pixel = std::array<uint8_t, 4>;
// kClear is what a surface reads back where the picture does not cover it, so its alpha of 0
// matters as much as its colour.
constexpr Pixel kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kClear{0, 0, 0, 0};

// Width x height pixels: the top half `top`, the bottom half `bottom`.
std::shared_ptr<CGImage> halves(int w, int h, Pixel top, Pixel bottom) {
  // Rows are stored top first. An odd height gives its middle row to the bottom colour: with h =
  // 5, h / 2 is 2, so rows 0 and 1 are `top` and rows 2 to 4 are `bottom`.
  std::vector<uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Pixel& p = y < h / 2 ? top : bottom;
      px.insert(px.end(), p.begin(), p.end());
    }
  return CGImage::withPixels(w, h, std::move(px));
}

// Every pixel distinct, to compare turned pictures exactly.
std::shared_ptr<CGImage> distinctPattern(int w, int h) {
  // Red encodes the column and green the row, so a pixel names its own origin: (3, 1) is {120, 40,
  // 104, 255}. Columns and rows up to 6 fit a byte (240); 7 would give 280 and wrap to 24.
  std::vector<uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.insert(px.end(), {uint8_t(x * 40), uint8_t(y * 40), uint8_t(100 + x + y), 255});
  return CGImage::withPixels(w, h, std::move(px));
}

Pixel at(const std::shared_ptr<const CGImage>& image, int x, int y) { return image->pixelAt(x, y); }

class HXContextImageViewTest : public UIKitFixture {
 protected:
  // The handler only records, so a call that reports a programming error carries on and its return
  // value can be checked too. Entries read "name: reason", in the order they were raised.
  void SetUp() override {
    UIKitFixture::SetUp();
    NSAssertionHandler::setHandler([this](const std::string& name, const std::string& reason) {
      failures_.push_back(name + ": " + reason);
    });
  }
  // The handler captures this fixture, so it has to go before the fixture does. The maker flags
  // and the Metal switch are global and would otherwise leak into later tests.
  void TearDown() override {
    NSAssertionHandler::setHandler(nullptr);
    CIContext::availableMakers() = {};
    MTLDevice::setSystemDefaultAvailable(true);
    UIKitFixture::TearDown();
  }
  // A scale factor of 1 makes points equal pixels, so the tests can use view coordinates to read
  // bitmaps. The type is set before a picture is given, because giving the picture is what builds
  // the context and surface.
  std::shared_ptr<HXContextImageView> viewOfType(int64_t type, CGRect frame) {
    auto view = std::make_shared<HXContextImageView>(frame);
    view->setContentScaleFactor(1);
    view->setContextType(type);
    window()->addSubview(view);
    return view;
  }
  // What the GL view shows once its display pass has run.
  static std::shared_ptr<const CGImage> glShown(HXContextImageView& view) {
    // Without this the display pass is still pending and the layer holds no picture, or the
    // previous one. Null means that nothing was drawn, which callers should assert on before
    // reading pixels.
    runUntilIdle();
    auto contents = view.GLKView()->layer()->contents();
    return contents ? contents->CGImage() : nullptr;
  }
  std::vector<std::string> failures_;
};

// Takes the makers away one after the other, so each expectation depends on the switches above it:
// the suggestion falls from EAGL to CoreGraphics to Default. Metal is never suggested here, though
// it is supported as long as a device exists.
TEST_F(HXContextImageViewTest, SuggestedTypeFollowsWhatTheSystemOffers) {
  EXPECT_EQ(HXContext::suggestedContextType(), HXContextTypeEAGL);
  CIContext::availableMakers().eagl = false;
  EXPECT_EQ(HXContext::suggestedContextType(), HXContextTypeCoreGraphics);
  CIContext::availableMakers().coreGraphics = false;
  EXPECT_EQ(HXContext::suggestedContextType(), HXContextTypeDefault);
  EXPECT_TRUE(HXContext::supportsType(HXContextTypeMetal));
  MTLDevice::setSystemDefaultAvailable(false);
  EXPECT_FALSE(HXContext::supportsType(HXContextTypeMetal));
  // These types stay supported with both makers and the Metal device switched off; 6 lies past the
  // last known type.
  for (int64_t type : {0, 4, 5}) EXPECT_TRUE(HXContext::supportsType(type)) << type;
  EXPECT_FALSE(HXContext::supportsType(6));
}

TEST_F(HXContextImageViewTest, ContextsOfEachTypeAndTheProgrammingErrors) {
  auto eagl = HXContext::contextWithType(HXContextTypeAuto);
  ASSERT_TRUE(eagl);
  EXPECT_EQ(eagl->type(), HXContextTypeEAGL);
  EXPECT_EQ(eagl->EAGLContext()->API(), 2);
  EXPECT_EQ(eagl->EAGLContext()->sharegroup()->debugLabel(), "HXContext");
  EXPECT_EQ(HXContext::contextWithType(HXContextTypeEAGL)->EAGLContext()->sharegroup(), eagl->EAGLContext()->sharegroup())
      << "one share group";
  EXPECT_EQ(HXContext::contextWithType(HXContextTypeLargeImage)->type(), HXContextTypeLargeImage);
  EXPECT_FALSE(HXContext::contextWithType(HXContextTypeDefault)->CIContext()->options().useSoftwareRenderer);
  EXPECT_TRUE(HXContext::contextWithType(HXContextTypeMetal)->MTLDevice());
  // Checked before the deliberate errors below, so that a failure raised by a valid type is not
  // mistaken for one of them.
  EXPECT_TRUE(failures_.empty());

  // The three failing calls must stay in this order, since the list below is compared entry by
  // entry. Each one both returns null and leaves one record.
  EXPECT_EQ(HXContext::contextWithType(7), nullptr);
  EXPECT_EQ(HXContext::contextWithType(HXContextTypeCoreGraphics), nullptr);
  MTLDevice::setSystemDefaultAvailable(false);
  EXPECT_EQ(HXContext::contextWithType(HXContextTypeMetal), nullptr);
  EXPECT_EQ(failures_, (std::vector<std::string>{
                           "InvalidContextType: Invalid context type 7",
                           "MissingCGContext: HXContextTypeCoreGraphics needs to have a CGContext attached to the "
                           "HXContextOptionsCGContextKey in the options",
                           "Metal Error: Metal is available on iOS 8 and A7 chips. Or higher.",
                       }));
}

TEST_F(HXContextImageViewTest, TheSameTypeKeepsTheContextAnotherDropsTheSurfaceAtOnce) {
  auto view = viewOfType(HXContextTypeEAGL, CGRectMake(0, 0, 40, 20));
  view->setImageByUIImage(UIImage::imageWithCGImage(halves(4, 4, kRed, kBlue)));
  auto context = view->context();
  ASSERT_TRUE(context);
  // Holding a strong pointer keeps the GL view alive after the type change, so its missing
  // superview shows a removal and not just an expired weak pointer.
  auto glk = view->GLKView();
  ASSERT_TRUE(glk);
  EXPECT_EQ(view->subviews().front(), glk) << "at index 0";
  view->setContextType(HXContextTypeEAGL);
  EXPECT_EQ(view->context(), context);
  view->setContextType(HXContextTypeDefault);
  EXPECT_EQ(view->context(), nullptr);
  EXPECT_EQ(glk->superview(), nullptr) << "removed at once";
  // The picture survives a change of type, but the new surface waits for the next image. Setting
  // the same image again is enough to build it.
  view->setCIImage(view->CIImage());
  ASSERT_TRUE(view->plainView());
  EXPECT_EQ(at(view->plainView()->layer()->contents()->CGImage(), 0, 0), kRed) << "the plain view shows the bitmap";
  view->setContextType(HXContextTypeLargeImage);
  view->setCIImage(view->CIImage());
  ASSERT_TRUE(view->HXLView());
  EXPECT_TRUE(view->HXLView()->image());
}

TEST_F(HXContextImageViewTest, OrientationsShowUpright) {
  // A picture that is not square shows a wrong turn in its size as well: the Left and Right
  // orientations must come out 2 x 4 from these 4 x 2 pixels. The sizes are asserted first, as
  // comparing pixels means little without them.
  auto stored = distinctPattern(4, 2);
  for (auto orientation : {UIImageOrientation::Up, UIImageOrientation::Down, UIImageOrientation::Left,
                           UIImageOrientation::Right, UIImageOrientation::UpMirrored, UIImageOrientation::DownMirrored,
                           UIImageOrientation::LeftMirrored, UIImageOrientation::RightMirrored}) {
    auto image = UIImage::imageWithCGImage(stored, 1, orientation);
    auto view = viewOfType(HXContextTypeDefault, CGRectMake(0, 0, 40, 40));
    view->setImageByUIImage(image);
    auto shown = view->renderedUIImage()->CGImage();
    auto expected = image->uprightCGImage();
    ASSERT_EQ(shown->width(), expected->width()) << int(orientation);
    ASSERT_EQ(shown->height(), expected->height());
    EXPECT_EQ(shown->pixels(), expected->pixels()) << "orientation " << int(orientation);
  }
  // 100 x 50 points turned right: translate (0, 50), then rotate -pi/2.
  auto right = HXContextImageView::preferredCIImageTransformFromUIImage(
      *UIImage::imageWithCGImage(halves(50, 100, kRed, kBlue), 1, UIImageOrientation::Right));
  // The rotation acts on the point first and takes (1, 0) to (0, -1); the translation then lifts
  // it to (0, 49). The comparison needs a tolerance because the cosine of pi/2 is not exactly 0 in
  // floating point.
  auto p = CGPointApplyAffineTransform({1, 0}, right);
  EXPECT_NEAR(p.x, 0, 1e-9);
  EXPECT_NEAR(p.y, 49, 1e-9);

  auto view = viewOfType(HXContextTypeDefault, CGRectMake(0, 0, 40, 40));
  view->setImageByUIImage(UIImage::imageWithCGImage(stored, 1, UIImageOrientation::Right));
  const auto transform = view->preferredCIImageTransform();
  view->setImageByUIImage(nullptr);
  EXPECT_EQ(view->CIImage(), nullptr);
  EXPECT_EQ(view->preferredCIImageTransform(), transform) << "nil keeps the transform";
}

TEST_F(HXContextImageViewTest, ContentModesScaleThePictureOnAGLSurface) {
  // A 20 x 20 picture in a 40 x 20 view tells the modes apart. Fit keeps scale 1 and covers x 10
  // to 30, so x = 5 and x = 35 stay clear. Fill scales by 2 to 40 x 40 and crops 10 rows at the
  // top and bottom. In all three the colours meet at y = 10.
  struct Case {
    UIViewContentMode mode;
    std::vector<std::pair<CGPoint, Pixel>> expect;
  } cases[] = {
      {UIViewContentMode::ScaleToFill, {{{2, 5}, kRed}, {{38, 15}, kBlue}}},
      {UIViewContentMode::ScaleAspectFit, {{{5, 10}, kClear}, {{20, 5}, kRed}, {{20, 15}, kBlue}, {{35, 10}, kClear}}},
      {UIViewContentMode::ScaleAspectFill, {{{2, 2}, kRed}, {{38, 17}, kBlue}}},
  };
  for (const auto& c : cases) {
    auto view = viewOfType(HXContextTypeEAGL, CGRectMake(0, 0, 40, 20));
    view->setContentMode(c.mode);
    view->setImageByUIImage(UIImage::imageWithCGImage(halves(20, 20, kRed, kBlue)));
    auto shown = glShown(*view);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width(), 40);
    for (const auto& [point, pixel] : c.expect)
      EXPECT_EQ(at(shown, int(point.x), int(point.y)), pixel) << int(c.mode) << " at " << point.x << "," << point.y;
  }
}

TEST_F(HXContextImageViewTest, AMetalSurfaceCentresThePicture) {
  auto view = viewOfType(HXContextTypeMetal, CGRectMake(0, 0, 40, 20));
  view->setContentMode(UIViewContentMode::ScaleAspectFit);
  view->setImageByUIImage(UIImage::imageWithCGImage(halves(20, 20, kRed, kBlue)));
  auto mtk = view->MTKView();
  ASSERT_TRUE(mtk);
  // A paused view does not redraw on its own timer. Core Image writes into the drawable's texture,
  // which a framebuffer-only drawable would not allow.
  EXPECT_TRUE(mtk->isPaused());
  EXPECT_FALSE(mtk->framebufferOnly());
  runUntilIdle();
  auto shown = mtk->layer()->contents()->CGImage();
  // The same geometry as aspect fit on the GL surface: the picture covers x 10 to 30, so x = 5 is
  // empty.
  EXPECT_EQ(at(shown, 5, 10), kClear);
  EXPECT_EQ(at(shown, 20, 5), kRed);
  EXPECT_EQ(at(shown, 20, 15), kBlue);
}

TEST_F(HXContextImageViewTest, TheOwnDrawingPassTypeDrawsUprightAndKeepsNoContextAfterThePass) {
  auto view = viewOfType(HXContextTypeCoreGraphics, CGRectMake(0, 0, 20, 20));
  view->setImageByUIImage(UIImage::imageWithCGImage(halves(20, 20, kRed, kBlue)));
  // This type draws into the CGContext that a drawing pass supplies, so setting a picture cannot
  // create its context as it does for the other types.
  EXPECT_EQ(view->context(), nullptr) << "no drawing context outside a pass";
  auto shot = UIViewRenderer::renderView(*view, 1);
  EXPECT_EQ(at(shot, 10, 3), kRed);
  EXPECT_EQ(at(shot, 10, 16), kBlue);
  ASSERT_TRUE(view->context());
  EXPECT_EQ(view->context()->CGContext(), nullptr) << "the pass's context is gone with it";
  // A new colour shows that the second pass really draws, instead of handing back the result or
  // the context of the first.
  view->setImageByUIImage(UIImage::imageWithCGImage(halves(20, 20, kGreen, kGreen)));
  shot = UIViewRenderer::renderView(*view, 1);
  EXPECT_EQ(at(shot, 10, 3), kGreen) << "a later pass draws into its own context";
  EXPECT_TRUE(view->renderedUIImage()) << "off-screen renders need no drawing context";
}

TEST_F(HXContextImageViewTest, ASampleBufferIsShownOnceAndOnlyTheLast) {
  auto view = viewOfType(HXContextTypeDefault, CGRectMake(0, 0, 4, 4));
  auto buffer = [](Pixel p) {
    auto sample = std::make_shared<CMSampleBuffer>();
    sample->imageBuffer = CVPixelBufferCreateWithImage(*halves(4, 4, p, p));
    return std::shared_ptr<const CMSampleBuffer>(sample);
  };
  // Nothing renders between the two calls, so blue replaces red while both are still pending and
  // red is never shown.
  view->setImageBySampleBuffer(buffer(kRed));
  view->setImageBySampleBuffer(buffer(kBlue));
  EXPECT_EQ(at(view->renderedUIImage()->CGImage(), 1, 1), kBlue);
  EXPECT_EQ(view->sampleBufferHolder()->sampleBuffer(), nullptr) << "consumed by the render";
  // The holder is empty by now, so this render can only use the CIImage that the first one stored.
  EXPECT_EQ(at(view->renderedUIImage()->CGImage(), 1, 1), kBlue) << "it stays the picture";
}

}  // namespace
