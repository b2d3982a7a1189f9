#pragma once
// The load ring of a sticker: at 0 an open ring that spins once a second, in between a
// closed ring with a pie growing clockwise from twelve o'clock, near 1 the spinner again.
// Main thread only; owned by its superview.
#include <memory>

#include "platform/ui/UIView.h"

class CAShapeLayer;

class HXStickerProgressView : public UIView {
 public:
  // init: 37 × 37.
  static std::shared_ptr<HXStickerProgressView> init() { return initWithFrame(CGRectMake(0, 0, 37, 37)); }
  static std::shared_ptr<HXStickerProgressView> initWithFrame(const CGRect& frame);
  explicit HXStickerProgressView(const CGRect& frame);

  float progress() const { return progress_; }
  // Negative or not a number: stored, nothing else changes.
  void setProgress(float progress);
  void startAnimation();
  void stopAnimation();
  void resetProgressView();
  // The back ring as an open ring (a 0.2π gap) or a closed one.
  void drawBackCircle(bool open);
  // addBackCircleWithSize:lineWidth: and addForeCircleWidthSize:lineWidth: (radius, width).
  void addBackCircleWithSize(double radius, double lineWidth);
  void addForeCircleWidthSize(double radius, double lineWidth);

  std::shared_ptr<CAShapeLayer> backCircle() const { return backCircle_; }
  std::shared_ptr<CAShapeLayer> foreCircle() const { return foreCircle_; }
  // (back radius, back width, fore radius, fore width) as a rectangle.
  CGRect circlesSize() const { return circlesSize_; }
  void setCirclesSize(const CGRect& size) { circlesSize_ = size; }

 protected:
  void layoutSubviews() override;

 private:
  float progress_ = 0;
  std::shared_ptr<CAShapeLayer> backCircle_;
  std::shared_ptr<CAShapeLayer> foreCircle_;
  CGRect circlesSize_;
};
