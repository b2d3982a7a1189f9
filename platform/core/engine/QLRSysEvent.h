#pragma once
// The numbers of the system events handleSysEvent gets and of an app's states; the
// platform's values, which pages and the host protocol see.
#include <cstdint>

// Unscoped with a fixed type: the event stays an int64_t wherever one is passed on.
enum QLRSysEvent : int64_t {
  QLRSysEventDidEnterBackground = 2,
  QLRSysEventWillEnterForeground = 3,
  QLRSysEventOpenURL = 5,  // object: OpenURLRequest
  QLRSysEventMemoryWarning = 10,
  QLRSysEventRotation = 11,  // object: the new orientation (int64_t)
  QLRSysEventFullScreenChanged = 13,  // object: the new flag (int64_t 0 or 1)
  QLRSysEventShortcut = 14,  // object: UIApplicationShortcutItem
  QLRSysEventWillResignActive = 15,
  QLRSysEventDidBecomeActive = 16,
  QLRSysEventUniversalLink = 21,  // object: NSUserActivity
};

enum QLRAppStatus : int64_t {
  QLRAppStatusForeground = 1,
  QLRAppStatusBackground = 2,
};
