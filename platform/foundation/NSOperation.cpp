#include "platform/foundation/NSOperation.h"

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

void NSOperation::start() {
  auto self = shared_from_this();  // the work or its completion may drop the last outside reference
  bool run = false;
  {
    std::lock_guard lock(mutex_);
    if (executing_ || finished_) return;
    run = !cancelled_;
    executing_ = run;
  }
  if (run) main();
  std::function<void()> completion;
  {
    std::lock_guard lock(mutex_);
    executing_ = false;
    finished_ = true;
    completion = std::move(completionBlock_);
    completionBlock_ = nullptr;
  }
  if (completion) completion();
}

std::shared_ptr<NSBlockOperation> NSBlockOperation::blockOperationWithBlock(std::function<void()> block) {
  return std::make_shared<NSBlockOperation>(std::move(block));
}

void NSBlockOperation::main() {
  if (block_) block_();
}
