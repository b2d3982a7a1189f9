#pragma once
// Configures the map service kit once per process: HTTPS on, the app's API key (the
// property-list dictionary "amap", its "appkey") and the privacy consent to the kit's map
// view class. Main thread.
#include <string>

class ZPAMapKey {
 public:
  // The first call configures; every call answers the key the kit holds.
  static std::string verify();
};
