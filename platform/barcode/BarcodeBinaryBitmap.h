#pragma once
// What a reader decodes: a binariser over a picture's grey levels. Immutable; any thread.
#include <memory>

#include "platform/barcode/BarcodeHybridBinarizer.h"

class BarcodeBinaryBitmap {
 public:
  explicit BarcodeBinaryBitmap(std::shared_ptr<const BarcodeHybridBinarizer> binarizer)
      : binarizer_(std::move(binarizer)) {}

  const BarcodeHybridBinarizer& binarizer() const { return *binarizer_; }
  int width() const { return binarizer_->width(); }
  int height() const { return binarizer_->height(); }

 private:
  std::shared_ptr<const BarcodeHybridBinarizer> binarizer_;
};
