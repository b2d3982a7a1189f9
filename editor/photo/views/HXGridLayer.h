#pragma once
// The crop frame's drawing: rule-of-thirds lines and corner marks around `gridRect` (or a
// circle as wide as it), with a shadow. A change of the frame may animate its path for a
// quarter second; the stored completion runs once the change has finished. Held by its
// superlayer. Main thread only.
#include <functional>

#include "platform/ui/CAAnimationDelegate.h"
#include "platform/ui/CAShapeLayer.h"

inline constexpr const char* kHXGridLayerAnimationKey = "hx_gridLayer_contentsRectAnimate";

class HXGridLayer : public CAShapeLayer, public CAAnimationDelegate {
 public:
  HXGridLayer();

  bool isCircle() const { return circle_; }
  void setCircle(bool circle) { circle_ = circle; }
  UIColor bgColor() const { return bgColor_; }
  void setBgColor(UIColor color) { bgColor_ = color; }
  UIColor gridColor() const { return gridColor_; }
  void setGridColor(UIColor color) { gridColor_ = color; }
  const std::function<void(bool)>& callback() const { return callback_; }
  void setCallback(std::function<void(bool)> callback) { callback_ = std::move(callback); }
  CGRect gridRect() const { return gridRect_; }

  void setGridRect(const CGRect& rect) { setGridRect(rect, false); }
  void setGridRect(const CGRect& rect, bool animated) { setGridRect(rect, animated, nullptr); }
  // A given completion replaces the stored one; unanimated, the stored one runs now with YES.
  void setGridRect(const CGRect& rect, bool animated, std::function<void(bool)> completion);
  // Sets the fill and stroke colours and answers the path for the current gridRect.
  CGPath drawGrid();
  void animationDidStop(CAAnimation& animation, bool finished) override;

 private:
  void runCallback(bool finished);

  bool circle_ = false;
  UIColor bgColor_ = UIColor::clearColor();
  UIColor gridColor_ = UIColor::blackColor();
  std::function<void(bool)> callback_;
  CGRect gridRect_;
};
