#pragma once
// A frame's pixels as capture and video outputs hand them on: 32-bit BGRA rows. Immutable
// once made; any thread.
#include <cstdint>
#include <memory>
#include <vector>

class CGImage;

// kCVPixelFormatType_32BGRA, the four letters "BGRA".
inline constexpr uint32_t kCVPixelFormatType_32BGRA = 1111970369;

struct CVPixelBuffer {
  int width = 0, height = 0, bytesPerRow = 0;
  std::vector<uint8_t> data;  // bytesPerRow * height bytes
};

// The buffer's pixels as an image; null when the buffer is smaller than its size says.
std::shared_ptr<CGImage> CVPixelBufferCreateImage(const CVPixelBuffer& buffer);
// An image's pixels as a buffer, rows packed.
std::shared_ptr<CVPixelBuffer> CVPixelBufferCreateWithImage(const CGImage& image);
