#pragma once
// The current device as the UI framework describes it, read from the simulated device.
#include <cstdint>
#include <optional>
#include <string>

class UIDevice {
 public:
  static UIDevice& currentDevice();
  // Empty on systems that do not answer the idiom query.
  std::optional<int64_t> userInterfaceIdiom() const;
  std::string systemVersion() const;
  // UIDeviceOrientation: how the user holds the phone, whether or not the interface followed.
  int64_t orientation() const;
  // The system's private orientation setter, which apps reach only by assembling its name:
  // the phone turns to `orientation` (see Device::requestOrientation).
  void setOrientation(int64_t orientation);
};

// Posted (without an object) each time the user turns the phone.
inline constexpr const char* UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";
