/*
 * Creates pixel buffers and converts between them and RGBA images. Buffers made by size get padded
 * rows and spare bytes, while those made from an image are tightly packed, so rows are read by
 * bytesPerRow and not by width. Converting to an image checks the planes against the stated size
 * first, then either swaps two channels per pixel or works YCbCr out to RGB through tables built
 * for each call.
 */
#include "platform/graphics/CVPixelBuffer.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/CGImage.h"
#include "platform/graphics/PixelBuffer.h"

namespace {
// BGRA and RGBA differ only in where red and blue are: one swap serves both ways.
void swapRedAndBlue(const uint8_t* from, uint8_t* to) {
  to[0] = from[2], to[1] = from[1], to[2] = from[0], to[3] = from[3];
}

// Rounds up to the next multiple of 64: a 1080-pixel BGRA row of 4320 bytes becomes 4352, and 4352
// stays as it is.
int alignedRow(int bytes) {
  return (bytes + kCVPixelBufferRowAlignment - 1) / kCVPixelBufferRowAlignment * kCVPixelBufferRowAlignment;
}

size_t planeBytes(int bytesPerRow, int rows) {
  return static_cast<size_t>(bytesPerRow) * rows + kCVPixelBufferRowAlignment;
}

// Black: no light (video range starts at 16), no colour; BGRA is transparent black.
uint8_t blackLumaOf(uint32_t pixelFormatType) {
  return pixelFormatType == kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange ? 16 : 0;
}
// Chroma bytes are centred on 128, so this value adds nothing to any colour.
constexpr uint8_t kNoChroma = 128;
}  // namespace

std::shared_ptr<CVPixelBuffer> CVPixelBufferCreate(int width, int height, uint32_t pixelFormatType) {
  // The product is taken in 64 bits, since 100000 by 100000 would overflow an int before the limit
  // could refuse it.
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > CGImage::kMaxPixels) return nullptr;
  auto buffer = std::make_shared<CVPixelBuffer>();
  buffer->pixelFormatType = pixelFormatType;
  buffer->width = width;
  buffer->height = height;
  switch (pixelFormatType) {
    case kCVPixelFormatType_32BGRA:
      buffer->bytesPerRow = alignedRow(4 * width);
      buffer->data.assign(planeBytes(buffer->bytesPerRow, height), blackLumaOf(pixelFormatType));
      return buffer;
    case kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange:
    case kCVPixelFormatType_420YpCbCr8BiPlanarFullRange:
      buffer->bytesPerRow = alignedRow(width);
      buffer->data.assign(planeBytes(buffer->bytesPerRow, height), blackLumaOf(pixelFormatType));
      // An odd size rounds up so the last column and row still have chroma: width 5 needs 3 pairs,
      // 6 bytes before padding.
      buffer->chromaBytesPerRow = alignedRow(2 * ((width + 1) / 2));
      buffer->chroma.assign(planeBytes(buffer->chromaBytesPerRow, (height + 1) / 2), kNoChroma);
      return buffer;
    default:
      return nullptr;
  }
}

void CVPixelBufferFillBlack(CVPixelBuffer& buffer) {
  std::fill(buffer.data.begin(), buffer.data.end(), blackLumaOf(buffer.pixelFormatType));
  std::fill(buffer.chroma.begin(), buffer.chroma.end(), kNoChroma);
}

namespace {
// Rounded half up and clamped, inline: a library call per channel was most of a frame's cost.
inline uint8_t clampByte(double v) {
  // 12.5 gives 13. The range is tested before the cast because converting a double outside the
  // byte's range is undefined.
  const double x = v + 0.5;
  return x >= 255 ? 255 : x > 0 ? static_cast<uint8_t>(x) : 0;
}

// 4:2:0 YCbCr (BT.601) to opaque RGBA; null when the planes are smaller than the size says.
std::shared_ptr<CGImage> imageOfBiPlanar(const CVPixelBuffer& buffer) {
  const int chromaRows = (buffer.height + 1) / 2, chromaPairs = (buffer.width + 1) / 2;
  // Both planes are measured here because the loops below index them unchecked. Whole rows are
  // enough; the spare bytes after a plane are not asked for.
  if (buffer.bytesPerRow < buffer.width || buffer.chromaBytesPerRow < 2 * chromaPairs ||
      buffer.data.size() < static_cast<size_t>(buffer.bytesPerRow) * buffer.height ||
      buffer.chroma.size() < static_cast<size_t>(buffer.chromaBytesPerRow) * chromaRows)
    return nullptr;
  const bool full = buffer.pixelFormatType == kCVPixelFormatType_420YpCbCr8BiPlanarFullRange;
  // Video range keeps luma in 16 to 235 and chroma in 16 to 240; these factors stretch both to the
  // full range: luma 235 gives (235 - 16) * 255 / 219 = 255.
  const double lumaScale = full ? 1.0 : 255.0 / 219.0, lumaOffset = full ? 0 : 16;
  const double chromaScale = full ? 1.0 : 255.0 / 224.0;
  // Each sample's share of a colour, worked out once per value rather than per pixel.
  double lumaOf[256], redOfCr[256], greenOfCb[256], greenOfCr[256], blueOfCb[256];
  for (int v = 0; v < 256; ++v) {
    const double c = (v - 128) * chromaScale;
    lumaOf[v] = (v - lumaOffset) * lumaScale;
    redOfCr[v] = 1.402 * c, greenOfCb[v] = 0.344136 * c, greenOfCr[v] = 0.714136 * c, blueOfCb[v] = 1.772 * c;
  }
  std::vector<uint8_t> rgba = newPixelBuffer(static_cast<size_t>(buffer.width) * buffer.height * 4);
  for (int y = 0; y < buffer.height; ++y) {
    const uint8_t* luma = &buffer.data[static_cast<size_t>(y) * buffer.bytesPerRow];
    const uint8_t* pairs = &buffer.chroma[static_cast<size_t>(y / 2) * buffer.chromaBytesPerRow];
    uint8_t* p = &rgba[static_cast<size_t>(y) * buffer.width * 4];
    for (int x = 0; x < buffer.width; ++x, p += 4) {
      const double l = lumaOf[luma[x]];
      // Two columns and, through y / 2, two rows share a pair: pixels 4 and 5 both read bytes 4
      // and 5.
      const uint8_t cb = pairs[2 * (x / 2)], cr = pairs[2 * (x / 2) + 1];
      p[0] = clampByte(l + redOfCr[cr]);
      p[1] = clampByte(l - greenOfCb[cb] - greenOfCr[cr]);
      p[2] = clampByte(l + blueOfCb[cb]);
      p[3] = 255;
    }
  }
  return CGImage::withPixels(buffer.width, buffer.height, std::move(rgba));
}
}  // namespace

std::shared_ptr<CGImage> CVPixelBufferCreateImage(const CVPixelBuffer& buffer) {
  if (buffer.width <= 0 || buffer.height <= 0) return nullptr;
  if (buffer.isBiPlanar()) return imageOfBiPlanar(buffer);
  if (buffer.bytesPerRow < 4 * buffer.width || buffer.data.size() < static_cast<size_t>(buffer.bytesPerRow) * buffer.height)
    return nullptr;
  std::vector<uint8_t> rgba(static_cast<size_t>(buffer.width) * buffer.height * 4);
  for (int y = 0; y < buffer.height; ++y)
    for (int x = 0; x < buffer.width; ++x)
      swapRedAndBlue(&buffer.data[static_cast<size_t>(y) * buffer.bytesPerRow + 4 * x],
                     &rgba[(static_cast<size_t>(y) * buffer.width + x) * 4]);
  return CGImage::withPixels(buffer.width, buffer.height, std::move(rgba));
}

// The format stays the struct's default, BGRA, and chroma stays empty. A 10-pixel row takes 40
// bytes here, where CVPixelBufferCreate would give it 64.
std::shared_ptr<CVPixelBuffer> CVPixelBufferCreateWithImage(const CGImage& image) {
  auto buffer = std::make_shared<CVPixelBuffer>();
  buffer->width = image.width();
  buffer->height = image.height();
  buffer->bytesPerRow = 4 * image.width();
  const auto& rgba = image.pixels();
  buffer->data.resize(rgba.size());
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) swapRedAndBlue(&rgba[i], &buffer->data[i]);
  return buffer;
}
