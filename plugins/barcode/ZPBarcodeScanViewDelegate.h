#pragma once
// Who hears of a scan view's reads, on the main queue. The view holds it weakly.
#include <memory>

class ZPBarcodeScanView;
struct BarcodeResult;

class ZPBarcodeScanViewDelegate {
 public:
  virtual ~ZPBarcodeScanViewDelegate() = default;
  virtual void captureResult(ZPBarcodeScanView& view, std::shared_ptr<BarcodeResult> result) = 0;
};
