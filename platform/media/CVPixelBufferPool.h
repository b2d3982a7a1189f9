#pragma once
// Buffers of one format and size, reused once every holder has let them go: the frames a
// writer's adaptor hands out to draw into. Any thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/graphics/CVPixelBuffer.h"

class CVPixelBufferPool {
 public:
  CVPixelBufferPool(int width, int height, uint32_t pixelFormatType)
      : width_(width), height_(height), pixelFormatType_(pixelFormatType) {}

  // A free buffer (its old pixels left in place) or a new one; null when no buffer of that
  // size and format can be made.
  std::shared_ptr<CVPixelBuffer> createPixelBuffer();

  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t pixelFormatType() const { return pixelFormatType_; }

 private:
  static constexpr size_t kMaxKept = 8;
  // set in the constructor
  const int width_, height_;
  const uint32_t pixelFormatType_;
  // guarded by mutex_
  std::mutex mutex_;
  std::vector<std::shared_ptr<CVPixelBuffer>> buffers_;
};
