/*
 * Keeps the count under the scheduler's mutex and has waiters test it through the scheduler, whose
 * clock their deadlines are on.
 */
#include "platform/foundation/DispatchSemaphore.h"

#include <mutex>

#include "platform/foundation/TaskScheduler.h"

void DispatchSemaphore::signal() {
  auto& scheduler = TaskScheduler::shared();
  {
    std::lock_guard lock(scheduler.mutex());
    ++value_;
  }
  scheduler.notifyAll();
}

bool DispatchSemaphore::wait(double timeoutSeconds) {
  auto& scheduler = TaskScheduler::shared();
  // At 1 on the clock, a time-out of 5 gives deadline 6.
  const double deadline = timeoutSeconds == kForever ? kForever : scheduler.now() + timeoutSeconds;
  return scheduler.waitUntil(
      [this] {
        if (value_ <= 0) return false;
        --value_;
        return true;
      },
      deadline);
}
