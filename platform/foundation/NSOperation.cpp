/*
 * Runs an operation's work once and announces each change of state to its observers. start() flips
 * the flags between will and did announcements, and the did announcement of "isFinished" triggers
 * the completion block and then the queue's hook. mutex_ guards the state but is released before
 * observers, blocks or main() are called, so they may call back into the operation.
 */
#include "platform/foundation/NSOperation.h"

#include <algorithm>

void NSOperation::cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
}

bool NSOperation::isCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

bool NSOperation::isExecuting() const {
  std::lock_guard lock(mutex_);
  return executing_;
}

bool NSOperation::isFinished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

std::function<void()> NSOperation::completionBlock() const {
  std::lock_guard lock(mutex_);
  return completionBlock_;
}

void NSOperation::setCompletionBlock(std::function<void()> block) {
  std::lock_guard lock(mutex_);
  completionBlock_ = std::move(block);
}

void NSOperation::setQueueFinished(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  queueFinished_ = std::move(hook);
}

uint64_t NSOperation::addObserver(KeyObserver observer) {
  std::lock_guard lock(mutex_);
  // Tokens are incremented before use, so the first is 1 and 0 is not handed out at the start.
  observers_.emplace_back(++nextObserver_, std::move(observer));
  return nextObserver_;
}

void NSOperation::removeObserver(uint64_t token) {
  std::lock_guard lock(mutex_);
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [token](auto& o) { return o.first == token; }),
                   observers_.end());
}

void NSOperation::announce(const std::string& key, bool prior) {
  std::vector<KeyObserver> observers;
  {
    std::lock_guard lock(mutex_);
    for (const auto& o : observers_) observers.push_back(o.second);
  }
  for (const auto& observer : observers) observer(key, prior);
}

void NSOperation::willChangeValueForKey(const std::string& key) { announce(key, true); }

void NSOperation::didChangeValueForKey(const std::string& key) {
  auto self = shared_from_this();  // the completion or the queue may drop the last outside reference
  announce(key, false);
  // isFinished() is virtual, so a subclass's own flag decides. It is called before taking mutex_
  // because the base version locks that same mutex.
  if (key != "isFinished" || !isFinished()) return;
  std::function<void()> completion, hook;
  {
    std::lock_guard lock(mutex_);
    // A repeated announcement stops here, so the blocks run only once.
    if (ended_) return;
    ended_ = true;
    // Both functions are moved out and cleared, which also releases what they captured once this
    // call returns.
    completion = std::move(completionBlock_);
    completionBlock_ = nullptr;
    hook = std::move(queueFinished_);
    queueFinished_ = nullptr;
  }
  if (completion) completion();
  if (hook) hook();
}

void NSOperation::start() {
  auto self = shared_from_this();
  bool run = false;
  {
    std::lock_guard lock(mutex_);
    if (executing_ || finished_) return;
    // A cancelled operation skips main() but still announces its end below, so a queue waiting for
    // it is let go.
    run = !cancelled_;
  }
  if (run) {
    willChangeValueForKey("isExecuting");
    {
      std::lock_guard lock(mutex_);
      executing_ = true;
    }
    didChangeValueForKey("isExecuting");
    main();
  }
  announceEnd([this] {
    std::lock_guard lock(mutex_);
    executing_ = false;
    finished_ = true;
  });
}

void NSOperation::announceEnd(const std::function<void()>& flip) {
  willChangeValueForKey("isFinished");
  willChangeValueForKey("isExecuting");
  // The flags change before either did announcement, so an observer told of "isExecuting" already
  // sees the operation as finished.
  flip();
  didChangeValueForKey("isExecuting");
  didChangeValueForKey("isFinished");
}

std::shared_ptr<NSBlockOperation> NSBlockOperation::blockOperationWithBlock(std::function<void()> block) {
  return std::make_shared<NSBlockOperation>(std::move(block));
}

void NSBlockOperation::main() {
  if (block_) block_();
}
