#pragma once
// Private to platform/media: the key-value observers of one player object, each with its
// owner and key path. Observers run in the order they were added; one removed by an
// earlier observer during the same change is skipped. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class KeyValueObservers {
 public:
  using Observer = std::function<void(const std::string& keyPath)>;

  void add(const void* owner, const std::string& keyPath, Observer block);
  void remove(const void* owner, const std::string& keyPath);
  void remove(const void* owner);
  // The caller keeps itself alive across the call: an observer may drop its last owner.
  void notify(const std::string& keyPath);

 private:
  struct Registration {
    const void* owner;
    std::string keyPath;
    std::shared_ptr<Observer> block;
  };
  std::vector<Registration> registrations_;
};
