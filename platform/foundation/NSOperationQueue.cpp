/*
 * Moves operations from a waiting list to a running list and hands them to the scheduler as places
 * open. Adding, resuming, changing the limit and finishing all lead to startReadyLocked(), which
 * relies on its caller holding mutex_. A started operation reports back through a callback that
 * calls finished(), which frees its place and looks for the next one.
 */
#include "platform/foundation/NSOperationQueue.h"

#include <algorithm>

#include "platform/foundation/NSOperation.h"
#include "platform/foundation/TaskScheduler.h"

std::shared_ptr<NSOperationQueue> NSOperationQueue::mainQueue() {
  static const auto queue = [] {
    auto q = make();
    q->onMain_ = true;  // the main queue itself runs one task at a time, in order
    return q;
  }();
  return queue;
}

int64_t NSOperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard lock(mutex_);
  return maxConcurrent_;
}

void NSOperationQueue::setMaxConcurrentOperationCount(int64_t count) {
  if (onMain_) return;
  std::lock_guard lock(mutex_);
  // Every negative count becomes -1, so -5 also means no limit. Zero is kept and lets nothing
  // start, while operations already running are unaffected.
  maxConcurrent_ = count < 0 ? -1 : count;
  startReadyLocked();
}

void NSOperationQueue::addOperation(const std::shared_ptr<NSOperation>& operation) {
  if (!operation || operation->isFinished()) return;
  std::lock_guard lock(mutex_);
  if (std::find(waiting_.begin(), waiting_.end(), operation) != waiting_.end() ||
      std::find(running_.begin(), running_.end(), operation) != running_.end())
    return;
  waiting_.push_back(operation);
  startReadyLocked();
}

void NSOperationQueue::addOperationWithBlock(std::function<void()> block) {
  addOperation(NSBlockOperation::blockOperationWithBlock(std::move(block)));
}

std::vector<std::shared_ptr<NSOperation>> NSOperationQueue::operations() const {
  std::lock_guard lock(mutex_);
  // Running operations left the front of waiting_ earlier, so putting them first keeps the order
  // of adding.
  std::vector<std::shared_ptr<NSOperation>> out(running_.begin(), running_.end());
  out.insert(out.end(), waiting_.begin(), waiting_.end());
  return out;
}

size_t NSOperationQueue::operationCount() const {
  std::lock_guard lock(mutex_);
  return running_.size() + waiting_.size();
}

void NSOperationQueue::cancelAllOperations() {
  // operations() returns a copy and releases mutex_ before the first cancel(), so a cancel that
  // leads to finished() can take the lock.
  for (const auto& operation : operations()) operation->cancel();
}

bool NSOperationQueue::isSuspended() const {
  std::lock_guard lock(mutex_);
  return suspended_;
}

void NSOperationQueue::setSuspended(bool suspended) {
  std::lock_guard lock(mutex_);
  suspended_ = suspended;
  startReadyLocked();
}

void NSOperationQueue::startReadyLocked() {
  // With a limit of 2 and two running, 2 < 2 fails and the rest wait.
  while (!suspended_ && !waiting_.empty() && (maxConcurrent_ < 0 || int64_t(running_.size()) < maxConcurrent_)) {
    auto operation = waiting_.front();
    waiting_.pop_front();
    running_.push_back(operation);
    // An asynchronous operation keeps its place until it announces its finish, which may
    // come long after start() returned.
    operation->setQueueFinished([self = shared_from_this(), raw = operation.get()] { self->finished(raw); });
    // start() is posted, not called here, because mutex_ is held and finished() locks it again.
    if (onMain_) TaskScheduler::shared().postMain([operation] { operation->start(); });
    else TaskScheduler::shared().postGlobal([operation] { operation->start(); });
  }
}

void NSOperationQueue::finished(const NSOperation* operation) {
  std::lock_guard lock(mutex_);
  running_.erase(std::remove_if(running_.begin(), running_.end(), [operation](auto& o) { return o.get() == operation; }),
                 running_.end());
  startReadyLocked();
}
