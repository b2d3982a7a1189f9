#pragma once
// Counts work in flight: each enter() is matched by one leave(); a notify block is posted to
// its queue once the count is back at zero (at once when it already is). Any thread.
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class DispatchQueue;

class DispatchGroup {
 public:
  void enter();
  // A leave without an enter is ignored.
  void leave();
  void notify(std::shared_ptr<DispatchQueue> queue, std::function<void()> block);

 private:
  void postLocked(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;  // guards the count and the waiting blocks
  int64_t count_ = 0;
  std::vector<std::pair<std::shared_ptr<DispatchQueue>, std::function<void()>>> waiting_;
};
