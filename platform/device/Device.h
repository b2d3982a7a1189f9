#pragma once
// The simulated phone and its world: the one place through which tests and the host act as
// the user and as the outside. Stand-ins of the platform read their inputs from here.
// Main thread, except the plain reads, which any thread may make.
#include <cstdint>
#include <mutex>
#include <string>

struct DeviceProfile {
  double screenWidth = 390;  // points, portrait
  double screenHeight = 844;
  double scale = 3;
  int64_t idiom = 0;               // 0 phone, 1 pad
  bool answersIdiomQuery = true;   // very old systems do not answer the idiom query
  std::string systemVersion = "17.0";
  double safeAreaTop = 47, safeAreaBottom = 34;  // portrait insets; zero without a notch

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
  void setProfile(const DeviceProfile& profile);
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

  // Back to a new phone: the default profile, nothing asked, nothing shown.
  void reset();

 private:
  mutable std::mutex mutex_;
  DeviceProfile profile_;                                            // guarded by mutex_
  TrackingStatus tracking_ = TrackingStatus::NotDetermined;          // guarded by mutex_
  TrackingStatus promptAnswer_ = TrackingStatus::Denied;             // guarded by mutex_
  int promptsShown_ = 0;                                             // guarded by mutex_
  std::string advertisingId_ = "6D92078A-8246-4BA4-AE5B-76104861E7DC";  // guarded by mutex_
};
