#pragma once
// Told when a waiting view hid itself (the user tapped away a view with "padlock").
// Main thread only.
class UIView;

class QLRUIWaitingViewDelegate {
 public:
  virtual ~QLRUIWaitingViewDelegate() = default;
  virtual void hudWasHidden(UIView& sender) = 0;
};
