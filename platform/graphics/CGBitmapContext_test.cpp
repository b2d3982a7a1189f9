/*
 * Draws into small bitmap contexts and compares the outcome pixel by pixel, either as packed
 * bytes, which follow the bitmap info, or as images, whose rows count from the top. Contexts come
 * from `make` except where a test needs arguments it fixes, or a top-left context. The cases with
 * an opaque picture reach both ways CGContext can hold one, set aside or written into its surface,
 * and expect the same pixels from both.
 */
#include "platform/graphics/CGBitmapContext.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
using RGBA = std::array<uint8_t, 4>;

constexpr uint32_t info(CGImageAlphaInfo alpha, uint32_t order) { return uint32_t(alpha) | order; }

std::unique_ptr<CGContext> make(size_t w, size_t h, uint32_t bitmapInfo) {
  return CGBitmapContextCreate(w, h, 8, 0, CGColorSpaceCreateDeviceRGB(), bitmapInfo);
}

TEST(CGBitmapContext, EachLayoutKeepsItsByteOrder) {
  struct Case {
    uint32_t info;
    Bytes bytes;  // one pixel of half-transparent red (premultiplied 128, 0, 0, 128)
  };
  // The fill is held as the ARGB word 80 80 00 00. Little-endian order stores it from the low end,
  // giving 0, 0, 128, 128, and big-endian from the high end. With the alpha last the word is 80 00
  // 00 80, the same from either end, so those two rows expect equal bytes.
  const Case cases[] = {
      {info(CGImageAlphaInfo::PremultipliedFirst, kCGBitmapByteOrder32Little), {0, 0, 128, 128}},
      {info(CGImageAlphaInfo::PremultipliedFirst, kCGBitmapByteOrder32Big), {128, 128, 0, 0}},
      {info(CGImageAlphaInfo::PremultipliedLast, kCGBitmapByteOrderDefault), {128, 0, 0, 128}},
      {info(CGImageAlphaInfo::PremultipliedLast, kCGBitmapByteOrder32Little), {128, 0, 0, 128}},
      {info(CGImageAlphaInfo::NoneSkipFirst, kCGBitmapByteOrder32Little), {0, 0, 128, 255}},
      {info(CGImageAlphaInfo::NoneSkipLast, kCGBitmapByteOrder32Big), {128, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    auto ctx = make(1, 1, c.info);
    ASSERT_NE(ctx, nullptr) << c.info;
    ctx->fillRect(CGRectMake(0, 0, 1, 1), {1, 0, 0, 0.5});
    auto bytes = ctx->bitmapBytes();
    // Half of 255 is 127.5, so both neighbours are accepted, while the 255 of a skipped alpha is
    // left alone.
    for (auto& b : bytes) b = uint8_t(b >= 127 && b <= 128 ? 128 : b);  // rounding of the half
    EXPECT_EQ(bytes, c.bytes) << "bitmap info " << c.info;
  }
}

TEST(CGBitmapContext, SkippedAlphaGivesOpaquePixelsAndTheImageKeepsTheAlphaInfo) {
  auto ctx = make(2, 1, info(CGImageAlphaInfo::NoneSkipFirst, kCGBitmapByteOrder32Little));
  ctx->fillRect(CGRectMake(0, 0, 1, 1), {1, 1, 1, 1});
  auto image = CGBitmapContextCreateImage(*ctx);
  EXPECT_EQ(image->alphaInfo(), CGImageAlphaInfo::NoneSkipFirst);
  EXPECT_FALSE(image->hasAlpha());
  EXPECT_EQ(image->pixelAt(0, 0), (RGBA{255, 255, 255, 255}));
  EXPECT_EQ(image->pixelAt(1, 0), (RGBA{0, 0, 0, 255})) << "nothing drawn is black";
}

TEST(CGBitmapContext, TheOriginIsBottomLeftAndImagesDrawUpright) {
  auto ctx = make(2, 2, info(CGImageAlphaInfo::PremultipliedFirst, kCGBitmapByteOrder32Little));
  // The unit square at the origin spans user y 0 to 1, which in a context 2 high is image row 1.
  ctx->fillRect(CGRectMake(0, 0, 1, 1), {0, 0, 1, 1});
  EXPECT_EQ(CGBitmapContextCreateImage(*ctx)->pixelAt(0, 1), (RGBA{0, 0, 255, 255})) << "y 0 is the bottom row";

  // Top row red, bottom row green: drawn with the platform's image drawing it stays so.
  auto picture = CGImage::withPixels(1, 2, {255, 0, 0, 255, 0, 255, 0, 255});
  auto upright = make(1, 2, info(CGImageAlphaInfo::PremultipliedLast, kCGBitmapByteOrderDefault));
  // The call's flip and the context's own y-up flip cancel, so picture rows land on device rows in
  // order.
  CGContextDrawImage(*upright, CGRectMake(0, 0, 1, 2), *picture);
  auto out = CGBitmapContextCreateImage(*upright);
  EXPECT_EQ(out->pixelAt(0, 0), (RGBA{255, 0, 0, 255}));
  EXPECT_EQ(out->pixelAt(0, 1), (RGBA{0, 255, 0, 255}));
  // In a top-left image context the same call shows it upside down, as on the platform.
  CGContext flipped({1, 2}, 1);
  // Here y already runs down, so the call's flip is the only one and green comes out on top.
  CGContextDrawImage(flipped, CGRectMake(0, 0, 1, 2), *picture);
  EXPECT_EQ(flipped.makeImage()->pixelAt(0, 0), (RGBA{0, 255, 0, 255}));
}

// An opaque picture drawn on whole pixels is kept aside and read back as it is; what is drawn
// or clipped around it must come out as if it had been drawn into the bitmap.
TEST(CGBitmapContext, OpaquePicturesOnWholePixelsReadBackAsDrawn) {
  const RGBA red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 0}, black{0, 0, 0, 255};
  const uint32_t withAlpha = info(CGImageAlphaInfo::PremultipliedLast, kCGBitmapByteOrderDefault);
  // Left column red, right column green, two rows.
  auto picture = CGImage::withPixels(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255});
  const auto nothing = [](CGContext&) {};
  const auto fillBlue = [](CGRect r) { return [r](CGContext& c) { c.fillRect(r, {0, 0, 1, 1}); }; };
  struct Case {
    const char* name;
    uint32_t layout;
    std::function<void(CGContext&)> before, after;
    std::vector<RGBA> top;  // the top row of the 3 x 2 context, the picture drawn at x 1
  };
  // Only the first two cases leave the picture set aside until the image is made. Earlier drawing,
  // a clip that cuts off the right column and an open layer each rule that out from the start;
  // later drawing forces the picture into the surface first. Drawn over itself at x 0, the second
  // copy's green column replaces the first one's red at x 1.
  const Case cases[] = {
      {"on a blank context", withAlpha, nothing, nothing, {clear, red, green}},
      {"on a blank context that skips alpha",
       info(CGImageAlphaInfo::NoneSkipFirst, kCGBitmapByteOrder32Little),
       nothing,
       nothing,
       {black, red, green}},
      {"over earlier drawing", withAlpha, fillBlue(CGRectMake(0, 0, 3, 2)), nothing, {blue, red, green}},
      {"drawn over", withAlpha, nothing, fillBlue(CGRectMake(0, 0, 2, 2)), {blue, blue, green}},
      {"over itself",
       withAlpha,
       nothing,
       [&](CGContext& c) { CGContextDrawImage(c, CGRectMake(0, 0, 2, 2), *picture); },
       {red, green, green}},
      {"clipped", withAlpha, [](CGContext& c) { c.clipToRect(CGRectMake(0, 0, 2, 2)); }, nothing, {clear, red, clear}},
      {"inside a layer",
       withAlpha,
       [](CGContext& c) { c.beginTransparencyLayer(1); },
       [](CGContext& c) { c.endTransparencyLayer(); },
       {clear, red, green}},
  };
  for (const auto& c : cases) {
    auto ctx = make(3, 2, c.layout);
    c.before(*ctx);
    CGContextDrawImage(*ctx, CGRectMake(1, 0, 2, 2), *picture);
    c.after(*ctx);
    auto out = CGBitmapContextCreateImage(*ctx);
    EXPECT_EQ(out->alphaInfo(), CGImageAlphaInfo(c.layout & kCGBitmapAlphaInfoMask)) << c.name;
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(out->pixelAt(x, 0), c.top[x]) << c.name << ", pixel " << x;
      EXPECT_EQ(out->pixelAt(x, 1), c.top[x]) << c.name << ", pixel " << x << " of the bottom row";
    }
  }
  // One covering the whole context is the image's own pixels, and so are the bitmap's bytes.
  auto ctx = make(2, 2, withAlpha);
  CGContextDrawImage(*ctx, CGRectMake(0, 0, 2, 2), *picture);
  // Compares addresses, so it has to come before `bitmapBytes`, which writes the picture into the
  // surface and ends the sharing.
  EXPECT_EQ(CGBitmapContextCreateImage(*ctx)->pixels().data(), picture->pixels().data()) << "not copied";
  EXPECT_EQ(ctx->bitmapBytes(), picture->pixels());
}

TEST(CGBitmapContext, OtherLayoutsAndSizesAreRefused) {
  const uint32_t ok = info(CGImageAlphaInfo::PremultipliedFirst, kCGBitmapByteOrder32Little);
  EXPECT_EQ(CGBitmapContextCreate(0, 4, 8, 0, CGColorSpace::DeviceRGB, ok), nullptr);
  EXPECT_EQ(CGBitmapContextCreate(4, 4, 16, 0, CGColorSpace::DeviceRGB, ok), nullptr);
  EXPECT_EQ(CGBitmapContextCreate(4, 4, 8, 8, CGColorSpace::DeviceRGB, ok), nullptr) << "row too short";
  EXPECT_EQ(CGBitmapContextCreate(4, 4, 8, 0, CGColorSpace::DeviceRGB, uint32_t(CGImageAlphaInfo::Last)), nullptr);
  // Each side is within the limit of 32768; it is the product, 400 million pixels, that is
  // refused.
  EXPECT_EQ(CGBitmapContextCreate(20000, 20000, 8, 0, CGColorSpace::DeviceRGB, ok), nullptr) << "too many pixels";
}

TEST(CGBitmapContext, TheClipBoundingBoxIsInUserSpace) {
  auto ctx = make(100, 50, info(CGImageAlphaInfo::PremultipliedLast, kCGBitmapByteOrderDefault));
  EXPECT_EQ(ctx->clipBoundingBox(), CGRectMake(0, 0, 100, 50));
  // In device rows this clip is 25 to 30, counted from the top; the box must come back in the
  // coordinates it was given in.
  ctx->clipToRect(CGRectMake(10, 20, 30, 5));
  EXPECT_EQ(ctx->clipBoundingBox(), CGRectMake(10, 20, 30, 5));
}

}  // namespace
