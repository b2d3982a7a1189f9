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

// The codec library's scaler reads and writes rows in whole blocks of 64 bytes, so past the
// end of a row whose length is not a multiple of that (a 1080-pixel BGRA row by 32 bytes).
// Rows padded to a multiple of this, and as many spare bytes after a plane's last row, keep
// it inside the buffer.
inline constexpr int kCVPixelBufferRowAlignment = 64;

// Pixel dimensions asked of a buffer; none (0) means the source's own.
struct CVPixelBufferSize {
  int width = 0, height = 0;
};

struct CVPixelBuffer {
  uint32_t pixelFormatType = kCVPixelFormatType_32BGRA;
  int width = 0, height = 0, bytesPerRow = 0;
  std::vector<uint8_t> data;  // BGRA pixels or the luma plane: at least bytesPerRow * height bytes
  int chromaBytesPerRow = 0;  // 4:2:0 only: CbCr pairs, (height + 1) / 2 rows
  std::vector<uint8_t> chroma;

  bool isBiPlanar() const { return pixelFormatType != kCVPixelFormatType_32BGRA; }
};

// A black (or, for BGRA, transparent) buffer, its rows padded to a multiple of
// kCVPixelBufferRowAlignment bytes and that many spare bytes after each plane; null for a
// size not above 0, past the pixel limit, or an unknown format.
std::shared_ptr<CVPixelBuffer> CVPixelBufferCreate(int width, int height, uint32_t pixelFormatType);
// Every byte of the buffer as CVPixelBufferCreate leaves it: black, or transparent for BGRA.
void CVPixelBufferFillBlack(CVPixelBuffer& buffer);
// A buffer's pixels as an image, BGRA or bi-planar 4:2:0 converted to RGB; null when the
// buffer is smaller than its size says.
std::shared_ptr<CGImage> CVPixelBufferCreateImage(const CVPixelBuffer& buffer);
// An image's pixels as a BGRA buffer, rows packed.
std::shared_ptr<CVPixelBuffer> CVPixelBufferCreateWithImage(const CGImage& image);
inline int CVPixelBufferGetWidth(const CVPixelBuffer& buffer) { return buffer.width; }
inline int CVPixelBufferGetHeight(const CVPixelBuffer& buffer) { return buffer.height; }
inline uint32_t CVPixelBufferGetPixelFormatType(const CVPixelBuffer& buffer) { return buffer.pixelFormatType; }
