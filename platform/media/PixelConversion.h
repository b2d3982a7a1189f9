#pragma once
// Private to platform/media: pictures between the codec library's frames and pixel
// buffers, format conversion, and drawing through an affine transform. Callers keep one
// PixelConversion per stream of frames so the scaler is reused; one thread at a time.
// Buffers it makes are CVPixelBufferCreate's; a buffer handed in whose rows are laid out
// otherwise (packed, as an image's) is copied into that layout before the scaler reads it.
#include <memory>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CVPixelBuffer.h"
#include "platform/media/FFmpegSupport.h"

class PixelConversion {
 public:
  // A decoded frame as a buffer of `format`, scaled to `size` (the frame's size when it has
  // no area); null when it cannot scale.
  std::shared_ptr<CVPixelBuffer> bufferFromFrame(const AVFrame& frame, uint32_t format, CVPixelBufferSize size = {});
  // The same into `buffer` (any format it has), scaled to its size, every pixel written;
  // false when it cannot scale.
  bool fillBuffer(const AVFrame& frame, CVPixelBuffer& buffer);
  // A buffer in another format (same size); the buffer itself when it already is.
  std::shared_ptr<const CVPixelBuffer> convert(const std::shared_ptr<const CVPixelBuffer>& buffer, uint32_t format);
  // Fills an allocated YUV 4:2:0 frame from a buffer, scaled to fill the frame and cut to
  // its aspect (the writer's resize-aspect-fill). False when it cannot scale.
  bool fillFrame(const CVPixelBuffer& buffer, AVFrame& frame);

 private:
  ffmpeg::Scaler scaler_;
};

// Draws `source` (BGRA) into `target` (BGRA): each target pixel shows the source point that
// the transform carries onto it; pixels nothing maps to are left as they are.
void drawPixelBuffer(const CVPixelBuffer& source, const CGAffineTransform& transform, CVPixelBuffer& target);
