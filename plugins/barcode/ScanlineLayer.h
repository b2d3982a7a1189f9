#pragma once
// The scan line: a 4-point band that fades in from the left edge to full colour in the
// middle and out again to the right, in `scanbarColor` (red when none). Its frame is in its
// overlay's coordinates; its animations run under keys on the layer; the overlay draws it. Main
// thread only.
#include <optional>

#include "platform/ui/CALayer.h"
#include "platform/ui/UIGeometry.h"

struct CGColor;

class ScanlineLayer : public CALayer {
 public:
  std::optional<UIColor> scanbarColor() const { return scanbarColor_; }
  void setScanbarColor(std::optional<UIColor> color) { scanbarColor_ = color; }
  // The frame moved by the running "transform.translation.y" animation, at the clock's now.
  CGRect presentationFrame() const;

  void drawInContext(CGContext& context, const CGRect& bounds) override;

 private:
  std::optional<UIColor> scanbarColor_;
};

// A two-colour linear gradient across the rectangle, from its left edge to its right.
void fillHorizontalGradient(CGContext& context, const CGColor& first, const CGColor& second, const CGRect& rect);
