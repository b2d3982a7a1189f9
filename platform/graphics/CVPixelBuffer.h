#pragma once
// A picture in memory as media frames carry it: 32-bit BGRA, or bi-planar 4:2:0 YCbCr
// (a luma plane and an interleaved CbCr plane at half size) in video range ('420v') or full
// range ('420f'). A buffer is filled by one owner and then handed on; it is not locked.
#include <cstdint>
#include <memory>
#include <vector>

class CGImage;

// The four letters of each format, as the platform numbers them.
inline constexpr uint32_t kCVPixelFormatType_32BGRA = 1111970369;                        // 'BGRA'
inline constexpr uint32_t kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange = 875704438;  // '420v'
inline constexpr uint32_t kCVPixelFormatType_420YpCbCr8BiPlanarFullRange = 875704422;   // '420f'

struct CVPixelBuffer {
  uint32_t pixelFormatType = kCVPixelFormatType_32BGRA;
  int width = 0, height = 0, bytesPerRow = 0;
  std::vector<uint8_t> data;  // BGRA pixels or the luma plane: bytesPerRow * height bytes
  int chromaBytesPerRow = 0;  // 4:2:0 only: CbCr pairs, (height + 1) / 2 rows
  std::vector<uint8_t> chroma;

  bool isBiPlanar() const { return pixelFormatType != kCVPixelFormatType_32BGRA; }
};

// A black (or, for BGRA, transparent) buffer; null for a size not above 0, past the pixel
// limit, or an unknown format.
std::shared_ptr<CVPixelBuffer> CVPixelBufferCreate(int width, int height, uint32_t pixelFormatType);
// A buffer's pixels as an image, BGRA or bi-planar 4:2:0 converted to RGB; null when the
// buffer is smaller than its size says.
std::shared_ptr<CGImage> CVPixelBufferCreateImage(const CVPixelBuffer& buffer);
// An image's pixels as a BGRA buffer, rows packed.
std::shared_ptr<CVPixelBuffer> CVPixelBufferCreateWithImage(const CGImage& image);
inline int CVPixelBufferGetWidth(const CVPixelBuffer& buffer) { return buffer.width; }
inline int CVPixelBufferGetHeight(const CVPixelBuffer& buffer) { return buffer.height; }
inline uint32_t CVPixelBufferGetPixelFormatType(const CVPixelBuffer& buffer) { return buffer.pixelFormatType; }
