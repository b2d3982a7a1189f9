#include "platform/media/PixelConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"

namespace {
// A video-range 4:2:0 frame as a decoder hands it out (rows padded by the library): black,
// its last eight columns white.
ffmpeg::Frame whiteRightEdgeFrame(int width, int height) {
  ffmpeg::Frame frame(av_frame_alloc());
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width, frame->height = height;
  frame->color_range = AVCOL_RANGE_MPEG;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame->data[0][y * frame->linesize[0] + x] = x >= width - 8 ? 235 : 16;
  for (int plane = 1; plane < 3; ++plane)
    for (int y = 0; y < (height + 1) / 2; ++y) std::fill_n(frame->data[plane] + y * frame->linesize[plane], (width + 1) / 2, 128);
  return frame;
}

// The bytes of a plane after its last row, which no conversion may touch.
bool spareBytesAre(const std::vector<uint8_t>& plane, int bytesPerRow, int rows, uint8_t value) {
  const size_t end = static_cast<size_t>(bytesPerRow) * rows;
  if (plane.size() < end + kCVPixelBufferRowAlignment) return false;
  return std::all_of(plane.begin() + static_cast<std::ptrdiff_t>(end), plane.end(), [&](uint8_t v) { return v == value; });
}

struct ConversionCase {
  int width;
  uint32_t format;
  uint8_t white, black, lumaFill;  // the luma (or blue) of the two colours, and of a new buffer
};
}  // namespace

// Rows of 1080 and 1000 BGRA pixels end 32 bytes into the scaler's block of 64, 1084 16
// bytes in; 720 and 1920 end on one. Luma rows of 4:2:0 end anywhere.
TEST(PixelConversionTest, FramesBecomeBuffersWhoseRowsHoldTheScalersWholeBlocks) {
  constexpr uint32_t bgra = kCVPixelFormatType_32BGRA, video = kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange;
  const ConversionCase cases[] = {
      {1080, bgra, 255, 0, 0},    {1000, bgra, 255, 0, 0},    {1084, bgra, 255, 0, 0}, {720, bgra, 255, 0, 0},
      {1920, bgra, 255, 0, 0},    {97, bgra, 255, 0, 0},      {1080, video, 235, 16, 16},
      {1000, video, 235, 16, 16}, {97, video, 235, 16, 16},
  };
  constexpr int height = 6;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " pixels, format " << c.format);
    auto frame = whiteRightEdgeFrame(c.width, height);
    ASSERT_TRUE(frame);
    PixelConversion conversion;
    for (int call = 0; call < 2; ++call) {  // the second through the cached scaler
      auto buffer = conversion.bufferFromFrame(*frame, c.format);
      ASSERT_TRUE(buffer);
      const int pixelBytes = buffer->isBiPlanar() ? 1 : 4;
      EXPECT_EQ(buffer->bytesPerRow % kCVPixelBufferRowAlignment, 0) << buffer->bytesPerRow;
      EXPECT_GE(buffer->bytesPerRow, pixelBytes * c.width);
      EXPECT_TRUE(spareBytesAre(buffer->data, buffer->bytesPerRow, height, c.lumaFill));
      if (buffer->isBiPlanar()) {
        EXPECT_EQ(buffer->chromaBytesPerRow % kCVPixelBufferRowAlignment, 0) << buffer->chromaBytesPerRow;
        EXPECT_TRUE(spareBytesAre(buffer->chroma, buffer->chromaBytesPerRow, (height + 1) / 2, 128));
      }
      for (int y = 0; y < height; ++y) {
        const uint8_t* row = &buffer->data[static_cast<size_t>(y) * buffer->bytesPerRow];
        EXPECT_NEAR(row[pixelBytes * (c.width - 1)], c.white, 2) << "row " << y;
        EXPECT_NEAR(row[pixelBytes * (c.width - 9)], c.black, 2) << "row " << y;
        EXPECT_NEAR(row[0], c.black, 2) << "row " << y;
      }
    }
  }
}

TEST(PixelConversionTest, BuffersLaidOutElsewhereAreCopiedBeforeTheScalerReadsThem) {
  // An image's rows are packed: 1080 BGRA pixels a row, nothing spare after the last.
  constexpr int width = 1080, height = 4;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const bool right = (i / 4) % width >= width - 8;
    rgba[i] = right ? 255 : 0, rgba[i + 1] = 0, rgba[i + 2] = right ? 0 : 255, rgba[i + 3] = 255;
  }
  auto packed = CVPixelBufferCreateWithImage(*CGImage::withPixels(width, height, rgba));
  ASSERT_TRUE(packed);
  ASSERT_EQ(packed->bytesPerRow, 4 * width);
  PixelConversion conversion;
  auto yuv = conversion.convert(packed, kCVPixelFormatType_420YpCbCr8BiPlanarFullRange);
  ASSERT_TRUE(yuv);
  auto back = conversion.convert(yuv, kCVPixelFormatType_32BGRA);
  ASSERT_TRUE(back);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &back->data[static_cast<size_t>(y) * back->bytesPerRow];
    EXPECT_GT(row[4 * (width - 1) + 2], 200) << "red at the right edge, row " << y;
    EXPECT_GT(row[0], 200) << "blue at the left edge, row " << y;
  }
  ffmpeg::Frame frame(av_frame_alloc());
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = 540, frame->height = 2;
  ASSERT_GE(av_frame_get_buffer(frame.get(), 0), 0);
  EXPECT_TRUE(conversion.fillFrame(*packed, *frame));

  // A buffer whose planes are shorter than its size says is not read at all.
  auto shortened = std::make_shared<CVPixelBuffer>(*packed);
  shortened->data.resize(shortened->data.size() - 4);
  EXPECT_EQ(conversion.convert(shortened, kCVPixelFormatType_420YpCbCr8BiPlanarFullRange), nullptr);
  EXPECT_FALSE(conversion.fillFrame(*shortened, *frame));
}

namespace {
// An opaque BGRA buffer of one colour, rows padded as CVPixelBufferCreate pads them.
std::shared_ptr<const CVPixelBuffer> solidBGRA(int width, int height, uint8_t blue, uint8_t green, uint8_t red) {
  auto buffer = CVPixelBufferCreate(width, height, kCVPixelFormatType_32BGRA);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &buffer->data[static_cast<size_t>(y) * buffer->bytesPerRow + 4 * x];
      p[0] = blue, p[1] = green, p[2] = red, p[3] = 255;
    }
  return buffer;
}

// The picture's bytes of a 4:2:0 buffer, without the rows' padding.
std::vector<uint8_t> pictureOf(const CVPixelBuffer& b) {
  std::vector<uint8_t> out;
  for (int y = 0; y < b.height; ++y)
    out.insert(out.end(), b.data.begin() + static_cast<std::ptrdiff_t>(y) * b.bytesPerRow,
               b.data.begin() + static_cast<std::ptrdiff_t>(y) * b.bytesPerRow + b.width);
  for (int y = 0; y < (b.height + 1) / 2; ++y)
    out.insert(out.end(), b.chroma.begin() + static_cast<std::ptrdiff_t>(y) * b.chromaBytesPerRow,
               b.chroma.begin() + static_cast<std::ptrdiff_t>(y) * b.chromaBytesPerRow + 2 * ((b.width + 1) / 2));
  return out;
}
}  // namespace

// Converted frames come from the conversion's pool: a buffer someone holds is never written
// again, and one let go comes back with the new picture in every pixel.
TEST(PixelConversionTest, ConvertedBuffersAreReusedOnlyOnceLetGo) {
  constexpr int width = 98, height = 6;
  constexpr uint32_t yuv = kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange;
  const auto red = solidBGRA(width, height, 0, 0, 255), blue = solidBGRA(width, height, 255, 0, 0);
  std::vector<uint8_t> redPicture, bluePicture;
  {
    PixelConversion fresh;
    redPicture = pictureOf(*fresh.convert(red, yuv));
    bluePicture = pictureOf(*fresh.convert(blue, yuv));
  }
  ASSERT_NE(redPicture, bluePicture);
  PixelConversion conversion;
  auto first = conversion.convert(red, yuv);
  auto second = conversion.convert(blue, yuv);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(pictureOf(*first), redPicture) << "a held buffer was written again";
  EXPECT_EQ(pictureOf(*second), bluePicture);
  const CVPixelBuffer* letGo = first.get();
  first.reset();
  auto third = conversion.convert(blue, yuv);
  ASSERT_TRUE(third);
  EXPECT_EQ(third.get(), letGo) << "the buffer let go was not used again";
  EXPECT_EQ(pictureOf(*third), bluePicture);
}

// A canvas drawn over and let go comes back black again, as a new buffer starts.
TEST(PixelConversionTest, BlackBuffersStartAsNewBuffersDoWhateverTheLastOneHeld) {
  for (const uint32_t format : {kCVPixelFormatType_32BGRA, kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange,
                                kCVPixelFormatType_420YpCbCr8BiPlanarFullRange}) {
    SCOPED_TRACE(::testing::Message() << "format " << format);
    const auto made = CVPixelBufferCreate(7, 5, format);
    PixelConversion conversion;
    auto canvas = conversion.blackBuffer(7, 5, format);
    ASSERT_TRUE(canvas);
    const CVPixelBuffer* drawnOver = canvas.get();
    std::fill(canvas->data.begin(), canvas->data.end(), 0xAB);
    std::fill(canvas->chroma.begin(), canvas->chroma.end(), 0xCD);
    canvas.reset();
    auto again = conversion.blackBuffer(7, 5, format);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.get(), drawnOver);
    EXPECT_EQ(again->data, made->data);
    EXPECT_EQ(again->chroma, made->chroma);
  }
}

// Each target pixel shows the source pixel under its centre carried back through the
// transform, for turns and flips (worked out in whole steps) as for any other transform; what
// lies outside the source keeps the target's bytes.
TEST(PixelConversionTest, DrawnPixelsAreTheSourcePixelsUnderTheirCentres) {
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
TEST(PixelConversionTest, TurnedPlanesMoveEachLumaSampleAndEachCbCrPairWithItsBlock) {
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
TEST(PixelConversionTest, TurnedPlanesMatchTheTurnThroughBGRAWithinItsRoundTrip) {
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
