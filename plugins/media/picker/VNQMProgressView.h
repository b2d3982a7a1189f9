#pragma once
// The circular download progress of grid cells and preview pages: a white ring with round
// caps and a soft shadow, drawn clockwise from the top for the share done. Main thread only.
#include <memory>

#include "platform/ui/UIView.h"

class CAShapeLayer;

class VNQMProgressView : public UIView {
 public:
  VNQMProgressView();
  explicit VNQMProgressView(const CGRect& frame);

  double progress() const { return progress_; }
  // 0 to 1; redrawn at the next render.
  void setProgress(double progress);
  const std::shared_ptr<CAShapeLayer>& progressLayer() const { return progressLayer_; }

  void drawRect(CGContext& context, CGRect rect) override;

 private:
  double progress_ = 0;
  std::shared_ptr<CAShapeLayer> progressLayer_;
};
