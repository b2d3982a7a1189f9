#pragma once
// The scroll-view base of the editors' surfaces: the settings they share (no scroll to top,
// no indicators, no safe-area insets added by the system, no automatic indicator insets).
// Main thread only; held by its superview.
#include <memory>

#include "platform/ui/UIScrollView.h"

class HXScrollView : public UIScrollView {
 public:
  HXScrollView() : HXScrollView(CGRect{}) {}
  explicit HXScrollView(const CGRect& frame) : UIScrollView(frame) { hx_customInit(); }

  void hx_customInit();
  // The standard answers, for subclasses to override.
  virtual bool touchesShouldBegin(const UITouchList& touches, const std::shared_ptr<UIView>& contentView);
  virtual bool touchesShouldCancelInContentView(const std::shared_ptr<UIView>& view);
};
