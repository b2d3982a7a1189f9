/*
 * Locks the weak target for the whole call, so it outlives its selector.
 */
#include "editor/photo/filters/HXWeakSelectorTarget.h"

bool HXWeakSelectorTarget::sendMessageToTarget(CADisplayLink& sender) {
  auto target = target_.lock();
  if (!target) return false;
  if (targetSelector_) targetSelector_(*target, sender);
  return true;
}
