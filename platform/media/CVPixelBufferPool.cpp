#include "platform/media/CVPixelBufferPool.h"

#include <atomic>

std::shared_ptr<CVPixelBuffer> CVPixelBufferPool::createPixelBuffer() {
  std::lock_guard lock(mutex_);
  for (const auto& buffer : buffers_)
    if (buffer.use_count() == 1) {  // only the pool holds it
      // The last other holder let go on another thread: see its writes before ours.
      std::atomic_thread_fence(std::memory_order_acquire);
      return buffer;
    }
  auto buffer = CVPixelBufferCreate(width_, height_, pixelFormatType_);
  if (buffer && buffers_.size() < kMaxKept) buffers_.push_back(buffer);
  return buffer;
}
