/*
 * Turns a pan on the handle into begin, move and end calls on its delegate. The recogniser is
 * created with the handle but gets its action at the first move to a superview. Each move stores
 * the rounded translation before the delegate is called, which reads it from the handle.
 */
#include "editor/photo/views/HXResizeControl.h"

#include <cmath>

#include "editor/photo/views/hx_resizeConrolDelegate.h"

namespace {
// To the nearest whole point, halves away from zero, at single precision.
CGPoint whole(double x, double y) { return CGPointMake(std::round(float(x)), std::round(float(y))); }
}  // namespace

HXResizeControl::HXResizeControl(const CGRect& frame)
    : UIView(frame), gestureRecognizer_(std::make_shared<UIPanGestureRecognizer>()) {
  setBackgroundColor(UIColor::clearColor());
}

void HXResizeControl::didMoveToSuperview() {
  UIView::didMoveToSuperview();
  // This hook runs on every change of superview; the flag keeps the action from being added twice.
  if (recognizerAttached_) return;
  recognizerAttached_ = true;
  // The handle owns the recogniser and so its action; a strong capture would keep both alive
  // forever.
  std::weak_ptr<HXResizeControl> weak = weakAs<HXResizeControl>();
  gestureRecognizer_->addTarget(nullptr, [weak](UIGestureRecognizer& r) {
    if (auto self = weak.lock()) self->handlePan(static_cast<UIPanGestureRecognizer&>(r));
  });
  addGestureRecognizer(gestureRecognizer_);
}

bool HXResizeControl::isEnabled() const { return gestureRecognizer_->isEnabled(); }

void HXResizeControl::setEnabled(bool enabled) { gestureRecognizer_->setEnabled(enabled); }

void HXResizeControl::handlePan(UIPanGestureRecognizer& recognizer) {
  auto self = selfAs<HXResizeControl>();  // the delegate may let the handle go
  const auto t = recognizer.translationInView(superview().get());
  auto d = delegate();
  switch (recognizer.state()) {
    case UIGestureRecognizerState::Began:
      startPoint_ = whole(t.x, t.y);
      if (d) d->hx_resizeConrolDidBeginResizing(*this);
      break;
    case UIGestureRecognizerState::Changed:
      translation_ = whole(t.x + startPoint_.x, t.y + startPoint_.y);
      if (d) d->hx_resizeConrolDidResizing(*this);
      break;
    case UIGestureRecognizerState::Ended:
    // A cancelled pan ends like a finished one, and translation_ keeps the last move's value.
    case UIGestureRecognizerState::Cancelled:
      if (d) d->hx_resizeConrolDidEndResizing(*this);
      break;
    default: break;
  }
}
