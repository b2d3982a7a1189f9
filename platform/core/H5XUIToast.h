#pragma once
// The core's toast: a short text over the app's window. Shown toasts are told to the core's
// observer (the host prints them). Main thread only.
#include <cstdint>
#include <string>

class H5XUIToast {
 public:
  // verticalAlignment: 0 top, 1 centre, 2 bottom.
  static void show(const std::string& text, int64_t withVerticalAlignment);
};
