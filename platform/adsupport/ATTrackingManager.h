#pragma once
// App tracking transparency: the authorisation status and the system prompt, read from and
// answered by the simulated device. Any thread; the completion runs on a global queue.
#include <cstdint>
#include <functional>

class ATTrackingManager {
 public:
  static int64_t trackingAuthorizationStatus();
  // Shows the system prompt when the status is not determined; the completion gets the new status.
  static void requestTrackingAuthorizationWithCompletionHandler(std::function<void(int64_t)> completion);
};
