#pragma once
// The main run loop: the main queue runs on one thread, first in first out. The app runs it
// with run(); tests and the host drive it with runUntilIdle(). Only the main thread runs it.
#include <functional>

class RunLoop {
 public:
  static RunLoop& main();

  // Makes the calling thread the main thread (the app's main, or a test's thread).
  void bindToCurrentThread();
  bool isMainThread() const;

  // Runs the main queue until idle, then asks the idle handler for more work; returns when
  // stopped, or when idle with no handler or a handler that answers false.
  void run();
  void stop();
  void runUntilIdle();
  // Called on the main thread whenever the system is idle; answers whether it did work.
  void setIdleHandler(std::function<bool()> handler);

 private:
  bool stopped_ = false;  // main thread only
  std::function<bool()> idleHandler_;
};
