#pragma once
// The app's shared audio session: its category, options and whether it is active. Players
// and recorders set it; tests read it. Any thread.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
inline constexpr const char* AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr int64_t AVAudioSessionCategoryOptionAllowBluetooth = 4;
inline constexpr const char* AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";

// Posted on the device's thread, with the session as object and an AVAudioSessionEvent as
// user-info, when the device interrupts the app's audio or changes its route.
inline constexpr const char* AVAudioSessionInterruptionNotification = "AVAudioSessionInterruptionNotification";
inline constexpr const char* AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
inline constexpr int64_t AVAudioSessionInterruptionTypeBegan = 1;
inline constexpr int64_t AVAudioSessionInterruptionTypeEnded = 0;
inline constexpr int64_t AVAudioSessionRouteChangeReasonOldDeviceUnavailable = 2;
struct AVAudioSessionEvent {
  int64_t interruptionType = -1;   // AVAudioSessionInterruptionTypeKey, -1 when not an interruption
  int64_t routeChangeReason = -1;  // AVAudioSessionRouteChangeReasonKey, -1 when not a route change
};

// The legacy audio-session property of the route override (four-character code ovrd) and
// its values: none (the receiver) and the speaker (spkr).
inline constexpr uint32_t kAudioSessionProperty_OverrideAudioRoute = 1870033508;
inline constexpr uint32_t kAudioSessionOverrideAudioRoute_None = 0;
inline constexpr uint32_t kAudioSessionOverrideAudioRoute_Speaker = 1936747378;
// Sets a legacy session property; answers 0, or a non-zero status for an unknown property
// or a value of the wrong size.
int32_t AudioSessionSetProperty(uint32_t inID, uint32_t inDataSize, const void* inData);

// Whether the app may record, as the platform numbers it (four-character codes).
enum class AVAudioSessionRecordPermission : int64_t {
  Undetermined = 1970168948,  // 'undt'
  Denied = 1684369017,        // 'deny'
  Granted = 1735552628,       // 'grnt'
};

class AVAudioSession {
 public:
  static AVAudioSession& sharedInstance();

  // The device microphone's record permission; asking shows the system's prompt, whose
  // answer comes on the main queue (a decided state is answered as it is).
  AVAudioSessionRecordPermission recordPermission() const;
  void requestRecordPermission(std::function<void(bool granted)> response);

  std::string category() const;
  int64_t categoryOptions() const;
  bool setCategory(const std::string& category, int64_t withOptions = 0);
  bool isActive() const;
  bool setActive(bool active);
  // The route override last set through AudioSessionSetProperty.
  uint32_t overrideAudioRoute() const;
  void setOverrideAudioRoute(uint32_t route);
  // Starts passing the device's interruptions and route changes on as notifications; once.
  void listenToDevice();

 private:
  mutable std::mutex mutex_;
  std::string category_ = "AVAudioSessionCategorySoloAmbient";  // guarded by mutex_
  int64_t options_ = 0;                                          // guarded by mutex_
  bool active_ = false;                                          // guarded by mutex_
  uint32_t overrideRoute_ = 0;                                   // guarded by mutex_
  bool listening_ = false;                                       // guarded by mutex_
};
