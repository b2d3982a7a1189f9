#pragma once
// What a barcode capture tells its owner, on the main queue: a code was read; optionally,
// the first camera frame arrived. captureSize is declared for the platform's sake and never
// called.
#include <memory>
#include <optional>

#include "platform/runtime/Done.h"

class BarcodeCapture;
struct BarcodeResult;

class BarcodeCaptureDelegate {
 public:
  virtual ~BarcodeCaptureDelegate() = default;
  virtual void captureResult(BarcodeCapture& capture, std::shared_ptr<BarcodeResult> result) = 0;
  virtual std::optional<Done> captureCameraIsReady(BarcodeCapture&) { return std::nullopt; }
  virtual std::optional<Done> captureSize(BarcodeCapture&, double, double) { return std::nullopt; }
};
