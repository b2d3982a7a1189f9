#pragma once
// The one owner of all queued work: the main queue, the global pool, timers on the
// hand-driven clock and blocking waits. Queues, timers and semaphores are thin views on it,
// so "idle" has one meaning: no main-queue task, and every pool task finished or blocked in
// a wait. Any thread may post; runUntilIdle and advance belong to the main thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using Task = std::function<void()>;

// Runs a task; an exception it throws is logged to the system log and goes no further.
void runGuarded(const Task& task);

class TaskScheduler {
 public:
  static TaskScheduler& shared();

  // The thread that runs the main queue; the first thread to ask binds it.
  void bindMainThread();
  bool isMainThread() const;

  void postMain(Task task);
  void postGlobal(Task task);

  // Runs main-queue tasks and due timers until the whole system is idle.
  void runUntilIdle();
  // Moves the clock forward, firing due timers in due-time order (ties in posting order),
  // each followed by a run until idle.
  void advance(double seconds);
  double now() const;

  // Calls `fire` on the main thread once the clock reaches `due`; answers a handle.
  uint64_t scheduleAt(double due, Task fire);
  void cancel(uint64_t handle);

  // Blocks until `ready()` holds (checked under the scheduler's lock, on any thread) or the
  // clock reaches `deadline` (infinity: no deadline). A pool thread counts as idle while it
  // waits, and as running again from the moment its wait ends, so runUntilIdle waits for
  // it. advance stops at each deadline as at a timer (a timer due then fires first). On the
  // main thread, a wait that nothing else can end times out at once and moves the clock to
  // the deadline. Answers whether ready() held.
  bool waitUntil(const std::function<bool()>& ready, double deadline);
  // Ends the waits whose ready() now holds; call with no lock held after changing their state.
  void notifyAll();
  std::mutex& mutex() { return mutex_; }

  // Drops the main-queue tasks and timers still waiting, when the app has ended and nothing
  // is to run any more: what they hold goes now, not among the statics. They are destroyed
  // with no lock held, so what goes with them may post again (and that goes too).
  void dropPendingWork();

  // Drops queued main-queue tasks and timers left by an earlier test.
  void TEST_reset();

 private:
  TaskScheduler();
  void workerLoop();
  void runTask(Task& task);
  bool idleLocked() const;
  void spawnWorkerLocked();

  struct Waiter {
    const std::function<bool()>* ready;
    double deadline;
    bool onPool;
    bool done = false;
    bool result = false;
  };
  void finishLocked(Waiter& waiter, bool result);
  // Ends waits whose ready() holds and, when `expire`, those whose deadline has come.
  void settleWaitersLocked(bool expire);
  double nextDeadlineLocked() const;

  mutable std::mutex mutex_;
  std::condition_variable activity_;  // main queue, pool idleness, clock, waits
  std::condition_variable work_;      // pool workers
  std::deque<Task> mainTasks_;
  std::deque<Task> poolTasks_;
  size_t workers_ = 0;
  size_t poolRunning_ = 0;  // pool tasks started and not finished
  size_t poolBlocked_ = 0;  // of those, blocked in waitUntil and not yet ended
  std::vector<Waiter*> waiters_;  // threads in waitUntil
  double now_ = 0;
  uint64_t nextTimer_ = 1;
  std::map<std::pair<double, uint64_t>, Task> timers_;  // (due, handle) -> fire
  std::thread::id mainThread_;
  bool mainBound_ = false;
};
