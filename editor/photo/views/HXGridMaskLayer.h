#pragma once
// Dims everything of its bounds outside `maskRect` (or a circle as wide as it), by the
// even-odd rule over its bounds and the clear area; the zero rectangle dims nothing. An
// animated change fades the whole mask in from transparent. Held by its superlayer. Main
// thread only.
#include "platform/graphics/CGColor.h"
#include "platform/ui/CAShapeLayer.h"

inline constexpr const char* kHXGridMaskLayerAnimationKey = "hx_maskLayer_opacityAnimate";

class HXGridMaskLayer : public CAShapeLayer {
 public:
  HXGridMaskLayer();

  bool isCircle() const { return circle_; }
  void setCircle(bool circle) { circle_ = circle; }
  // The fill colour; setting it also sets the even-odd rule.
  CGColor maskColor() const;
  void setMaskColor(const CGColor& color);
  CGRect maskRect() const { return maskRect_; }
  void setMaskRect(const CGRect& rect) { setMaskRect(rect, false); }
  void setMaskRect(const CGRect& rect, bool animated);
  void clearMask() { clearMaskWithAnimated(false); }
  void clearMaskWithAnimated(bool animated) { setMaskRect(CGRectZero, animated); }

  // The bounds and the clear area; the bounds twice (nothing filled).
  CGPath newDrawGrid() const;
  CGPath newDrawClearGrid() const;

 private:
  bool circle_ = false;
  CGRect maskRect_;
};
