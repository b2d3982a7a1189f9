/*
 * Routes tasks to the scheduler's main queue or pool. A serial queue keeps its own list and has at
 * most one drain on the pool, which gives it one task at a time in order. Sync and delayed work
 * both go through async, so they keep their place among other tasks.
 */
#include "platform/foundation/DispatchQueue.h"

#include "platform/foundation/TaskScheduler.h"

#include <limits>

std::shared_ptr<DispatchQueue> DispatchQueue::main() {
  static auto queue = std::make_shared<DispatchQueue>(Kind::Main, "main");
  return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global(long) {
  static auto queue = std::make_shared<DispatchQueue>(Kind::Global, "global");
  return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::serial(std::string label) {
  return std::make_shared<DispatchQueue>(Kind::Serial, std::move(label));
}

void DispatchQueue::async(std::function<void()> task) {
  auto& scheduler = TaskScheduler::shared();
  switch (kind_) {
    case Kind::Main:
      scheduler.postMain(std::move(task));
      return;
    case Kind::Global:
      scheduler.postGlobal(std::move(task));
      return;
    case Kind::Serial: {
      std::lock_guard lock(mutex_);
      pending_.push_back(std::move(task));
      // The running drain will take this task: it clears the flag under this same lock, and only
      // when the list is empty.
      if (draining_) return;
      draining_ = true;
    }
      // Holding the queue itself keeps it alive until its tasks have run, even if the caller lets
      // go of it.
      scheduler.postGlobal([self = shared_from_this()] { self->drain(); });
      return;
  }
}

void DispatchQueue::drain() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) {
        draining_ = false;
        return;
      }
      task = std::move(pending_.front());
      pending_.pop_front();
    }
    // Run outside the lock, so a task may post to its own queue.
    runGuarded(task);
  }
}

void DispatchQueue::sync(std::function<void()> task) {
  auto& scheduler = TaskScheduler::shared();
  // Waiting here would block the very thread that has to run the task. Run inline, a throwing task
  // throws to the caller.
  if (kind_ == Kind::Main && scheduler.isMainThread()) {
    task();
    return;
  }
  auto finished = std::make_shared<bool>(false);
  async([task = std::move(task), finished, &scheduler] {
    runGuarded(task);  // a throwing task must still release the waiter
    {
      std::lock_guard lock(scheduler.mutex());
      *finished = true;
    }
    // Told after the flag is set, so a woken waiter finds it true.
    scheduler.notifyAll();
  });
  scheduler.waitUntil([&] { return *finished; }, std::numeric_limits<double>::infinity());
}

void DispatchQueue::asyncAfter(double seconds, std::function<void()> task) {
  auto& scheduler = TaskScheduler::shared();
  // The due time is fixed now; when it comes, the task joins the end of its queue like any other.
  scheduler.scheduleAt(scheduler.now() + (seconds > 0 ? seconds : 0),
                       [self = shared_from_this(), task = std::move(task)]() mutable { self->async(std::move(task)); });
}
