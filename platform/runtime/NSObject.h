#pragma once
// Root of every object that the runtime can create by class name or message by selector.
// Objects are always owned by std::shared_ptr; blocks that may outlive one hold a weak_ptr.
#include <memory>

class NSObject : public std::enable_shared_from_this<NSObject> {
 public:
  virtual ~NSObject() = default;

  // This object as its own type; the caller knows the dynamic type.
  template <class T>
  std::shared_ptr<T> selfAs() {
    return std::static_pointer_cast<T>(shared_from_this());
  }
  template <class T>
  std::weak_ptr<T> weakAs() {
    return selfAs<T>();
  }
};
