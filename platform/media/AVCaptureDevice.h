#pragma once
// The capture device's side of the camera and microphone: whether the app may use them (the
// platform's authorisation status per media type) and the system's prompt. The simulated
// phone (platform/device Camera and Microphone) holds the states and the user's answers.
// Any thread; a request's handler runs on the main queue once the user has answered.
#include <cstdint>
#include <functional>
#include <string>

inline constexpr const char* AVMediaTypeVideo = "vide";
inline constexpr const char* AVMediaTypeAudio = "soun";

enum class AVAuthorizationStatus : int64_t { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class AVCaptureDevice {
 public:
  // Systems before 7 have no authorisation query (apps use the camera without asking).
  static bool respondsToAuthorizationStatusForMediaType();
  // For a media type other than video and audio: authorized.
  static AVAuthorizationStatus authorizationStatusForMediaType(const std::string& mediaType);
  static void requestAccessForMediaType(const std::string& mediaType, std::function<void(bool granted)> completionHandler);
};
