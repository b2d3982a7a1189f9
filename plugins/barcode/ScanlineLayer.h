#pragma once
// The scan line: a 4-point band that fades in from the left edge to full colour in the
// middle and out again to the right, in `scanbarColor` (red when none). A sublayer of its
// overlay's layer once the line first starts; its sweep is a layer animation. Main thread
// only.
#include <optional>

#include "platform/ui/CALayer.h"
#include "platform/ui/UIGeometry.h"

struct CGColor;

class ScanlineLayer : public CALayer {
 public:
  std::optional<UIColor> scanbarColor() const { return scanbarColor_; }
  void setScanbarColor(std::optional<UIColor> color) { scanbarColor_ = color; }
  void drawInContext(CGContext& context, const CGRect& bounds) override;

 private:
  std::optional<UIColor> scanbarColor_;
};

// A two-colour linear gradient across the rectangle, from its left edge to its right.
void fillHorizontalGradient(CGContext& context, const CGColor& first, const CGColor& second, const CGRect& rect);
