/*
 * Converts a touch's stored window coordinates into a view's own on request.
 */
#include "platform/ui/UITouch.h"

#include "platform/ui/UIWindow.h"

namespace {
CGPoint fromWindow(const std::shared_ptr<UIWindow>& window, CGPoint p, const UIView* view) {
  // Also the answer once the window is gone: the touch holds it weakly.
  if (!view || !window || view == window.get()) return p;
  return view->convertPointFrom(p, window.get());
}
}  // namespace

CGPoint UITouch::locationInView(const UIView* view) const { return fromWindow(window(), location_, view); }

CGPoint UITouch::previousLocationInView(const UIView* view) const { return fromWindow(window(), previous_, view); }
