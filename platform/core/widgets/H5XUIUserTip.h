#pragma once
// The core's tips to the user about the app itself, shown as toasts (the host prints them).
// Main thread only.
#include <string>

class H5XUIUserTip {
 public:
  // Tells the user that the feature `name` was not packaged into this app.
  static void showFeatureNotFound(const std::string& name);
};
