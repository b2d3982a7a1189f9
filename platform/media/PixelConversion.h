#pragma once
// Private to platform/media: pictures between the codec library's frames and pixel
// buffers, and format conversion (drawing is PixelDrawing's). Callers keep one
// PixelConversion per stream of frames so the scaler is reused; one thread at a time.
// Buffers it makes are CVPixelBufferCreate's, converted ones from pools of its own (a frame
// converted each turn reuses the buffer the previous turn let go); a buffer handed in whose
// rows are laid out otherwise (packed, as an image's) is copied into that layout before the
// scaler reads it.
#include <memory>
#include <vector>

#include "platform/graphics/CVPixelBuffer.h"
#include "platform/media/CVPixelBufferPool.h"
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
  // A buffer from the same pools, black (transparent for BGRA) as CVPixelBufferCreate makes
  // it: a canvas drawn each turn. Null for a size or format it cannot make.
  std::shared_ptr<CVPixelBuffer> blackBuffer(int width, int height, uint32_t format);
  // The same without the black: the pixels of whichever frame held it last, for a caller
  // that writes every one.
  std::shared_ptr<CVPixelBuffer> reusedBuffer(int width, int height, uint32_t format);
  // Fills an allocated YUV 4:2:0 frame from a buffer, scaled to fill the frame and cut to
  // its aspect (the writer's resize-aspect-fill). False when it cannot scale.
  bool fillFrame(const CVPixelBuffer& buffer, AVFrame& frame);

 private:
  static constexpr size_t kMaxPools = 4;
  CVPixelBufferPool& poolFor(int width, int height, uint32_t format);

  ffmpeg::Scaler scaler_;
  std::vector<std::unique_ptr<CVPixelBufferPool>> pools_;  // one per size and format converted to
};
