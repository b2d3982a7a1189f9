#include "platform/media/PixelConversion.h"

#include <gtest/gtest.h>

#include <algorithm>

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
