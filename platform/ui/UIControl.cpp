/*
 * Turns a tracked touch into control events and calls the matching targets. A press sets
 * tracking_, without which the later touch methods return at once; moves compare the finger's
 * place with wasInside_ to add enter and exit events, and a release or cancel ends tracking. Each
 * touch method updates its state before it sends, because an action may change the control or its
 * targets.
 */
#include "platform/ui/UIControl.h"

#include <algorithm>

#include "platform/foundation/MainThreadCheck.h"
#include "platform/ui/UITouch.h"

namespace {
constexpr double kTouchSlop = 70;  // a finger may drift this far off and still count as inside
}

void UIControl::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Cleared directly, not through setHighlighted, so that disabling calls stateDidChange once.
  if (!enabled) highlighted_ = false;
  stateDidChange();
}

void UIControl::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  stateDidChange();
}

void UIControl::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  stateDidChange();
}

uint64_t UIControl::state() const {
  uint64_t s = UIControlStateNormal;
  if (highlighted_) s |= UIControlStateHighlighted;
  if (!enabled_) s |= UIControlStateDisabled;
  if (selected_) s |= UIControlStateSelected;
  return s;
}

void UIControl::addTarget(const std::shared_ptr<NSObject>& target, Action action, uint64_t controlEvents) {
  if (!action || !controlEvents) return;
  // hasObject tells a plain block from a target that has since gone, as both lock to null. Nothing
  // is merged: the same pair added twice is called twice.
  targets_.push_back({target, target != nullptr, std::move(action), controlEvents});
}

void UIControl::removeTarget(const NSObject* target, uint64_t controlEvents) {
  // Only the given bits are cleared: an entry for touch down and up inside still gets touch down
  // after up inside is removed.
  for (auto& t : targets_)
    if (!target || t.object.lock().get() == target) t.events &= ~controlEvents;
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](const Target& t) { return t.events == 0; }),
                 targets_.end());
}

void UIControl::sendActionsForControlEvents(uint64_t controlEvents) {
  VEXO_DCHECK_MAIN_THREAD();
  auto self = selfAs<UIControl>();  // an action may remove this control
  // A copy, so an action may add or remove targets without upsetting the loop; such changes count
  // from the next send.
  auto targets = targets_;
  for (auto& t : targets) {
    if (!(t.events & controlEvents)) continue;
    // The locked pointer keeps the target alive while its action runs.
    auto keep = t.object.lock();
    if (t.hasObject && !keep) continue;
    t.action(*this);
  }
}

bool UIControl::touchIsInside(const UITouchList& touches) const {
  if (touches.empty()) return false;
  auto p = touches.front()->locationInView(this);
  // A negative inset grows the bounds: a control 100 wide accepts x from -70 up to 170.
  return CGRectContainsPoint(CGRectInset(bounds(), -kTouchSlop, -kTouchSlop), p);
}

void UIControl::touchesBegan(const UITouchList& touches) {
  if (!enabled_ || tracking_) return;
  tracking_ = true;
  wasInside_ = true;
  setHighlighted(true);
  sendActionsForControlEvents(UIControlEventTouchDown);
  (void)touches;
}

void UIControl::touchesMoved(const UITouchList& touches) {
  if (!tracking_) return;
  const bool inside = touchIsInside(touches);
  uint64_t events = inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
  if (inside != wasInside_) events |= inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
  wasInside_ = inside;
  setHighlighted(inside);
  sendActionsForControlEvents(events);
}

void UIControl::touchesEnded(const UITouchList& touches) {
  if (!tracking_) return;
  tracking_ = false;
  const bool inside = touchIsInside(touches);
  setHighlighted(false);
  // Sent as one set of bits, so an entry registered for both up inside and a primary event runs
  // once.
  sendActionsForControlEvents(inside ? (UIControlEventTouchUpInside | primaryEvents()) : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelled(const UITouchList&) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(UIControlEventTouchCancel);
}
