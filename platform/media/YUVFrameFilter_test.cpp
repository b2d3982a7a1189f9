/*
 * Checks the filter's YCbCr arithmetic against sums worked out separately: frames of known content
 * go through apply(), and the result is compared either in RGB after conversion back or byte by
 * byte in the planes. In the RGB test each 2 x 2 block has a single colour and alpha, so sharing
 * chroma between its pixels loses nothing and each pixel has a definite expected value. The last
 * test covers the pictures and frames that addOverlay() and apply() turn down.
 */
#include "platform/media/YUVFrameFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/CGImage.h"

namespace {
// The three tables below have one entry per block, so another size here needs tables of another
// length.
constexpr int kWidth = 8, kHeight = 4;  // 4 x 2 blocks of 2 x 2 pixels, one colour each

struct Colour {
  double r, g, b;
};

// Colours well inside what video range holds, so no channel clips on the way.
const Colour kFrameColours[8] = {{40, 60, 80},    {200, 180, 160}, {128, 128, 128}, {30, 200, 90},
                                 {220, 40, 60},   {90, 90, 210},   {160, 120, 40},  {60, 60, 60}};
const Colour kOverlayColours[8] = {{255, 204, 0}, {0, 0, 255},   {250, 250, 250}, {10, 10, 10},
                                   {255, 0, 0},   {0, 255, 0},   {100, 50, 200},  {200, 100, 50}};
// Clear, opaque and partial alphas: 0 has to leave the frame as it is and 255 has to replace it.
// At block 4, 204 / 255 is 0.8, so red 255 over the frame's 220 should give 204 + 44 = 248.
const uint8_t kOverlayAlpha[8] = {0, 255, 128, 64, 204, 255, 0, 32};

// Blocks are numbered along a row, then down: x = 5, y = 2 is block 1 * 4 + 2 = 6.
int blockOf(int x, int y) { return (y / 2) * (kWidth / 2) + x / 2; }

// Clamped before the cast, because a value outside 0 to 255 would wrap around in uint8_t instead
// of stopping at the end.
uint8_t byte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

// The frame in video-range BT.601, as a decoder gives it.
std::shared_ptr<CVPixelBuffer> frameOf(const Colour (&colours)[8]) {
  auto frame = CVPixelBufferCreate(kWidth, kHeight, kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Colour c = colours[blockOf(x, y)];
      // The three luma factors add up to 219, the span of video-range luma: grey 128 gives 16 +
      // 219 * 128 / 255 = 125.9, stored as 126. The factors of each chroma sum add up to 0, so any
      // grey gets 128 there.
      frame->data[y * frame->bytesPerRow + x] = byte(16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255);
      // All four pixels of a block write the same pair, Cb first and Cr after it. No averaging is
      // needed only because they share one colour.
      frame->chroma[(y / 2) * frame->chromaBytesPerRow + 2 * (x / 2)] = byte(128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255);
      frame->chroma[(y / 2) * frame->chromaBytesPerRow + 2 * (x / 2) + 1] = byte(128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255);
    }
  return frame;
}

// The colours are stored without multiplying them by alpha, as addOverlay() expects. The modulo
// repeats the tables for larger sizes, so a picture of the wrong size can be made without reading
// past their ends.
std::shared_ptr<CGImage> overlayPicture(int width = kWidth, int height = kHeight) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int block = blockOf(x % kWidth, y % kHeight);
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = byte(kOverlayColours[block].r), p[1] = byte(kOverlayColours[block].g), p[2] = byte(kOverlayColours[block].b);
      p[3] = kOverlayAlpha[block];
    }
  return CGImage::withPixels(width, height, std::move(rgba));
}
}  // namespace

// Each chain against the same steps done in RGB: the inversion is 255 - v, the overlay
// s * a + d * (1 - a).
TEST(YUVFrameFilterTest, StepsOnTheFrameGiveWhatTheyGiveInRGB) {
  // The order counts: "io" blends over inverted pixels, while "oi" inverts the blended picture
  // too. A leading i takes the path in apply() that writes straight from the source, a leading o
  // the one that copies the planes first, and an i further on runs in place.
  const std::string chains[] = {"i", "o", "io", "oi", "ii", "ioo"};
  const auto picture = overlayPicture();
  for (const auto& chain : chains) {
    SCOPED_TRACE(chain);
    YUVFrameFilter filter(kWidth, kHeight);
    for (char step : chain) {
      if (step == 'i') filter.addInvert();
      else ASSERT_TRUE(filter.addOverlay(*picture));
    }
    const auto source = frameOf(kFrameColours);
    // A copy, since a reference would compare the plane with itself.
    const auto before = source->data;
    const auto out = filter.apply(*source);
    ASSERT_TRUE(out);
    EXPECT_EQ(source->data, before);  // a frame shown twice is filtered from the same pixels
    const auto image = CVPixelBufferCreateImage(*out);
    ASSERT_TRUE(image);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        Colour want = kFrameColours[blockOf(x, y)];
        // The steps are replayed in floating point with no rounding between them, so the tolerance
        // below has to absorb the rounding of the filter and of both colour conversions.
        for (char step : chain) {
          if (step == 'i') {
            want = {255 - want.r, 255 - want.g, 255 - want.b};
          } else {
            const double a = kOverlayAlpha[blockOf(x, y)] / 255.0;
            const Colour o = kOverlayColours[blockOf(x, y)];
            want = {o.r * a + want.r * (1 - a), o.g * a + want.g * (1 - a), o.b * a + want.b * (1 - a)};
          }
        }
        const uint8_t* got = &image->pixels()[(static_cast<size_t>(y) * kWidth + x) * 4];
        // One step of luma is already 255 / 219, about 1.2 levels of RGB, and rounded chroma adds
        // to that.
        EXPECT_NEAR(got[0], want.r, 3) << x << "," << y;
        EXPECT_NEAR(got[1], want.g, 3) << x << "," << y;
        EXPECT_NEAR(got[2], want.b, 3) << x << "," << y;
      }
  }
}

// As the codec library's negate filter: each plane mirrored inside its video range, values
// outside it first held to it.
TEST(YUVFrameFilterTest, TheInversionMirrorsEachPlaneInsideItsVideoRange) {
  // The range ends add up to 251 for luma and 256 for chroma, so 235 becomes 16 in one and 21 in
  // the other. 240 is first held to 235 in luma but is a valid end in chroma, and neutral chroma
  // 128 stays 128.
  const struct {
    uint8_t in, luma, chroma;
  } cases[] = {{16, 235, 240}, {235, 16, 21}, {240, 16, 16}, {0, 235, 240}, {255, 16, 16}, {128, 123, 128}};
  for (const auto& c : cases) {
    auto frame = CVPixelBufferCreate(2, 2, kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange);
    std::fill(frame->data.begin(), frame->data.end(), c.in);
    std::fill(frame->chroma.begin(), frame->chroma.end(), c.in);
    YUVFrameFilter filter(2, 2);
    filter.addInvert();
    auto out = filter.apply(*frame);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->data[0], c.luma) << int(c.in);
    EXPECT_EQ(out->chroma[0], c.chroma) << int(c.in);
    EXPECT_EQ(out->chroma[1], c.chroma) << int(c.in);
  }
}

// Every byte value, in rows long enough for whole blocks and a rest; once from the source,
// and twice, the second time in place.
TEST(YUVFrameFilterTest, TheInversionOfWideRowsMirrorsEveryValueOnceOrTwice) {
  // 170 bytes are five blocks of 32 and a rest of 10, and a chroma row of 85 pairs is just as
  // long, so both loops of mirrorRow run in each plane.
  const int width = 170, height = 4;
  auto frame = CVPixelBufferCreate(width, height, kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange);
  // Both multipliers are odd, so any 256 bytes in a row hold each value once, including those
  // outside the video range.
  for (size_t i = 0; i < frame->data.size(); ++i) frame->data[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < frame->chroma.size(); ++i) frame->chroma[i] = static_cast<uint8_t>(i * 3);
  auto mirror = [](int v, int low, int high) { return high + low - std::clamp(v, low, high); };
  for (const int times : {1, 2}) {
    YUVFrameFilter filter(width, height);
    for (int t = 0; t < times; ++t) filter.addInvert();
    auto out = filter.apply(*frame);
    ASSERT_TRUE(out);
    auto expected = [&](int v, int low, int high) {
      // Two inversions do not restore every value: luma 0 is held to 16, becomes 235 and comes
      // back as 16.
      return times == 1 ? mirror(v, low, high) : mirror(mirror(v, low, high), low, high);
    };
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The same index is used in both buffers, which relies on their having equal bytesPerRow.
        const size_t at = static_cast<size_t>(y) * frame->bytesPerRow + x;
        ASSERT_EQ(out->data[at], expected(frame->data[at], 16, 235)) << times << " at " << x << "," << y;
      }
    for (int y = 0; y < (height + 1) / 2; ++y)
      for (int x = 0; x < 2 * ((width + 1) / 2); ++x) {
        const size_t at = static_cast<size_t>(y) * frame->chromaBytesPerRow + x;
        ASSERT_EQ(out->chroma[at], expected(frame->chroma[at], 16, 240)) << times << " at " << x << "," << y;
      }
  }
}

TEST(YUVFrameFilterTest, FramesAndOverlaysOfAnotherSizeOrFormatAreRefused) {
  YUVFrameFilter filter(kWidth, kHeight);
  EXPECT_FALSE(filter.addOverlay(*overlayPicture(kWidth, kHeight + 2)));
  EXPECT_TRUE(filter.empty());
  filter.addInvert();
  EXPECT_FALSE(filter.apply(*CVPixelBufferCreate(kWidth + 2, kHeight, kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange)));
  EXPECT_FALSE(filter.apply(*CVPixelBufferCreate(kWidth, kHeight, kCVPixelFormatType_32BGRA)));
  // Full range has the same plane layout, so only the format check can tell it apart; its levels
  // do not fit the mirror's limits.
  EXPECT_FALSE(filter.apply(*CVPixelBufferCreate(kWidth, kHeight, kCVPixelFormatType_420YpCbCr8BiPlanarFullRange)));
  auto cut = CVPixelBufferCreate(kWidth, kHeight, kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange);
  // An 8 x 4 frame needs at least 2 rows of 8 chroma bytes, so with 4 planesFit() fails before any
  // row is read.
  cut->chroma.resize(4);  // smaller than its size says
  EXPECT_FALSE(filter.apply(*cut));
}
