/*
 * Keeps the simulated phone's profile and tracking state in one process-wide object. The values
 * behind mutex_ are handed out as copies, so a caller never holds a reference into guarded state.
 * Style changes all pass through setProfile, which compares old and new before telling the UI
 * layer.
 */
#include "platform/device/Device.h"

#include "platform/device/InputMethod.h"

#include <cstdlib>

// The default member values of DeviceProfile already describe this phone.
DeviceProfile DeviceProfile::phone() { return {}; }

// Fields not set here keep the phone's defaults. Device type 10 lies outside the notched range of
// 16 to 30.
DeviceProfile DeviceProfile::phoneWithoutNotch() {
  DeviceProfile p;
  p.screenWidth = 375;
  p.screenHeight = 667;
  p.scale = 2;
  p.safeAreaTop = 20;
  p.safeAreaBottom = 0;
  p.deviceType = 10;
  return p;
}

DeviceProfile DeviceProfile::tablet() {
  DeviceProfile p;
  p.screenWidth = 820;
  p.screenHeight = 1180;
  p.scale = 2;
  p.idiom = 1;
  p.deviceType = 40;
  p.safeAreaTop = 24;
  p.safeAreaBottom = 20;
  return p;
}

Device& Device::current() {
  static Device device;
  return device;
}

DeviceProfile Device::profile() const {
  std::lock_guard lock(mutex_);
  return profile_;
}

void Device::setProfile(const DeviceProfile& profile) {
  bool styleChanged = false;
  {
    std::lock_guard lock(mutex_);
    styleChanged = profile_.userInterfaceStyle != profile.userInterfaceStyle;
    profile_ = profile;
  }
  // Told outside the lock: the handler reads the profile.
  if (styleChanged && interfaceStyleHandler_) interfaceStyleHandler_();
}

// Takes the lock twice, once to copy and once to store, so a profile set by another thread in
// between would be overwritten.
void Device::setUserInterfaceStyle(int64_t style) {
  DeviceProfile changed = profile();
  changed.userInterfaceStyle = style;
  setProfile(changed);
}

// atoi stops at the first character that is not a digit: "17.0" gives 17, and text without a
// leading number gives 0.
int Device::systemMajorVersion() const { return std::atoi(profile().systemVersion.c_str()); }

TrackingStatus Device::trackingStatus() const {
  std::lock_guard lock(mutex_);
  return tracking_;
}

void Device::setTrackingStatus(TrackingStatus status) {
  std::lock_guard lock(mutex_);
  tracking_ = status;
}

// Only stores the coming answer; the tracking status itself does not change here.
void Device::setTrackingPromptAnswer(TrackingStatus answer) {
  std::lock_guard lock(mutex_);
  promptAnswer_ = answer;
}

TrackingStatus Device::trackingPromptAnswer() const {
  std::lock_guard lock(mutex_);
  return promptAnswer_;
}

int Device::trackingPromptsShown() const {
  std::lock_guard lock(mutex_);
  return promptsShown_;
}

void Device::noteTrackingPromptShown() {
  std::lock_guard lock(mutex_);
  ++promptsShown_;
}

std::string Device::advertisingIdentifier() const {
  std::lock_guard lock(mutex_);
  return advertisingId_;
}

void Device::setAdvertisingIdentifier(std::string identifier) {
  std::lock_guard lock(mutex_);
  advertisingId_ = std::move(identifier);
}

void Device::reset() {
  orientationRequests_.clear();
  // Called before the lock is taken, so no foreign code runs while mutex_ is held.
  InputMethod::current().reset();
  std::lock_guard lock(mutex_);
  // Written directly, not through setProfile, so the style handler is not called. Installed
  // handlers stay.
  profile_ = DeviceProfile{};
  tracking_ = TrackingStatus::NotDetermined;
  promptAnswer_ = TrackingStatus::Denied;
  promptsShown_ = 0;
  advertisingId_ = kNewPhoneAdvertisingId;
}
