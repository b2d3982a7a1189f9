#pragma once
// A map with weak keys and strong values (the platform's weak-to-strong map table): an
// entry vanishes once its key object is gone. Keys compare by identity. One thread at a
// time (the owner's).
#include <algorithm>
#include <memory>
#include <vector>

template <class Key, class Value>
class NSMapTable {
 public:
  std::shared_ptr<Value> objectForKey(const std::shared_ptr<Key>& key) {
    purge();
    auto it = find(key.get());
    return it == entries_.end() ? nullptr : it->value;
  }
  // A null value removes the entry.
  void setObject(std::shared_ptr<Value> value, const std::shared_ptr<Key>& key) {
    purge();
    if (!key) return;
    auto it = find(key.get());
    if (!value) {
      if (it != entries_.end()) entries_.erase(it);
    } else if (it != entries_.end()) {
      it->value = std::move(value);
    } else {
      entries_.push_back({key, key.get(), std::move(value)});
    }
  }
  void removeObjectForKey(const std::shared_ptr<Key>& key) { setObject(nullptr, key); }
  // The live keys, in the order they were first set.
  std::vector<std::shared_ptr<Key>> keys() {
    purge();
    std::vector<std::shared_ptr<Key>> out;
    for (auto& e : entries_)
      if (auto k = e.key.lock()) out.push_back(std::move(k));
    return out;
  }
  size_t count() {
    purge();
    return entries_.size();
  }

 private:
  struct Entry {
    std::weak_ptr<Key> key;
    const Key* address;  // identity; valid only while `key` is alive
    std::shared_ptr<Value> value;
  };
  typename std::vector<Entry>::iterator find(const Key* address) {
    return std::find_if(entries_.begin(), entries_.end(), [address](const Entry& e) { return e.address == address; });
  }
  // Dead keys go first, so a new object at a dead one's address is never taken for it.
  void purge() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.key.expired(); }),
                   entries_.end());
  }
  std::vector<Entry> entries_;
};
