#pragma once
// A display link's target that does not keep the real target alive: the link holds this
// proxy, which forwards each tick while the target exists. Main thread only.
#include <functional>
#include <memory>

#include "platform/runtime/NSObject.h"

class CADisplayLink;

class HXWeakSelectorTarget : public NSObject {
 public:
  using Selector = std::function<void(NSObject& target, CADisplayLink& sender)>;

  HXWeakSelectorTarget(std::weak_ptr<NSObject> target, Selector targetSelector)
      : target_(std::move(target)), targetSelector_(std::move(targetSelector)) {}
  // A selector of the target's own class, for `target`.
  template <class T>
  static std::shared_ptr<HXWeakSelectorTarget> initWithTarget(const std::shared_ptr<T>& target, void (T::*selector)(CADisplayLink&)) {
    return std::make_shared<HXWeakSelectorTarget>(
        std::weak_ptr<NSObject>(target), [selector](NSObject& object, CADisplayLink& sender) {
          (static_cast<T&>(object).*selector)(sender);
        });
  }

  std::shared_ptr<NSObject> target() const { return target_.lock(); }
  const Selector& targetSelector() const { return targetSelector_; }
  // Sends the selector to the target if it is still there; answers whether it is.
  bool sendMessageToTarget(CADisplayLink& sender);
  // What the link calls: always sendMessageToTarget.
  void handleSelector(CADisplayLink& sender) { sendMessageToTarget(sender); }

 private:
  std::weak_ptr<NSObject> target_;
  Selector targetSelector_;
};

// The animated sticker view's own copy of the same proxy.
using HXMEWeakSelectorTarget = HXWeakSelectorTarget;
