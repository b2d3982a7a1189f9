#pragma once
// The native-page scan view: the scan view with an automatic-start switch. Without it the
// view waits behind its background colour, the capture hard-stopped and the preview hidden,
// until the first resume; from then on it behaves as an automatic one. Main thread only.
#include <optional>

#include "plugins/barcode/ZPBarcodeScanView.h"

class ZPWXBarcodeScanView : public ZPBarcodeScanView {
 public:
  static std::shared_ptr<ZPWXBarcodeScanView> make(const CGRect& frame);

  bool autostart() const { return autostart_; }
  void setAutostart(bool autostart) { autostart_ = autostart; }
  std::optional<UIColor> pbackGroundColor() const { return pbackGroundColor_; }
  void setPbackGroundColor(std::optional<UIColor> color) { pbackGroundColor_ = color; }

  void resumeScan() override;
  void willMoveToSuperview(UIView* newSuperview) override;

 private:
  bool autostart_ = false;
  std::optional<UIColor> pbackGroundColor_;
};
