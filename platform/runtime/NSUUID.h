#pragma once
// A random (version 4) UUID, class "__NSConcreteUUID" as the platform makes it. Immutable;
// any thread.
#include <string>

#include "platform/runtime/NSObject.h"

class NSUUID : public NSObject {
 public:
  NSUUID();
  const std::string& UUIDString() const { return text_; }

 private:
  std::string text_;
};

class NSConcreteUUID final : public NSUUID {};
