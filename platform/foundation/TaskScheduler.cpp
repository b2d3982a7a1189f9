#include "platform/foundation/TaskScheduler.h"

#include <exception>
#include <limits>

#include "platform/foundation/SystemLog.h"

namespace {
constexpr size_t kInitialWorkers = 4;
constexpr size_t kMaxWorkers = 64;
thread_local bool tlsPoolWorker = false;
}  // namespace

TaskScheduler& TaskScheduler::shared() {
  static TaskScheduler* scheduler = new TaskScheduler();  // lives for the process: workers outlive statics
  return *scheduler;
}

TaskScheduler::TaskScheduler() {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < kInitialWorkers; ++i) spawnWorkerLocked();
}

void TaskScheduler::spawnWorkerLocked() {
  ++workers_;
  std::thread([this] { workerLoop(); }).detach();
}

void TaskScheduler::bindMainThread() {
  std::lock_guard lock(mutex_);
  mainThread_ = std::this_thread::get_id();
  mainBound_ = true;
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
    if (poolRunning_ - poolBlocked_ + poolTasks_.size() > workers_ && workers_ < kMaxWorkers) spawnWorkerLocked();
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
    ++poolRunning_;
    lock.unlock();
    runTask(task);
    task = nullptr;  // captured state dies off the lock
    lock.lock();
    --poolRunning_;
    activity_.notify_all();
  }
}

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
    target = now_ + (seconds > 0 ? seconds : 0);
  }
  runUntilIdle();
  for (;;) {
    Task fire;
    {
      std::lock_guard lock(mutex_);
      auto it = timers_.begin();
      if (it == timers_.end() || it->first.first > target) {
        now_ = target;
        break;
      }
      if (it->first.first > now_) now_ = it->first.first;
      fire = std::move(it->second);
      timers_.erase(it);
    }
    activity_.notify_all();  // timed waits may have passed their deadline
    runTask(fire);
    runUntilIdle();
  }
  activity_.notify_all();
  runUntilIdle();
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
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->first.second == handle) {
      timers_.erase(it);
      return;
    }
  }
}

bool TaskScheduler::waitUntil(const std::function<bool()>& ready, double deadline) {
  const bool onMain = isMainThread();
  std::unique_lock lock(mutex_);
  const bool onPool = tlsPoolWorker;
  if (onPool) {
    ++poolBlocked_;
    activity_.notify_all();
    if (!poolTasks_.empty() && workers_ < kMaxWorkers) spawnWorkerLocked();
  }
  bool result = false;
  for (;;) {
    if (ready()) {
      result = true;
      break;
    }
    if (now_ >= deadline) break;
    if (onMain && idleLocked()) {
      // Nothing else can signal us: virtual time jumps to the deadline.
      if (deadline != std::numeric_limits<double>::infinity()) now_ = deadline;
      break;
    }
    activity_.wait(lock);
  }
  if (onPool) --poolBlocked_;
  return result;
}

void TaskScheduler::notifyAll() { activity_.notify_all(); }

void TaskScheduler::TEST_reset() {
  std::lock_guard lock(mutex_);
  mainTasks_.clear();
  timers_.clear();
}
