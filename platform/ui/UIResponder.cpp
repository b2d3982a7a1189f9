/*
 * Keeps the first responder in one weak pointer shared by all responders, so a destroyed one
 * simply stops counting.
 */
#include "platform/ui/UIResponder.h"

#include "platform/foundation/MainThreadCheck.h"

namespace {
std::weak_ptr<UIResponder> firstResponder;  // main thread only
}

bool UIResponder::becomeFirstResponder() {
  VEXO_DCHECK_MAIN_THREAD();
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // The old responder gives up focus before the pointer moves; if it refuses, nothing changes.
  if (auto current = firstResponder.lock())
    if (!current->resignFirstResponder()) return false;
  firstResponder = selfAs<UIResponder>();
  didBecomeFirstResponder();
  return true;
}

bool UIResponder::resignFirstResponder() {
  VEXO_DCHECK_MAIN_THREAD();
  if (!isFirstResponder()) return true;
  if (!canResignFirstResponder()) return false;
  auto self = selfAs<UIResponder>();
  // Cleared before the hook, which therefore finds no first responder.
  firstResponder.reset();
  didResignFirstResponder();
  return true;
}

bool UIResponder::isFirstResponder() const { return firstResponder.lock().get() == this; }

std::shared_ptr<UIResponder> UIResponder::currentFirstResponder() { return firstResponder.lock(); }
