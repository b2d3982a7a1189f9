#pragma once
// Named notifications. Observers run synchronously on the posting thread, in the order they
// were added; an observer added or removed during a post takes effect from the next post.
// Any thread may add, remove or post. Observers are identified by an owner pointer.
#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/runtime/NSObject.h"

struct NSNotification {
  std::string name;
  std::shared_ptr<NSObject> object;  // the sender, or null
  std::any userInfo;                 // a typed struct agreed by poster and observer, or empty
};

class NSNotificationCenter {
 public:
  using Block = std::function<void(const NSNotification&)>;

  static NSNotificationCenter& defaultCenter();

  // `object` filters by sender identity; null observes every sender.
  void addObserver(const void* owner, std::string name, Block block, const std::shared_ptr<NSObject>& object = nullptr);
  void removeObserver(const void* owner);
  void removeObserver(const void* owner, const std::string& name);
  bool hasObserver(const void* owner, const std::string& name) const;

  void postNotification(const NSNotification& notification);
  void postNotificationName(std::string name, std::shared_ptr<NSObject> object = nullptr, std::any userInfo = {});

 private:
  struct Observer {
    const void* owner;
    std::string name;
    std::weak_ptr<NSObject> object;
    bool filtersObject;
    std::shared_ptr<Block> block;
  };
  mutable std::mutex mutex_;
  std::vector<Observer> observers_;  // guarded by mutex_
};
