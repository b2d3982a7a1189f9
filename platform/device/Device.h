#pragma once
// The simulated phone and its world: the one place through which tests and the host act as
// the user and as the outside. Stand-ins of the platform read their inputs from here.
// Main thread, except the plain reads, which any thread may make.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device/Keyboard.h"
#include "platform/device/Touchscreen.h"

struct DeviceProfile {
  double screenWidth = 390;  // points, portrait
  double screenHeight = 844;
  double scale = 3;
  int64_t idiom = 0;               // 0 phone, 1 pad
  bool answersIdiomQuery = true;   // very old systems do not answer the idiom query
  std::string systemVersion = "17.0";
  double safeAreaTop = 47, safeAreaBottom = 34;  // portrait insets; zero without a notch
  int64_t deviceType = 20;         // the core's model ordinal; 16 to 30 are the notched phones
  bool jailbroken = false;
  int64_t userInterfaceStyle = 1;  // 1 light, 2 dark
  std::vector<std::string> preferredLanguages = {"en-US"};  // the system's, first preferred first

  static DeviceProfile phone();
  static DeviceProfile phoneWithoutNotch();
  static DeviceProfile tablet();
};

// Tracking authorisation as the platform numbers it.
enum class TrackingStatus : int64_t { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class Device {
 public:
  static Device& current();

  DeviceProfile profile() const;
  // A new interface style in the profile tells the interface-style handler, on this thread.
  void setProfile(const DeviceProfile& profile);
  // The user switches between light (1) and dark (2) in the system settings.
  void setUserInterfaceStyle(int64_t style);
  int systemMajorVersion() const;

  // App tracking transparency and the advertising identifier.
  TrackingStatus trackingStatus() const;
  void setTrackingStatus(TrackingStatus status);
  // What the user answers when the system shows the tracking prompt.
  void setTrackingPromptAnswer(TrackingStatus answer);
  TrackingStatus trackingPromptAnswer() const;
  int trackingPromptsShown() const;
  void noteTrackingPromptShown();
  std::string advertisingIdentifier() const;
  void setAdvertisingIdentifier(std::string identifier);

  // The user's hands: main thread only. The UI layer installs their handlers.
  Touchscreen& touchscreen() { return touchscreen_; }
  Keyboard& keyboard() { return keyboard_; }
  // The user turns the phone to an interface orientation (1..4); answers whether the
  // interface followed.
  using RotationHandler = std::function<bool(int64_t orientation)>;
  void setRotationHandler(RotationHandler handler) { rotationHandler_ = std::move(handler); }
  bool rotate(int64_t orientation) {
    physicalOrientation_ = orientation;
    return rotationHandler_ && rotationHandler_(orientation);
  }
  // The UI layer hears of a new interface style through this (main thread).
  void setInterfaceStyleHandler(std::function<void()> handler) { interfaceStyleHandler_ = std::move(handler); }
  // How the phone is held (the platform's device orientation, numbered as the interface's).
  int64_t physicalOrientation() const { return physicalOrientation_; }
  // An app forcing the phone to an orientation through the system's private setter: the
  // request is recorded, then the phone turns as if the user had turned it.
  void requestOrientation(int64_t orientation) {
    orientationRequests_.push_back(orientation);
    rotate(orientation);
  }
  const std::vector<int64_t>& orientationRequests() const { return orientationRequests_; }

  // Back to a new phone: the default profile, nothing asked, nothing shown.
  void reset();

 private:
  Touchscreen touchscreen_;          // main thread only
  Keyboard keyboard_;                // main thread only
  RotationHandler rotationHandler_;  // main thread only
  std::function<void()> interfaceStyleHandler_;  // main thread only
  int64_t physicalOrientation_ = 1;  // main thread only
  std::vector<int64_t> orientationRequests_;  // main thread only
  mutable std::mutex mutex_;
  DeviceProfile profile_;                                            // guarded by mutex_
  TrackingStatus tracking_ = TrackingStatus::NotDetermined;          // guarded by mutex_
  TrackingStatus promptAnswer_ = TrackingStatus::Denied;             // guarded by mutex_
  int promptsShown_ = 0;                                             // guarded by mutex_
  static constexpr const char* kNewPhoneAdvertisingId = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
  std::string advertisingId_ = kNewPhoneAdvertisingId;               // guarded by mutex_
};
