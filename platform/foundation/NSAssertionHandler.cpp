/*
 * Sends a failure to the installed handler or, when there is none, to the system log.
 */
#include "platform/foundation/NSAssertionHandler.h"

#include <mutex>

#include "platform/foundation/SystemLog.h"

namespace {
std::mutex mutex;
NSAssertionHandler::Handler handler;  // guarded by mutex
}  // namespace

void NSAssertionHandler::handleFailure(const std::string& name, const std::string& reason) {
  NSAssertionHandler::Handler current;
  {
    std::lock_guard lock(mutex);
    // The copy is called outside the lock, so a handler may itself call setHandler or report a
    // failure without deadlock.
    current = handler;
  }
  if (current) return current(name, reason);
  SystemLog::write("*** Assertion failure: " + name + ": " + reason);
}

void NSAssertionHandler::setHandler(Handler h) {
  std::lock_guard lock(mutex);
  handler = std::move(h);
}
