#include "platform/foundation/NSTimer.h"

#include <algorithm>

#include "platform/foundation/TaskScheduler.h"

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, bool repeats,
                                                                 std::function<void(NSTimer&)> block) {
  auto timer = std::make_shared<NSTimer>(interval, repeats, std::move(block));
  timer->schedule();
  return timer;
}

void NSTimer::schedule() {
  auto& scheduler = TaskScheduler::shared();
  // The scheduler holds the timer strongly, as the run loop does.
  const double delay = repeats_ ? std::max(interval_, 0.0001) : std::max(interval_, 0.0);  // as the platform clamps
  handle_ = scheduler.scheduleAt(scheduler.now() + delay,
                                 [self = shared_from_this()] { self->fire(); });
}

void NSTimer::fire() {
  if (!valid_) return;
  auto self = shared_from_this();
  if (repeats_) {
    schedule();
  } else {
    valid_ = false;
  }
  // A copy: the block may invalidate the timer, which drops block_ while it runs.
  auto block = block_;
  if (block) block(*this);
}

void NSTimer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  TaskScheduler::shared().cancel(handle_);
  block_ = nullptr;
}
