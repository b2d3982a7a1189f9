#pragma once
// One camera or video frame as an output hands it on: a pixel buffer of 32-bit BGRA pixels.
// Immutable once made; any thread.
#include <memory>

#include "platform/graphics/CVPixelBuffer.h"

struct CMSampleBuffer {
  std::shared_ptr<const CVPixelBuffer> imageBuffer;
};

inline std::shared_ptr<const CVPixelBuffer> CMSampleBufferGetImageBuffer(const CMSampleBuffer& buffer) {
  return buffer.imageBuffer;
}
