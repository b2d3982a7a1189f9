/*
 * Holds notify blocks until the count is zero, then posts them all to their queues; leave and
 * notify share this last step.
 */
#include "platform/foundation/DispatchGroup.h"

#include "platform/foundation/DispatchQueue.h"

void DispatchGroup::enter() {
  std::lock_guard lock(mutex_);
  ++count_;
}

void DispatchGroup::leave() {
  std::unique_lock lock(mutex_);
  if (count_ == 0) return;
  if (--count_ == 0) postLocked(lock);
}

void DispatchGroup::notify(std::shared_ptr<DispatchQueue> queue, std::function<void()> block) {
  std::unique_lock lock(mutex_);
  waiting_.emplace_back(std::move(queue), std::move(block));
  if (count_ == 0) postLocked(lock);
}

void DispatchGroup::postLocked(std::unique_lock<std::mutex>& lock) {
  // Taken out under the lock, so two threads reaching zero cannot post the same block twice.
  auto ready = std::move(waiting_);
  waiting_.clear();
  lock.unlock();  // never post under the lock
  for (auto& [queue, block] : ready) queue->async(std::move(block));
}
