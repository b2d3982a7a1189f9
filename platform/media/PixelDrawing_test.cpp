#include "platform/media/PixelDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/media/PixelConversion.h"

// Each target pixel shows the source pixel under its centre carried back through the
// transform, for turns and flips (worked out in whole steps) as for any other transform; what
// lies outside the source keeps the target's bytes.
TEST(PixelDrawingTest, DrawnPixelsAreTheSourcePixelsUnderTheirCentres) {
  constexpr int kW = 7, kH = 5;
  auto source = CVPixelBufferCreate(kW, kH, kCVPixelFormatType_32BGRA);
  for (size_t i = 0; i < source->data.size(); ++i) source->data[i] = static_cast<uint8_t>(i * 7 + 1);
  const struct {
    const char* name;
    CGAffineTransform transform;
    int targetW, targetH;
  } cases[] = {
      {"identity", CGAffineTransformIdentity, kW, kH},
      {"quarter turn", {0, 1, -1, 0, kH, 0}, kH, kW},
      {"three quarter turn", {0, -1, 1, 0, 0, kW}, kH, kW},
      {"half turn", {-1, 0, 0, -1, kW, kH}, kW, kH},
      {"mirrored", {-1, 0, 0, 1, kW, 0}, kW, kH},
      {"turned and mirrored", {0, 1, 1, 0, 0, 0}, kH, kW},
      {"moved by whole and half pixels, partly outside", {1, 0, 0, 1, 2.5, -1}, kW + 3, kH},
      {"scaled", {1.5, 0, 0, 1.5, 0, 0}, 11, 8},
      {"turned a little", {0.96, 0.28, -0.28, 0.96, 2, 0}, 9, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto target = CVPixelBufferCreate(c.targetW, c.targetH, kCVPixelFormatType_32BGRA);
    std::fill(target->data.begin(), target->data.end(), 0xEE);
    drawPixelBuffer(*source, c.transform, *target);
    const CGAffineTransform inverse = CGAffineTransformInvert(c.transform);
    for (int y = 0; y < c.targetH; ++y)
      for (int x = 0; x < c.targetW; ++x) {
        const CGPoint p = CGPointApplyAffineTransform({x + 0.5, y + 0.5}, inverse);
        const int sx = static_cast<int>(std::floor(p.x)), sy = static_cast<int>(std::floor(p.y));
        const bool inside = sx >= 0 && sy >= 0 && sx < kW && sy < kH;
        for (int k = 0; k < 4; ++k) {
          const uint8_t want = inside ? source->data[static_cast<size_t>(sy) * source->bytesPerRow + 4 * sx + k] : 0xEE;
          ASSERT_EQ(target->data[static_cast<size_t>(y) * target->bytesPerRow + 4 * x + k], want)
              << "pixel " << x << "," << y;
        }
      }
  }
}

namespace {
// A 4:2:0 buffer's luma sample and CbCr pair, writable when the buffer is.
template <class Buffer>
auto& lumaAt(Buffer& b, int x, int y) {
  return b.data[static_cast<size_t>(y) * b.bytesPerRow + x];
}
template <class Buffer>
auto* pairAt(Buffer& b, int cx, int cy) {
  return &b.chroma[static_cast<size_t>(cy) * b.chromaBytesPerRow + 2 * static_cast<size_t>(cx)];
}
}  // namespace

// Turns and flips by even steps carry 4:2:0 as they carry BGRA: each luma sample is the one
// under its pixel's centre, and each CbCr pair goes with its 2x2 block, across several
// tiles and a picture whose sides are not whole blocks. Other transforms draw no 4:2:0.
TEST(PixelDrawingTest, TurnedPlanesMoveEachLumaSampleAndEachCbCrPairWithItsBlock) {
  constexpr int kW = 100, kH = 70;
  constexpr uint32_t yuv = kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange;
  auto bgra = CVPixelBufferCreate(kW, kH, kCVPixelFormatType_32BGRA);
  auto planes = CVPixelBufferCreate(kW, kH, yuv);
  for (size_t i = 0; i < bgra->data.size(); ++i) bgra->data[i] = static_cast<uint8_t>(i * 7 + 1);
  for (size_t i = 0; i < planes->data.size(); ++i) planes->data[i] = static_cast<uint8_t>(i * 11 + 3);
  for (size_t i = 0; i < planes->chroma.size(); ++i) planes->chroma[i] = static_cast<uint8_t>(i * 13 + 5);
  const struct {
    const char* name;
    CGAffineTransform transform;
    int targetW, targetH;
    bool planesDrawn;
  } cases[] = {
      {"identity", CGAffineTransformIdentity, kW, kH, true},
      {"quarter turn", {0, 1, -1, 0, kH, 0}, kH, kW, true},
      {"three quarter turn", {0, -1, 1, 0, 0, kW}, kH, kW, true},
      {"half turn", {-1, 0, 0, -1, kW, kH}, kW, kH, true},
      {"mirrored", {-1, 0, 0, 1, kW, 0}, kW, kH, true},
      {"turned and mirrored", {0, 1, 1, 0, 0, 0}, kH, kW, true},
      {"turned, partly outside by even steps", {0, 1, -1, 0, kH - 10, 6}, kH + 4, kW - 20, true},
      {"moved by odd pixels", {1, 0, 0, 1, 3, 0}, kW, kH, false},
      {"moved by half pixels", {1, 0, 0, 1, 2.5, 0}, kW, kH, false},
      {"scaled", {2, 0, 0, 2, 0, 0}, kW, kH, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(drawsBiPlanarThrough(c.transform), c.planesDrawn);
    auto drawnBGRA = CVPixelBufferCreate(c.targetW, c.targetH, kCVPixelFormatType_32BGRA);
    auto drawnPlanes = CVPixelBufferCreate(c.targetW, c.targetH, yuv);
    std::fill(drawnBGRA->data.begin(), drawnBGRA->data.end(), 0xEE);
    std::fill(drawnPlanes->data.begin(), drawnPlanes->data.end(), 0xEE);
    std::fill(drawnPlanes->chroma.begin(), drawnPlanes->chroma.end(), 0xEE);
    drawPixelBuffer(*bgra, c.transform, *drawnBGRA);
    drawPixelBuffer(*planes, c.transform, *drawnPlanes);
    const CGAffineTransform inverse = CGAffineTransformInvert(c.transform);
    // The source pixel under a target pixel's centre; false outside the source.
    const auto sourceOf = [&](int x, int y, int& sx, int& sy) {
      const CGPoint p = CGPointApplyAffineTransform({x + 0.5, y + 0.5}, inverse);
      sx = static_cast<int>(std::floor(p.x)), sy = static_cast<int>(std::floor(p.y));
      return sx >= 0 && sy >= 0 && sx < kW && sy < kH;
    };
    for (int y = 0; y < c.targetH; ++y)
      for (int x = 0; x < c.targetW; ++x) {
        int sx, sy;
        const bool inside = sourceOf(x, y, sx, sy);
        for (int k = 0; k < 4; ++k) {
          const uint8_t want = inside ? bgra->data[static_cast<size_t>(sy) * bgra->bytesPerRow + 4 * sx + k] : 0xEE;
          ASSERT_EQ(drawnBGRA->data[static_cast<size_t>(y) * drawnBGRA->bytesPerRow + 4 * x + k], want)
              << "BGRA pixel " << x << "," << y;
        }
        const uint8_t want = inside && c.planesDrawn ? lumaAt(*planes, sx, sy) : 0xEE;
        ASSERT_EQ(lumaAt(*drawnPlanes, x, y), want) << "luma " << x << "," << y;
      }
    for (int cy = 0; cy < (c.targetH + 1) / 2; ++cy)
      for (int cx = 0; cx < (c.targetW + 1) / 2; ++cx) {
        int sx, sy;
        const bool inside = sourceOf(2 * cx, 2 * cy, sx, sy) && c.planesDrawn;
        const uint8_t* pair = pairAt(*drawnPlanes, cx, cy);
        const uint8_t* want = inside ? pairAt(*planes, sx / 2, sy / 2) : nullptr;
        ASSERT_EQ(pair[0], want ? want[0] : 0xEE) << "Cb " << cx << "," << cy;
        ASSERT_EQ(pair[1], want ? want[1] : 0xEE) << "Cr " << cx << "," << cy;
      }
  }
}

// Turning the 4:2:0 planes keeps every luma sample as decoded; the turn through BGRA and back
// differs from it only by that round trip's rounding, and in chroma by where its new
// subsampling puts the samples.
TEST(PixelDrawingTest, TurnedPlanesMatchTheTurnThroughBGRAWithinItsRoundTrip) {
  constexpr int kW = 64, kH = 48;
  constexpr uint32_t yuv = kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange;
  auto source = CVPixelBufferCreate(kW, kH, yuv);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) lumaAt(*source, x, y) = static_cast<uint8_t>(80 + x + y);
  for (int cy = 0; cy < kH / 2; ++cy)
    for (int cx = 0; cx < kW / 2; ++cx) {
      // A red patch on a soft gradient, every colour inside what RGB holds.
      const bool patch = cx >= 8 && cx < 16 && cy >= 6 && cy < 12;
      pairAt(*source, cx, cy)[0] = static_cast<uint8_t>(patch ? 110 : 100 + cx);
      pairAt(*source, cx, cy)[1] = static_cast<uint8_t>(patch ? 170 : 140 - cy);
    }
  const CGAffineTransform turn{0, 1, -1, 0, kH, 0};
  PixelConversion conversion;
  auto throughBGRA = CVPixelBufferCreate(kH, kW, kCVPixelFormatType_32BGRA);
  drawPixelBuffer(*conversion.convert(source, kCVPixelFormatType_32BGRA), turn, *throughBGRA);
  const auto before = conversion.convert(throughBGRA, yuv);
  auto turned = CVPixelBufferCreate(kH, kW, yuv);
  drawPixelBuffer(*source, turn, *turned);
  ASSERT_TRUE(before);
  int lumaWorst = 0;
  for (int y = 0; y < kW; ++y)
    for (int x = 0; x < kH; ++x) {
      ASSERT_EQ(lumaAt(*turned, x, y), lumaAt(*source, y, kH - 1 - x)) << x << "," << y;
      lumaWorst = std::max(lumaWorst, std::abs(lumaAt(*turned, x, y) - lumaAt(*before, x, y)));
    }
  EXPECT_LE(lumaWorst, 2);
  double chromaTotal = 0;
  int chromaWorst = 0;
  for (int cy = 0; cy < kW / 2; ++cy)
    for (int cx = 0; cx < kH / 2; ++cx)
      for (int k = 0; k < 2; ++k) {
        const int d = std::abs(pairAt(*turned, cx, cy)[k] - pairAt(*before, cx, cy)[k]);
        chromaTotal += d, chromaWorst = std::max(chromaWorst, d);
      }
  EXPECT_LT(chromaTotal / (kW * kH / 2), 1.0);
  EXPECT_LE(chromaWorst, 8);  // at the patch's edges
}
