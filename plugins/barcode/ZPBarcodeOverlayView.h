#pragma once
// The scan view's overlay: a 60 % black mask with a clear square crop window, red (or the
// style's) corner marks, and the scan line sweeping the window. The geometry follows the
// view's size: the crop size C from the smaller side, the window centred. Main thread only.
#include <memory>

#include "platform/ui/UIView.h"
#include "plugins/barcode/ScanviewStyle.h"

class ScanlineLayer;

class ZPBarcodeOverlayView : public UIView {
 public:
  explicit ZPBarcodeOverlayView(const CGRect& frame);

  // C for a view of that size: 0.6 of the smaller side (single precision), between 240 and
  // 640; a side below 240 is C itself.
  static double getCropSize(CGSize size);
  // The window's origin: ((W - C) / 2, (H - C) / 2).
  static CGPoint getMarginWithCropSize(double cropSize, CGSize size);
  // The inner corner: the margins plus 2 on each axis.
  static CGPoint getPaddingWithMargin(CGPoint margin);
  // The corner arm: 0.1 of C (single precision).
  static double cornerArm(double cropSize);

  CGRect cropRect() const { return cropRect_; }
  std::shared_ptr<ScanlineLayer> scanLineLayer() const { return scanLineLayer_; }
  const ScanviewStyle& style() const { return style_; }
  void setStyle(ScanviewStyle style) { style_ = std::move(style); }

  // Sets the frame, then the crop window.
  void setFrame(const CGRect& frame);
  void startScanline();
  void stopScanline();

  void layoutSubviews() override;
  void drawRect(CGContext& context, CGRect rect) override;

 private:
  void updateCropRect();
  CGRect scanLineFrame() const;

  CGRect cropRect_{};
  std::shared_ptr<ScanlineLayer> scanLineLayer_;
  ScanviewStyle style_;
};
