#pragma once
// Delayed performs on the hand-driven clock: performSelector:withObject:afterDelay: runs a
// block on the main queue after the delay unless cancelled; cancelPreviousPerformRequests-
// WithTarget: cancels every pending one of that target. The block holds the target weakly,
// as a perform holds it until then: a target that is gone runs nothing. Main thread only.
#include <functional>
#include <memory>

#include "platform/runtime/NSObject.h"

void NSObjectPerformAfterDelay(const std::shared_ptr<NSObject>& target, double delay, std::function<void(NSObject&)> block);
void NSObjectCancelPreviousPerformRequestsWithTarget(const NSObject* target);
// Pending performs of the target (for tests).
size_t NSObjectPendingPerformCount(const NSObject* target);
