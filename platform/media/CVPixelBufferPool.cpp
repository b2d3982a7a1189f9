#include "platform/media/CVPixelBufferPool.h"

std::shared_ptr<CVPixelBuffer> CVPixelBufferPool::createPixelBuffer() {
  std::lock_guard lock(mutex_);
  for (const auto& buffer : buffers_)
    if (buffer.use_count() == 1) return buffer;  // only the pool holds it
  auto buffer = CVPixelBufferCreate(width_, height_, pixelFormatType_);
  if (buffer && buffers_.size() < kMaxKept) buffers_.push_back(buffer);
  return buffer;
}
