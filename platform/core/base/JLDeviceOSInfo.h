#pragma once
// The core's OS-version ordinal: 0 for system version 5 or older, 1 for 6, 2 for 7, 3 for 8, and one
// more for each later major version.
#include <cstdint>

class JLDeviceOSInfo {
 public:
  static int64_t systemVersion();
  // The device model's ordinal; 16 to 30 are the phones with a notch.
  static int64_t deviceType();
  // A phone with a notch (model ordinals 16 to 30).
  static bool vn_isIPhoneX();
};
