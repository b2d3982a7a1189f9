/*
 * Alternates between draining the shared scheduler and asking the idle handler for more work,
 * until stop() or a handler with nothing to do ends the loop.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/TaskScheduler.h"

RunLoop& RunLoop::main() {
  static RunLoop loop;
  return loop;
}

void RunLoop::bindToCurrentThread() { TaskScheduler::shared().bindMainThread(); }

bool RunLoop::isMainThread() const { return TaskScheduler::shared().isMainThread(); }

void RunLoop::run() {
  // Cleared on entry, so only a stop() made while this run lasts can end it.
  stopped_ = false;
  for (;;) {
    TaskScheduler::shared().runUntilIdle();
    if (stopped_) break;
    auto handler = idleHandler_;  // the handler may replace itself while it runs
    if (!handler || !handler()) break;
  }
  stopped_ = false;
}

void RunLoop::stop() { stopped_ = true; }

void RunLoop::runUntilIdle() { TaskScheduler::shared().runUntilIdle(); }

void RunLoop::setIdleHandler(std::function<bool()> handler) { idleHandler_ = std::move(handler); }
