#pragma once
// Colour steps run straight on video-range 4:2:0 frames ('420v'), the pixels the writer
// encodes, so a filtered export never takes its frames through RGB: the colour inversion
// as the codec library's negate filter computes it (each plane mirrored inside its video
// range: RGB's 255 - v carried into YCbCr), and pictures laid on top through their alpha,
// converted to YCbCr once when added. Built once per export, then run by one thread at a
// time.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/CVPixelBuffer.h"

class CGImage;
class CVPixelBufferPool;

class YUVFrameFilter {
 public:
  YUVFrameFilter(int width, int height);
  ~YUVFrameFilter();
  YUVFrameFilter(YUVFrameFilter&&) noexcept;
  YUVFrameFilter& operator=(YUVFrameFilter&&) noexcept;

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return steps_.empty(); }

  void addInvert();
  // An RGBA picture (straight alpha) laid over the frames from their top-left; false, and no
  // step, when it is not of the frames' size.
  bool addOverlay(const CGImage& picture);

  // The frame after every step, in a buffer of the filter's own pool; the source is left as
  // it is (a frame can be shown twice). Null for a source that is no '420v' frame of the
  // filter's size.
  std::shared_ptr<CVPixelBuffer> apply(const CVPixelBuffer& source);

 private:
  struct Overlay;
  struct Step {
    enum class Kind { Invert, Overlay } kind;
    std::shared_ptr<const Overlay> overlay;
  };
  void invert(const CVPixelBuffer& from, CVPixelBuffer& to) const;
  static void lay(const Overlay& overlay, CVPixelBuffer& frame);

  int width_, height_;
  std::vector<Step> steps_;
  std::unique_ptr<CVPixelBufferPool> pool_;
};
