/*
 * Runs main-queue tasks and timers on the thread that drains them, and pool tasks on detached
 * workers, with one mutex guarding the queues, timers, waits and counters. Workers sleep on one
 * condition variable; runUntilIdle and waitUntil sleep on the other and recheck the state after
 * each wake. Tasks run with the mutex released, so they can post, schedule or wait themselves. The
 * clock is a plain number that moves only in advance or when a main-thread wait runs out. Methods
 * ending in Locked need the caller to hold the mutex.
 */
#include "platform/foundation/TaskScheduler.h"

#include <exception>
#include <limits>

#include "platform/foundation/SystemLog.h"
#include "platform/foundation/MainThreadCheck.h"

namespace {
constexpr size_t kInitialWorkers = 8;  // I/O tasks (HTTP, codecs) hold a worker for their whole run
constexpr size_t kMaxWorkers = 64;
thread_local bool tlsPoolWorker = false;
}  // namespace

TaskScheduler& TaskScheduler::shared() {
  static TaskScheduler* scheduler = new TaskScheduler();  // lives for the process: workers outlive statics
  return *scheduler;
}

// Holding the lock keeps the new threads out of the queues until the initial workers are all
// started and counted.
TaskScheduler::TaskScheduler() {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < kInitialWorkers; ++i) spawnWorkerLocked();
}

void TaskScheduler::spawnWorkerLocked() {
  ++workers_;
  std::thread([this] { workerLoop(); }).detach();
}

// Each call replaces the bound thread, so the latest caller counts as the main thread.
void TaskScheduler::bindMainThread() {
  std::lock_guard lock(mutex_);
  mainThread_ = std::this_thread::get_id();
  mainBound_ = true;
  vexoNoteMainThreadBound();
}

bool TaskScheduler::isMainThread() const {
  std::lock_guard lock(mutex_);
  return mainBound_ && mainThread_ == std::this_thread::get_id();
}

void TaskScheduler::postMain(Task task) {
  {
    std::lock_guard lock(mutex_);
    mainTasks_.push_back(std::move(task));
  }
  activity_.notify_all();
}

void TaskScheduler::postGlobal(Task task) {
  {
    std::lock_guard lock(mutex_);
    poolTasks_.push_back(std::move(task));
    // Blocked waiters hold their threads: grow the pool so queued work can still run.
    if (poolBlocked_ > 0 && poolTasks_.size() > workers_ - poolRunning_ && workers_ < kMaxWorkers) spawnWorkerLocked();
  }
  work_.notify_one();
}

void TaskScheduler::runTask(Task& task) { runGuarded(task); }

void runGuarded(const Task& task) {
  try {
    task();
  } catch (const std::exception& e) {
    SystemLog::write(std::string("uncaught exception in task: ") + e.what());
  } catch (...) {
    SystemLog::write("uncaught exception in task");
  }
}

void TaskScheduler::workerLoop() {
  tlsPoolWorker = true;
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return !poolTasks_.empty(); });
    Task task = std::move(poolTasks_.front());
    poolTasks_.pop_front();
    // Raised under the same lock as the pop, so idleLocked cannot catch the task between queued
    // and running.
    ++poolRunning_;
    lock.unlock();
    runTask(task);
    // Clearing it before the count falls also means that idle is not reported while captured
    // objects are still being destroyed.
    task = nullptr;  // captured state dies off the lock
    lock.lock();
    --poolRunning_;
    activity_.notify_all();
  }
}

// Timers that are not yet due do not count as work. With three pool tasks started and all three
// blocked in waits, 3 == 3 and the system is idle.
bool TaskScheduler::idleLocked() const {
  return mainTasks_.empty() && poolTasks_.empty() && poolRunning_ == poolBlocked_;
}

void TaskScheduler::runUntilIdle() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!mainTasks_.empty()) {
      Task task = std::move(mainTasks_.front());
      mainTasks_.pop_front();
      lock.unlock();
      runTask(task);
      task = nullptr;
      lock.lock();
      continue;
    }
    // Reached only with the main queue empty, so what one timer posts there runs before the next
    // timer fires. The map sorts by due time, then handle, so its first entry is the next to fire.
    if (auto it = timers_.begin(); it != timers_.end() && it->first.first <= now_) {
      Task fire = std::move(it->second);
      timers_.erase(it);
      lock.unlock();
      runTask(fire);
      lock.lock();
      continue;
    }
    if (idleLocked()) return;
    activity_.wait(lock);
  }
}

void TaskScheduler::advance(double seconds) {
  double target;
  {
    std::lock_guard lock(mutex_);
    // Fixed before any task runs, so a task whose wait moves the clock does not push the target
    // further. A negative step counts as zero.
    target = now_ + (seconds > 0 ? seconds : 0);
  }
  runUntilIdle();
  for (;;) {
    Task fire;
    bool reached = false;
    {
      std::lock_guard lock(mutex_);
      auto it = timers_.begin();
      const double timerDue = it == timers_.end() ? std::numeric_limits<double>::infinity() : it->first.first;
      const double deadline = nextDeadlineLocked();
      // From 10, advance(5) aims at 15. With a timer and a wait both due at 12, the timer fires
      // first at 12; the next pass expires the wait if it is still there, and a later one moves
      // the clock to 15 and ends.
      if (timerDue <= target && timerDue <= deadline) {
        if (timerDue > now_) now_ = timerDue;
        fire = std::move(it->second);
        timers_.erase(it);
      } else {
        // The earliest time-out up to the target ends its wait; past all of them, the target.
        reached = deadline > target;
        const double to = reached ? target : deadline;
        if (to > now_) now_ = to;
        settleWaitersLocked(true);
      }
    }
    activity_.notify_all();
    if (fire) runTask(fire);
    fire = nullptr;
    runUntilIdle();
    if (reached) break;
  }
}

double TaskScheduler::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

uint64_t TaskScheduler::scheduleAt(double due, Task fire) {
  std::lock_guard lock(mutex_);
  uint64_t handle = nextTimer_++;
  timers_.emplace(std::make_pair(due, handle), std::move(fire));
  return handle;
}

void TaskScheduler::cancel(uint64_t handle) {
  std::lock_guard lock(mutex_);
  // The map is ordered by due time, so finding a handle takes a scan. A handle that has already
  // fired or been cancelled matches nothing.
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->first.second == handle) {
      timers_.erase(it);
      return;
    }
  }
}

bool TaskScheduler::waitUntil(const std::function<bool()>& ready, double deadline) {
  // Asked before locking, because isMainThread takes the same non-recursive mutex.
  const bool onMain = isMainThread();
  std::unique_lock lock(mutex_);
  if (ready()) return true;
  if (now_ >= deadline) return false;
  Waiter self{&ready, deadline, tlsPoolWorker && !onMain};
  waiters_.push_back(&self);
  if (self.onPool) {
    ++poolBlocked_;
    // Blocking may have made the system idle, so a sleeping runUntilIdle has to look again.
    activity_.notify_all();
    // This thread can take no queued work while it waits. With 8 workers, 8 tasks running and 1
    // queued, 1 > 8 - 8 starts a ninth, up to the limit.
    if (poolTasks_.size() > workers_ - poolRunning_ && workers_ < kMaxWorkers) spawnWorkerLocked();
  }
  while (!self.done) {
    if (ready()) {
      finishLocked(self, true);
      break;
    }
    if (onMain && idleLocked()) {
      // Nothing else can signal us: virtual time jumps to the deadline.
      if (deadline != std::numeric_limits<double>::infinity()) now_ = deadline;
      finishLocked(self, false);
      // The jump may have passed the deadlines of other waits as well, so they end here too.
      settleWaitersLocked(true);
      activity_.notify_all();
      break;
    }
    activity_.wait(lock);
  }
  // The list points into this stack frame, so the entry must go before the function returns.
  std::erase(waiters_, &self);
  return self.result;
}

// Must run once per wait, or poolBlocked_ would fall twice; callers check `done` first.
void TaskScheduler::finishLocked(Waiter& waiter, bool result) {
  waiter.done = true;
  waiter.result = result;
  if (waiter.onPool) --poolBlocked_;  // running again from now on
}

void TaskScheduler::settleWaitersLocked(bool expire) {
  for (Waiter* w : waiters_) {
    if (w->done) continue;
    // Tested before the deadline, so a wait whose condition holds at its last moment succeeds. It
    // runs under the mutex, so it must not call methods that lock it.
    if ((*w->ready)()) finishLocked(*w, true);
    else if (expire && now_ >= w->deadline) finishLocked(*w, false);
  }
}

double TaskScheduler::nextDeadlineLocked() const {
  double next = std::numeric_limits<double>::infinity();
  for (const Waiter* w : waiters_)
    if (!w->done && w->deadline < next) next = w->deadline;
  return next;
}

void TaskScheduler::notifyAll() {
  {
    std::lock_guard lock(mutex_);
    // Waits are ended here rather than by the woken threads, so their pool tasks count as running
    // before the lock is released and runUntilIdle cannot return too early.
    settleWaitersLocked(false);
  }
  activity_.notify_all();
}

void TaskScheduler::dropPendingWork() {
  for (;;) {
    std::deque<Task> tasks;
    std::map<std::pair<double, uint64_t>, Task> timers;
    {
      std::lock_guard lock(mutex_);
      if (mainTasks_.empty() && timers_.empty()) return;
      // The swapped containers die at the end of each pass, after the lock is released. The loop
      // repeats until a pass finds nothing newly posted; pool tasks are left alone.
      tasks.swap(mainTasks_);
      timers.swap(timers_);
    }
  }
}

void TaskScheduler::TEST_reset() {
  std::lock_guard lock(mutex_);
  mainTasks_.clear();
  timers_.clear();
}
