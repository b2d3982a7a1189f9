#pragma once
// The null object of collections: one shared instance. Any thread.
#include <memory>

#include "platform/runtime/NSObject.h"

class NSNull : public NSObject {
 public:
  static std::shared_ptr<NSNull> null() {
    static const auto instance = std::make_shared<NSNull>();
    return instance;
  }
};
