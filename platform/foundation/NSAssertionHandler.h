#pragma once
// Programming errors of callers (an object used against its contract) are reported here
// with a fixed name and reason. The app logs them to the system log and goes on; a test
// installs a handler to read them. Any thread.
#include <functional>
#include <string>

class NSAssertionHandler {
 public:
  using Handler = std::function<void(const std::string& name, const std::string& reason)>;
  static void handleFailure(const std::string& name, const std::string& reason);
  // Null restores the default: a system-log line "*** Assertion failure: <name>: <reason>".
  static void setHandler(Handler handler);
};
