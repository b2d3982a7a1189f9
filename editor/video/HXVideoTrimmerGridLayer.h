#pragma once
// The outline of one rectangle of the video trimmer: a rectangular path filled with
// `bgColor` and stroked with `gridColor`; an animated change moves the path in a quarter
// second. Held by its superlayer. Main thread only.
#include "platform/ui/CAShapeLayer.h"

inline constexpr const char* kHXVideoGridLayerAnimationKey = "hx_videoGridLayer_contentsRectAnimate";

class HXVideoTrimmerGridLayer : public CAShapeLayer {
 public:
  HXVideoTrimmerGridLayer();

  CGRect gridRect() const { return gridRect_; }
  void setGridRect(const CGRect& rect) { setGridRect(rect, false); }
  // The same rectangle again changes nothing.
  void setGridRect(const CGRect& rect, bool animated);
  UIColor bgColor() const { return bgColor_; }
  void setBgColor(UIColor color) { bgColor_ = color; }
  UIColor gridColor() const { return gridColor_; }
  void setGridColor(UIColor color) { gridColor_ = color; }

 private:
  CGRect gridRect_;
  UIColor bgColor_ = UIColor::clearColor();
  UIColor gridColor_ = UIColor::whiteColor();
};
