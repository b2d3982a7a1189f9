#pragma once
// Base of objects that take part in event handling (the app delegate, views, controllers):
// touch hooks, the first responder (the one object that takes keyboard input), and text
// input from the keyboard. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/NSObject.h"

class UITouch;
using UITouchList = std::vector<std::shared_ptr<UITouch>>;

class UIResponder : public NSObject {
 public:
  virtual void touchesBegan(const UITouchList&) {}
  virtual void touchesMoved(const UITouchList&) {}
  virtual void touchesEnded(const UITouchList&) {}
  virtual void touchesCancelled(const UITouchList&) {}

  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  // Makes this the first responder (the old one resigns first); false if either refuses.
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  static std::shared_ptr<UIResponder> currentFirstResponder();

  // Keyboard input, sent to the first responder.
  virtual void insertText(const std::string&) {}
  virtual void deleteBackward() {}

 protected:
  // Hooks around focus changes, for text inputs (keyboard notifications, delegate calls).
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}
};
