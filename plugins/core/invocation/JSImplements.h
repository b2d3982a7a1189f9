#pragma once
// The forwarding object of the reflection bridge: every protocol method added to its class
// forwards {"method", "arguments"} to the object's script callback, on the caller's thread.
// Owned by the bridge's object table; points to the bridge weakly. Any thread.
#include <memory>
#include <mutex>
#include <string>

#include "platform/runtime/NSObject.h"

class NSInvocation;
class ZPInvocation;

class JSImplements : public NSObject {
 public:
  std::shared_ptr<ZPInvocation> bridge() const;
  void setBridge(std::weak_ptr<ZPInvocation> bridge);
  std::string callbackID() const;
  void setCallbackID(std::string callbackID);

  // The implementation of every added method: reads the arguments by the method's encoding
  // and sends them to the callback (status 1, kept). Returns nothing to the native caller.
  static void forwardInvocation(NSObject& self, NSInvocation& invocation);

 private:
  mutable std::mutex mutex_;
  std::weak_ptr<ZPInvocation> bridge_;  // guarded by mutex_
  std::string callbackID_;              // guarded by mutex_
};
