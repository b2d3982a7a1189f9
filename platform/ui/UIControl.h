#pragma once
// A view that turns touches into control events and sends them to its targets (held weakly).
// Tracks a touch from down to up: highlighted while the finger is on it. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/UIView.h"

// UIControlEvents bits.
inline constexpr uint64_t UIControlEventTouchDown = 1 << 0;
inline constexpr uint64_t UIControlEventTouchDownRepeat = 1 << 1;
inline constexpr uint64_t UIControlEventTouchDragInside = 1 << 2;
inline constexpr uint64_t UIControlEventTouchDragOutside = 1 << 3;
inline constexpr uint64_t UIControlEventTouchDragEnter = 1 << 4;
inline constexpr uint64_t UIControlEventTouchDragExit = 1 << 5;
inline constexpr uint64_t UIControlEventTouchUpInside = 1 << 6;
inline constexpr uint64_t UIControlEventTouchUpOutside = 1 << 7;
inline constexpr uint64_t UIControlEventTouchCancel = 1 << 8;
inline constexpr uint64_t UIControlEventValueChanged = 1 << 12;
inline constexpr uint64_t UIControlEventPrimaryActionTriggered = 1 << 13;
inline constexpr uint64_t UIControlEventEditingDidBegin = 1 << 16;
inline constexpr uint64_t UIControlEventEditingChanged = 1 << 17;
inline constexpr uint64_t UIControlEventEditingDidEnd = 1 << 18;
inline constexpr uint64_t UIControlEventEditingDidEndOnExit = 1 << 19;
inline constexpr uint64_t UIControlEventAllTouchEvents = 0x0FFF;
inline constexpr uint64_t UIControlEventAllEditingEvents = 0x000F0000;
inline constexpr uint64_t UIControlEventAllEvents = 0xFFFFFFFF;

// UIControlState bits.
inline constexpr uint64_t UIControlStateNormal = 0;
inline constexpr uint64_t UIControlStateHighlighted = 1 << 0;
inline constexpr uint64_t UIControlStateDisabled = 1 << 1;
inline constexpr uint64_t UIControlStateSelected = 1 << 2;

class UIControl : public UIView {
 public:
  using UIView::UIView;
  using Action = std::function<void(UIControl& sender)>;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  bool isTracking() const { return tracking_; }
  uint64_t state() const;

  // addTarget:action:forControlEvents:. A null target makes the action a plain block.
  void addTarget(const std::shared_ptr<NSObject>& target, Action action, uint64_t controlEvents);
  // removeTarget:action:forControlEvents: for every action of the target (null: all targets).
  void removeTarget(const NSObject* target, uint64_t controlEvents);
  size_t numberOfTargets() const { return targets_.size(); }
  void sendActionsForControlEvents(uint64_t controlEvents);

  void touchesBegan(const UITouchList& touches) override;
  void touchesMoved(const UITouchList& touches) override;
  void touchesEnded(const UITouchList& touches) override;
  void touchesCancelled(const UITouchList& touches) override;

 protected:
  // Redraw hooks when enabled, selected or highlighted change.
  virtual void stateDidChange() { setNeedsDisplay(); }
  // Events a completed tap sends besides TouchUpInside.
  virtual uint64_t primaryEvents() const { return 0; }

 private:
  bool touchIsInside(const UITouchList& touches) const;

  struct Target {
    std::weak_ptr<NSObject> object;
    bool hasObject = false;
    Action action;
    uint64_t events = 0;
  };
  std::vector<Target> targets_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool wasInside_ = false;
};
