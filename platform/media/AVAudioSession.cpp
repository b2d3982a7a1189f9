/*
 * Keeps the app's single audio-session state and turns device events into notifications. Category,
 * options, active flag and route override are values stored under one mutex; setting them drives
 * no hardware here. Record permission is not stored but read from the microphone at each call.
 * AudioSessionSetProperty is a C-style way to the same shared object, and device events are passed
 * on only after listenToDevice has been called.
 */
#include "platform/media/AVAudioSession.h"

#include <cstring>

#include "platform/device/AudioHardware.h"
#include "platform/device/Microphone.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/foundation/NSNotificationCenter.h"

AVAudioSession& AVAudioSession::sharedInstance() {
  static AVAudioSession session;
  return session;
}

AVAudioSessionRecordPermission AVAudioSession::recordPermission() const {
  switch (Microphone::current().permission()) {
    case Microphone::Permission::NotDetermined: return AVAudioSessionRecordPermission::Undetermined;
    case Microphone::Permission::Denied: return AVAudioSessionRecordPermission::Denied;
    // Leaves the switch for the return below, which also gives every path a result.
    case Microphone::Permission::Authorized: break;
  }
  return AVAudioSessionRecordPermission::Granted;
}

void AVAudioSession::requestRecordPermission(std::function<void(bool granted)> response) {
  AVCaptureDevice::requestAccessForMediaType(AVMediaTypeAudio, std::move(response));
}

std::string AVAudioSession::category() const {
  std::lock_guard lock(mutex_);
  return category_;
}

int64_t AVAudioSession::categoryOptions() const {
  std::lock_guard lock(mutex_);
  return options_;
}

bool AVAudioSession::setCategory(const std::string& category, int64_t withOptions) {
  std::lock_guard lock(mutex_);
  category_ = category;
  // Replaced together with the category: setting options 4 and then calling with a category alone
  // puts them back to 0.
  options_ = withOptions;
  return true;
}

bool AVAudioSession::isActive() const {
  std::lock_guard lock(mutex_);
  return active_;
}

bool AVAudioSession::setActive(bool active) {
  std::lock_guard lock(mutex_);
  active_ = active;
  return true;
}

uint32_t AVAudioSession::overrideAudioRoute() const {
  std::lock_guard lock(mutex_);
  return overrideRoute_;
}

void AVAudioSession::setOverrideAudioRoute(uint32_t route) {
  std::lock_guard lock(mutex_);
  overrideRoute_ = route;
}

void AVAudioSession::listenToDevice() {
  {
    // Testing and setting the flag under one lock lets only one of several racing callers
    // register. The lock is released before addListener, so a listener called at once can reach
    // code that reads the session without a deadlock.
    std::lock_guard lock(mutex_);
    if (listening_) return;
    listening_ = true;
  }
  AudioHardware::current().addListener([](AudioHardware::Kind kind, int64_t value) {
    AVAudioSessionEvent event;
    // Only the field that matches the kind is filled; the other keeps -1, which tells observers it
    // does not apply.
    if (kind == AudioHardware::Kind::Interruption) event.interruptionType = value;
    else event.routeChangeReason = value;
    NSNotificationCenter::defaultCenter().postNotificationName(
        kind == AudioHardware::Kind::Interruption ? AVAudioSessionInterruptionNotification
                                                  : AVAudioSessionRouteChangeNotification,
        nullptr, event);
  });
}

int32_t AudioSessionSetProperty(uint32_t inID, uint32_t inDataSize, const void* inData) {
  constexpr int32_t kBadProperty = 2003332927;  // 'who?'
  constexpr int32_t kBadSize = 561211770;       // '!siz'
  if (inID != kAudioSessionProperty_OverrideAudioRoute) return kBadProperty;
  if (inDataSize != sizeof(uint32_t) || !inData) return kBadSize;
  uint32_t route = 0;
  // Copied bytewise, since a void pointer promises no alignment for a uint32_t. The value itself
  // is stored without being compared with the known routes.
  std::memcpy(&route, inData, sizeof route);
  AVAudioSession::sharedInstance().setOverrideAudioRoute(route);
  return 0;
}
