#pragma once
// A set holding its members by weak reference (the platform's weak-objects hash table): a
// member vanishes once the object is gone. Members compare by identity. One thread at a time
// (the owner's).
#include <algorithm>
#include <memory>
#include <vector>

template <class T>
class NSHashTable {
 public:
  static std::shared_ptr<NSHashTable> weakObjectsHashTable() { return std::make_shared<NSHashTable>(); }

  void addObject(const std::shared_ptr<T>& object) {
    if (!object || containsObject(object)) return;
    members_.push_back({object, object.get()});
  }
  void removeObject(const std::shared_ptr<T>& object) {
    purge();
    members_.erase(std::remove_if(members_.begin(), members_.end(),
                                  [&](const Member& m) { return m.address == object.get(); }),
                   members_.end());
  }
  bool containsObject(const std::shared_ptr<T>& object) {
    purge();
    return std::any_of(members_.begin(), members_.end(), [&](const Member& m) { return m.address == object.get(); });
  }
  // The live members, in the order they were added.
  std::vector<std::shared_ptr<T>> allObjects() {
    purge();
    std::vector<std::shared_ptr<T>> out;
    for (auto& m : members_)
      if (auto o = m.object.lock()) out.push_back(std::move(o));
    return out;
  }
  size_t count() {
    purge();
    return members_.size();
  }

 private:
  struct Member {
    std::weak_ptr<T> object;
    const T* address;  // identity; valid only while `object` is alive
  };
  // Dead members go first, so a new object at a dead one's address is never taken for it.
  void purge() {
    members_.erase(std::remove_if(members_.begin(), members_.end(), [](const Member& m) { return m.object.expired(); }),
                   members_.end());
  }
  std::vector<Member> members_;
};
