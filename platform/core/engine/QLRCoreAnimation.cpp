/*
 * Keeps weak references to the tracked animation delegates, so a caller can turn its own weak
 * reference into a live pointer just when that delegate is still listed.
 */
#include "platform/core/engine/QLRCoreAnimation.h"

#include <algorithm>

#include "platform/foundation/MainThreadCheck.h"

QLRCoreAnimation& QLRCoreAnimation::Instance() {
  static QLRCoreAnimation instance;
  return instance;
}

void QLRCoreAnimation::trackDelegate(const std::shared_ptr<QLRCoreAnimationDelegate>& delegate) {
  VEXO_DCHECK_MAIN_THREAD();
  // No duplicates, so a single untrack is enough.
  if (!delegate || trackedDelegate(delegate)) return;
  delegates_.push_back(delegate);
}

void QLRCoreAnimation::unTrackDelegate(const QLRCoreAnimationDelegate* delegate) {
  // Delegates that have died are dropped in the same pass.
  std::erase_if(delegates_, [delegate](const auto& weak) {
    auto held = weak.lock();
    return !held || held.get() == delegate;
  });
}

std::shared_ptr<QLRCoreAnimationDelegate> QLRCoreAnimation::trackedDelegate(
    const std::weak_ptr<QLRCoreAnimationDelegate>& delegate) {
  auto wanted = delegate.lock();
  if (!wanted) return nullptr;
  for (const auto& weak : delegates_)
    if (weak.lock() == wanted) return wanted;
  return nullptr;
}
