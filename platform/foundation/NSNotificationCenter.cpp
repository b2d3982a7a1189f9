/*
 * Keeps a list of observers and hands each posted notification to those whose name and sender
 * filter match. Adding, removing and querying work on the list under mutex_; posting holds the
 * lock only while it picks the matching blocks.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
  // Never destroyed: objects that outlive main (a plugin an open menu's block keeps) still
  // remove themselves from it while the process ends.
  static NSNotificationCenter* center = new NSNotificationCenter;
  return *center;
}

void NSNotificationCenter::addObserver(const void* owner, std::string name, Block block,
                                       const std::shared_ptr<NSObject>& object) {
  std::lock_guard lock(mutex_);
  // Whether a filter was asked for is stored separately, because an expired weak pointer locks to
  // null just as one that was never set. Holding the block by shared_ptr lets a post keep it alive
  // after its observer is removed.
  observers_.push_back(Observer{owner, std::move(name), object, object != nullptr,
                                std::make_shared<Block>(std::move(block))});
}

void NSNotificationCenter::removeObserver(const void* owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [&](const Observer& o) { return o.owner == owner; });
}

void NSNotificationCenter::removeObserver(const void* owner, const std::string& name) {
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [&](const Observer& o) { return o.owner == owner && o.name == name; });
}

bool NSNotificationCenter::hasObserver(const void* owner, const std::string& name) const {
  std::lock_guard lock(mutex_);
  return std::any_of(observers_.begin(), observers_.end(),
                     [&](const Observer& o) { return o.owner == owner && o.name == name; });
}

void NSNotificationCenter::postNotification(const NSNotification& notification) {
  std::vector<std::shared_ptr<Block>> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& o : observers_) {
      if (o.name != notification.name) continue;
      // A filter on a sender that is gone must not match posts without a sender.
      if (o.filtersObject && (!notification.object || o.object.lock() != notification.object)) continue;
      matching.push_back(o.block);
    }
  }
  // The blocks run with the lock released, so they may add, remove or post themselves without
  // deadlocking on the non-recursive mutex. Since the list was fixed beforehand, a block removed
  // meanwhile still runs in this post.
  for (const auto& block : matching) (*block)(notification);
}

void NSNotificationCenter::postNotificationName(std::string name, std::shared_ptr<NSObject> object, std::any userInfo) {
  postNotification(NSNotification{std::move(name), std::move(object), std::move(userInfo)});
}
