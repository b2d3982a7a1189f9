#pragma once
// The scan line: a 4-point band that fades in from the left edge to full colour in the
// middle and out again to the right, in `scanbarColor` (red when none). It keeps its frame
// in its overlay and its animations by key; the overlay draws it. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CALayer.h"
#include "platform/ui/UIGeometry.h"

class CABasicAnimation;
struct CGColor;

class ScanlineLayer : public CALayer {
 public:
  std::optional<UIColor> scanbarColor() const { return scanbarColor_; }
  void setScanbarColor(std::optional<UIColor> color) { scanbarColor_ = color; }
  CGRect frame() const { return frame_; }
  void setFrame(CGRect frame) { frame_ = frame; }

  void addAnimation(std::shared_ptr<CABasicAnimation> animation, const std::string& forKey);
  std::shared_ptr<CABasicAnimation> animationForKey(const std::string& key) const;
  // Drops the keyed animations too; the layer stays where it is.
  void removeAllAnimations();
  // The frame moved by the running "transform.translation.y" animation, at the clock's now.
  CGRect presentationFrame() const;

  void drawInContext(CGContext& context, const CGRect& bounds) override;

 private:
  std::optional<UIColor> scanbarColor_;
  CGRect frame_{};
  std::map<std::string, std::shared_ptr<CABasicAnimation>> animations_;
};

// A two-colour linear gradient across the rectangle, from its left edge to its right.
void fillHorizontalGradient(CGContext& context, const CGColor& first, const CGColor& second, const CGRect& rect);
