/*
 * Places known pixels, decodes them and checks where they land and which bytes they become.
 * Lossless pictures and JPEGs at their own size are compared exactly, partly against a reference
 * that draws every orientation through a bitmap context, while shrunken JPEGs are compared with a
 * tolerance. The tests on encoded bytes go through dataDecodedImageWithSize, which holds that
 * loader to the same sizes, turning and layout as HXDecodeCGImage.
 */
#include "editor/photo/common/HXDecodeCGImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "editor/photo/common/NSDataCompressDecodedImage.h"
#include "platform/graphics/CGBitmapContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace {

using RGBA = std::array<uint8_t, 4>;

// A white picture with one red pixel at its top-left corner.
std::shared_ptr<CGImage> redCorner(int w, int h) {
  std::vector<uint8_t> pixels(size_t(w) * h * 4, 255);
  // Clearing green and blue of the first pixel leaves {255, 0, 0, 255}.
  pixels[1] = pixels[2] = 0;
  return CGImage::withPixels(w, h, std::move(pixels));
}

// Where the one red pixel is, counted from the top left.
std::pair<int, int> redAt(const CGImage& image) {
  // Green tells red from white, and the halfway threshold leaves room for JPEG loss. With no red
  // pixel the answer is {-1, -1}, which matches no expected position.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelAt(x, y)[1] < 128) return {x, y};
  return {-1, -1};
}

TEST(HXDecodeCGImage, EachOrientationDrawsTheCornerUpright) {
  // Orientation -> size and where the stored top-left corner shows.
  struct Case {
    uint64_t orientation;
    int w, h;
    std::pair<int, int> red;
  };
  // Orientation 3 turns the 4 x 3 picture clockwise into 3 x 4, so its top-left corner ends at the
  // top right, {2, 0}. Orientation 9 is outside the named range and must behave like 0.
  const Case cases[] = {{0, 4, 3, {0, 0}}, {1, 4, 3, {3, 2}}, {2, 3, 4, {0, 3}}, {3, 3, 4, {2, 0}},
                        {4, 4, 3, {3, 0}}, {5, 4, 3, {0, 2}}, {6, 3, 4, {0, 0}}, {7, 3, 4, {2, 3}},
                        {9, 4, 3, {0, 0}}};
  for (const auto& c : cases) {
    // With no target the size stays the picture's own, so this goes through the pixel-moving route
    // and not the drawing.
    auto out = HXDecodeCGImage(redCorner(4, 3), 1, c.orientation, 0, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width(), c.w) << c.orientation;
    EXPECT_EQ(out->height(), c.h) << c.orientation;
    EXPECT_EQ(redAt(*out), c.red) << "orientation " << c.orientation;
  }
}

TEST(HXDecodeCGImage, TheBitmapLayoutFollowsTheAlpha) {
  // This pixel is opaque, so its bytes are shared and only the layout label changes.
  auto opaque = HXDecodeCGImage(CGImage::withPixels(1, 1, {9, 9, 9, 255}, CGImageAlphaInfo::NoneSkipLast), 1, 0, 0, 0);
  EXPECT_EQ(opaque->alphaInfo(), CGImageAlphaInfo::NoneSkipFirst);
  auto clear = HXDecodedCGImage(CGImage::withPixels(1, 1, {9, 9, 9, 0}));
  EXPECT_EQ(clear->alphaInfo(), CGImageAlphaInfo::PremultipliedFirst);
  // Only alpha is checked: at alpha 0 the premultiplied colour is 0, so the 9s cannot come back.
  EXPECT_EQ(clear->pixelAt(0, 0)[3], 0);
  EXPECT_EQ(HXDecodedCGImage(nullptr), nullptr);
}

TEST(HXDecodeCGImage, FaintPixelsKeepThePrecisionOfPremultipliedBytes) {
  // Premultiplied in 8 bits and back: {200, 100, 50} at alpha 3 is stored as {2, 1, 1}.
  auto faint = CGImage::withPixels(2, 1, {200, 100, 50, 3, 10, 20, 30, 255});
  // Orientation 4 mirrors the two pixels, which shows that the rounding follows a pixel to its new
  // place.
  for (uint64_t orientation : {0, 4}) {
    auto out = HXDecodeCGImage(faint, 1, orientation, 0, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->alphaInfo(), CGImageAlphaInfo::PremultipliedFirst);
    const int x = orientation == 0 ? 0 : 1;
    // 200 becomes (200 * 3 + 127) / 255 = 2, then (2 * 255 + 1) / 3 = 170; 100 and 50 both become
    // 1, then 85. The opaque neighbour must keep its exact bytes.
    EXPECT_EQ(out->pixelAt(x, 0), (RGBA{170, 85, 85, 3})) << orientation;
    EXPECT_EQ(out->pixelAt(1 - x, 0), (RGBA{10, 20, 30, 255})) << orientation;
  }
  // Without alpha the colours lie over black, opaque.
  auto skipped = HXDecodeCGImage(CGImage::withPixels(1, 1, {200, 100, 50, 51}, CGImageAlphaInfo::NoneSkipLast), 1, 0, 0, 0);
  // Alpha 51 is a fifth of 255, so each colour falls to a fifth and the alpha byte becomes 255.
  EXPECT_EQ(skipped->pixelAt(0, 0), (RGBA{40, 20, 10, 255}));
}

// The picture drawn upright into a bitmap context as the decoding is described, step by
// step: the reference that moving whole pixels instead must match to the byte.
std::shared_ptr<CGImage> drawnUpright(const CGImage& image, uint64_t orientation) {
  // The turning rule is spelled out again here, so a mistake in the decoder's own helper shows up
  // as a mismatch.
  const bool sideways = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
  const double w = sideways ? image.height() : image.width(), h = sideways ? image.width() : image.height();
  CGAffineTransform t = CGAffineTransformIdentity;
  // The turns must stay above the mirrors: orientations 5, 6 and 7 match one line of each kind,
  // and swapping them would mirror along the wrong side.
  if (orientation == 1 || orientation == 5) t = CGAffineTransformRotate(CGAffineTransformTranslate(t, w, h), M_PI);
  if (orientation == 2 || orientation == 6) t = CGAffineTransformRotate(CGAffineTransformTranslate(t, w, 0), M_PI / 2);
  if (orientation == 3 || orientation == 7) t = CGAffineTransformRotate(CGAffineTransformTranslate(t, 0, h), -M_PI / 2);
  if (orientation == 4 || orientation == 5) t = CGAffineTransformScale(CGAffineTransformTranslate(t, w, 0), -1, 1);
  if (orientation == 6 || orientation == 7) t = CGAffineTransformScale(CGAffineTransformTranslate(t, h, 0), -1, 1);
  const auto alpha = image.hasAlpha() ? CGImageAlphaInfo::PremultipliedFirst : CGImageAlphaInfo::NoneSkipFirst;
  auto context = CGBitmapContextCreate(size_t(w), size_t(h), 8, 0, CGColorSpaceCreateDeviceRGB(),
                                       kCGBitmapByteOrder32Little | uint32_t(alpha));
  context->concatCTM(t);
  // The rectangle is in the picture's unturned frame, so a sideways picture is h wide and w high
  // until the transform turns it.
  CGContextDrawImage(*context, sideways ? CGRectMake(0, 0, h, w) : CGRectMake(0, 0, w, h), image);
  return CGBitmapContextCreateImage(*context);
}

std::vector<uint8_t> noise(size_t bytes, unsigned seed, bool opaque) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::vector<uint8_t> px(bytes);
  for (auto& b : px) b = uint8_t(rng());
  if (opaque)
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return px;
}

TEST(HXDecodeCGImage, AtItsOwnSizeEveryOrientationMatchesTheDrawing) {
  struct Kind {
    const char* what;
    bool opaque;
    CGImageAlphaInfo info;
  };
  // The kinds reach the three outcomes of HXDecodedBitmap: shared pixels, colours rounded through
  // premultiplication, and colours laid over black.
  const Kind kinds[] = {{"opaque", true, CGImageAlphaInfo::Last},
                        {"translucent", false, CGImageAlphaInfo::Last},
                        {"alpha skipped", false, CGImageAlphaInfo::NoneSkipLast}};
  for (const auto& kind : kinds) {
    // Unequal sides make a forgotten swap of width and height visible.
    auto image = CGImage::withPixels(7, 5, noise(7 * 5 * 4, 7, kind.opaque), kind.info);
    // 8 and 9 lie past the last orientation; both routes must leave them unturned.
    for (uint64_t orientation = 0; orientation <= 9; ++orientation) {
      auto fast = HXDecodeCGImage(image, 1, orientation, 0, 0);
      auto drawn = drawnUpright(*image, orientation);
      ASSERT_TRUE(fast && drawn);
      EXPECT_EQ(fast->width(), drawn->width());
      EXPECT_EQ(fast->alphaInfo(), drawn->alphaInfo()) << kind.what;
      // The whole buffers are compared, alpha bytes included, with no tolerance.
      EXPECT_EQ(fast->pixels(), drawn->pixels()) << kind.what << ", orientation " << orientation;
    }
  }
}

TEST(HXDecodeCGImage, EncodedBytesAtTheirOwnSizeMatchTheDrawingForEveryEXIFOrientation) {
  // The noise is opaque because a JPEG carries no alpha.
  const auto px = noise(9 * 6 * 4, 3, true);
  for (int exif = 1; exif <= 8; ++exif) {
    auto jpeg = VNTestMedia::jpegOfPixels(px, 9, 6, exif);
    // The reference starts from the decoded JPEG and not from px, so compression loss is the same
    // on both sides and exact comparison is possible.
    auto stored = CGImageSourceCreateWithData(jpeg)->createImageAtIndex(0);
    ASSERT_NE(stored, nullptr);
    auto decoded = dataDecodedImageWithSize(jpeg, CGSizeZero, 1);
    ASSERT_NE(decoded, nullptr);
    // EXIF numbers the orientations differently from UIImage, so the value is converted before
    // drawing; EXIF 6, for example, is Right.
    auto drawn = drawnUpright(*stored, uint64_t(UIImageOrientationFromEXIF(exif)));
    EXPECT_EQ(decoded->CGImage()->pixels(), drawn->pixels()) << "exif " << exif;
    EXPECT_EQ(decoded->CGImage()->alphaInfo(), drawn->alphaInfo());
  }
}

TEST(HXDecodeCGImage, EncodedBytesShrunkOnLoadLieAsTheDrawingForEveryEXIFOrientation) {
  // 80 x 60 stored in four quadrants: red, green, blue and white.
  std::vector<uint8_t> px;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      // q counts the quadrants row by row: 0 and 1 on top, 2 and 3 below.
      const int q = (y < 30 ? 0 : 2) + (x < 40 ? 0 : 1);
      px.insert(px.end(), {uint8_t(q == 0 || q == 3 ? 255 : 0), uint8_t(q == 1 || q == 3 ? 255 : 0),
                           uint8_t(q >= 2 ? 255 : 0), 255});
    }
  for (int exif = 1; exif <= 8; ++exif) {
    auto jpeg = VNTestMedia::jpegOfPixels(px, 80, 60, exif);
    const auto orientation = uint64_t(UIImageOrientationFromEXIF(exif));
    // For an unturned picture, fit scales by 0.3 to 24 x 18 and fill by 0.4 to 32 x 24; quarter
    // turns swap those sides.
    for (uint64_t mode : {1, 2}) {
      auto shrunk = dataDecodedImageWithSize(jpeg, CGSizeMake(24, 24), mode);
      auto drawn = HXDecodeCGImage(CGImageSourceCreateWithData(jpeg)->createImageAtIndex(0), mode, orientation, 24, 24);
      ASSERT_TRUE(shrunk && drawn) << "exif " << exif;
      const auto& a = *shrunk->CGImage();
      // Sizes must match exactly before sampling, since the same x and y are read from both
      // pictures.
      ASSERT_EQ(std::make_pair(a.width(), a.height()), std::make_pair(drawn->width(), drawn->height())) << exif;
      // Quarter and three-quarter points fall in the middle of each quadrant, away from the
      // borders where two ways of shrinking blend colours differently. At 24 x 18 they are x 6 and
      // 18, y 4 and 13.
      for (double fy : {0.25, 0.75})
        for (double fx : {0.25, 0.75}) {
          const int x = int(a.width() * fx), y = int(a.height() * fy);
          const auto p = a.pixelAt(x, y), q = drawn->pixelAt(x, y);
          // A tolerance of 40 absorbs differences in resampling, yet a misplaced quadrant still
          // fails, because two quadrant colours differ by about 255 in at least one channel.
          for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(p[size_t(c)], q[size_t(c)], 40) << "exif " << exif << " mode " << mode << " at " << x << "," << y;
        }
    }
  }
}

TEST(HXDecodeCGImage, ATargetSizeFitsOrFills) {
  // The content is uniform because only the resulting sizes are checked.
  auto large = CGImage::withPixels(4000, 3000, std::vector<uint8_t>(size_t(4000) * 3000 * 4, 200));
  // Mode 0 must fit just as mode 1 does, since only 2 selects fill.
  for (uint64_t mode : {0, 1}) {
    auto fit = HXDecodeCGImage(large, mode, 0, 400, 400);
    EXPECT_EQ(std::make_pair(fit->width(), fit->height()), std::make_pair(400, 300)) << "mode " << mode;
  }
  // The width is 4000 * 0.1333 = 533.3, rounded to 533; fill goes past the target and crops
  // nothing.
  auto fill = HXDecodeCGImage(large, 2, 0, 400, 400);
  EXPECT_EQ(std::make_pair(fill->width(), fill->height()), std::make_pair(533, 400));
  // Without a target the sides are swapped and not scaled.
  auto sideways = HXDecodeCGImage(large, 1, 3, 0, 0);
  EXPECT_EQ(std::make_pair(sideways->width(), sideways->height()), std::make_pair(3000, 4000));
}

TEST(HXDecodeCGImage, PicturesDecodeWithTheirScaleAndOrientationUnlessAnimated) {
  // Right is a quarter turn, so turning the pixels by mistake would change the width from 4 to 3.
  auto still = UIImage::imageWithCGImage(redCorner(4, 3), 2, UIImageOrientation::Right);
  auto decoded = HXDecodedImage(still);
  // A different object shows that decoding took place, since the fallback hands back the source
  // itself.
  EXPECT_NE(decoded, still);
  EXPECT_DOUBLE_EQ(decoded->scale(), 2);
  EXPECT_EQ(decoded->imageOrientation(), UIImageOrientation::Right);
  EXPECT_EQ(decoded->CGImage()->width(), 4) << "the pixels as stored";
  // Two frames are enough to count as animated, even when both are the same picture.
  auto animated = UIImage::animatedImageWithImages({still, still}, 1);
  EXPECT_EQ(HXDecodedCGImageFromImage(animated), nullptr);
  EXPECT_EQ(HXDecodedImage(animated), animated);
  EXPECT_EQ(HXDecodedImage(nullptr), nullptr);
}

// The same 4 x 3 pixels as a JPEG whose EXIF orientation is 6 (turn right to show).
std::vector<uint8_t> jpegWithOrientation6() { return VNTestMedia::jpegOfPixels(redCorner(4, 3)->pixels(), 4, 3, 6); }

TEST(HXDecodeCGImage, EncodedBytesDecodeUprightAtTheScreensScale) {
  auto image = dataDecodedImageWithSize(jpegWithOrientation6(), CGSizeZero, 1);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->imageOrientation(), UIImageOrientation::Up);
  // The scale is taken from the main screen, not from the encoded bytes.
  EXPECT_DOUBLE_EQ(image->scale(), UIScreen::mainScreen().scale());
  EXPECT_EQ(image->CGImage()->width(), 3);
  EXPECT_EQ(image->CGImage()->height(), 4);
  // The stored top-left corner lies at the top right once the picture is turned clockwise.
  EXPECT_EQ(redAt(*image->CGImage()), std::make_pair(2, 0));
  EXPECT_EQ(dataDecodedImageWithSize({1, 2, 3}, CGSizeZero, 1), nullptr);
  // Fitting 3 x 4 into 0.1 x 0.1 scales by 0.025, and both sides round to 0.
  EXPECT_EQ(dataDecodedImageWithSize(jpegWithOrientation6(), CGSizeMake(0.1, 0.1), 1), nullptr) << "below a pixel";
  EXPECT_EQ(dataDecodedImageWithSize({}, CGSizeZero, 1), nullptr);
}

// 80 x 60 stored: the left half red, the right half blue; EXIF 6 shows it turned right, so
// the red half lies on top.
std::vector<uint8_t> halvesWithOrientation6() {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) pixels.insert(pixels.end(), {uint8_t(x < 40 ? 255 : 0), 0, uint8_t(x < 40 ? 0 : 255), 255});
  return VNTestMedia::jpegOfPixels(pixels, 80, 60, 6);
}

TEST(HXDecodeCGImage, EncodedBytesDecodeUprightAtTheTargetSize) {
  struct Case {
    CGSize target;
    uint64_t mode;
    int w, h;
  };
  // Upright the picture is 60 x 80. Fitting 30 x 30 scales by 0.375, and 22.5 rounds up to 23;
  // fill scales by 0.5. The last case scales by 1.5, so a target may also enlarge.
  const Case cases[] = {{{30, 30}, 1, 23, 30}, {{30, 30}, 2, 30, 40}, {{60, 80}, 1, 60, 80}, {{120, 120}, 1, 90, 120}};
  for (const auto& c : cases) {
    auto image = dataDecodedImageWithSize(halvesWithOrientation6(), c.target, c.mode);
    ASSERT_NE(image, nullptr) << c.target.width << " mode " << c.mode;
    const auto& bitmap = *image->CGImage();
    EXPECT_EQ(std::make_pair(bitmap.width(), bitmap.height()), std::make_pair(c.w, c.h)) << c.target.width;
    EXPECT_EQ(bitmap.alphaInfo(), CGImageAlphaInfo::NoneSkipFirst);
    // Samples lie an eighth of the height from each end, far from the colour border in the middle:
    // rows 3 and 26 for a height of 30.
    const auto top = bitmap.pixelAt(c.w / 2, c.h / 8), bottom = bitmap.pixelAt(c.w / 2, c.h - 1 - c.h / 8);
    // The limits are loose because JPEG and scaling shift pure colours slightly.
    EXPECT_GT(top[0], 200) << "red on top";
    EXPECT_LT(top[2], 60);
    EXPECT_GT(bottom[2], 200) << "blue below";
    EXPECT_EQ(top[3], 255);
  }
}

}  // namespace
