#pragma once
// Black and white from grey by a local average: each 8 x 8 block is black where it is not
// lighter than the mean of the 5 x 5 blocks around it, and a flat block takes its
// neighbours' level, so shadows and glare across a picture do not swallow a code. Small
// pictures use one threshold, their mean grey. The black matrix is worked out when first
// asked for (readers that binarise for themselves never ask). Immutable once made; any thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/barcode/BarcodeLuminanceSource.h"

class CGImage;

class BarcodeHybridBinarizer {
 public:
  explicit BarcodeHybridBinarizer(std::shared_ptr<const BarcodeLuminanceSource> source);

  const BarcodeLuminanceSource& luminanceSource() const { return *source_; }
  int width() const { return source_->width(); }
  int height() const { return source_->height(); }
  // One byte per pixel, 1 for black, rows top to bottom.
  const std::vector<uint8_t>& blackMatrix() const;
  // The black-and-white picture: black 0, white 255, opaque.
  std::shared_ptr<CGImage> createImage() const;

 private:
  std::shared_ptr<const BarcodeLuminanceSource> source_;
  mutable std::once_flag blackOnce_;
  mutable std::vector<uint8_t> black_;
};
