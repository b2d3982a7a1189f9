#include "platform/graphics/CIImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/graphics/CGImage.h"

namespace {

// A 5 x 3 picture of distinct colours, its right column half transparent and one pixel clear.
std::shared_ptr<const CGImage> pattern() {
  std::vector<uint8_t> px;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const uint8_t alpha = x == 4 ? 128 : (x == 2 && y == 1) ? 0 : 255;
      px.insert(px.end(), {uint8_t(40 * x + 10), uint8_t(70 * y + 20), uint8_t(200 - 30 * x - 20 * y), alpha});
    }
  return CGImage::withPixels(5, 3, std::move(px));
}

// The largest difference of any channel between two renders of the same size; the colour of
// pixels clear in both does not count.
int largestDifference(const CGImage& a, const CGImage& b) {
  int most = 0;
  const auto& p = a.pixels();
  const auto& q = b.pixels();
  for (size_t i = 0; i + 3 < p.size(); i += 4) {
    if (p[i + 3] == 0 && q[i + 3] == 0) continue;
    for (size_t c = 0; c < 4; ++c) most = std::max(most, std::abs(int(p[i + c]) - int(q[i + c])));
  }
  return most;
}

// Placements that are not turned render as the same placement turned by a full circle does,
// which samples each pixel on its own.
TEST(CIImageTest, UnturnedPlacementsRenderAsSampledPixelByPixel) {
  struct Case {
    const char* name;
    CGAffineTransform transform;
    std::optional<CGRect> clip;
    CGRect rect;
    int width, height;
  };
  const Case cases[] = {
      {"enlarged", CGAffineTransformMakeScale(3.3, 2.7), std::nullopt, {0, 0, 16.5, 8.1}, 23, 11},
      {"reduced", CGAffineTransformMakeScale(0.6, 0.45), std::nullopt, {0, 0, 3, 1.35}, 7, 3},
      {"moved by a fraction", CGAffineTransformMakeTranslation(0.3, -0.7), std::nullopt, {-1, -2, 8, 6}, 8, 6},
      {"mirrored", CGAffineTransformMake(-2, 0, 0, 1.5, 10, 0), std::nullopt, {0, 0, 10, 4.5}, 13, 9},
      {"clipped", CGAffineTransformMakeScale(2, 2), CGRect{1.5, 0.5, 5, 3}, {0, 0, 10, 6}, 10, 6},
  };
  for (const auto& c : cases) {
    const auto turned = CGAffineTransformConcat(CGAffineTransformMakeRotation(2 * M_PI), c.transform);
    ASSERT_TRUE(turned.b != 0 || turned.c != 0) << c.name;
    const auto fast = CIImage::imageWithBitmap(pattern(), c.transform, c.clip)->render(c.rect, c.width, c.height);
    const auto slow = CIImage::imageWithBitmap(pattern(), turned, c.clip)->render(c.rect, c.width, c.height);
    ASSERT_TRUE(fast && slow) << c.name;
    EXPECT_LE(largestDifference(*fast, *slow), 1) << c.name;
  }
}

TEST(CIImageTest, EnlargedOpaquePixelsBlendTheirNeighbours) {
  // Two pixels, black and white, drawn four times as wide: the outer quarters hold their
  // pixel, the middle half blends from one to the other.
  auto image = CIImage::imageWithBitmap(CGImage::withPixels(2, 1, {0, 0, 0, 255, 255, 255, 255, 255}),
                                        CGAffineTransformMakeScale(4, 1));
  auto out = image->render(CGRectMake(0, 0, 8, 1));
  ASSERT_TRUE(out);
  const int expected[8] = {0, 0, 32, 96, 159, 223, 255, 255};
  for (int x = 0; x < 8; ++x) EXPECT_NEAR(out->pixelAt(x, 0)[0], expected[x], 1) << x;
}

}  // namespace
