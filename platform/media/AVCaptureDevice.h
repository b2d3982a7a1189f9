#pragma once
// A camera of the phone (the simulated cameras of platform/device): its position, torch and
// focus modes. Modes change only under a configuration lock. Also whether the app may use the
// camera and the microphone (the authorisation status per media type) and the system's
// prompt, as the simulated phone holds them. Any thread; one lock holder; a request's handler
// runs on the main queue once the user has answered.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device/SimulatedCameras.h"
#include "platform/foundation/NSError.h"
#include "platform/media/AVMediaFormat.h"
#include "platform/runtime/NSObject.h"


enum class AVAuthorizationStatus : int64_t { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

enum class AVCaptureDevicePosition : int64_t { Unspecified = 0, Back = 1, Front = 2 };
enum class AVCaptureTorchMode : int64_t { Off = 0, On = 1, Auto = 2 };
enum class AVCaptureFocusMode : int64_t { Locked = 0, AutoFocus = 1, ContinuousAutoFocus = 2 };

class AVCaptureDevice : public NSObject {
 public:
  // The cameras the phone has, back first; none for another media type.
  static std::vector<std::shared_ptr<AVCaptureDevice>> devicesWithMediaType(const std::string& mediaType);
  static std::shared_ptr<AVCaptureDevice> defaultDeviceWithMediaType(const std::string& mediaType);

  // Systems before 7 have no authorisation query (apps use the camera without asking).
  static bool respondsToAuthorizationStatusForMediaType();
  // For a media type other than video and audio: authorized.
  static AVAuthorizationStatus authorizationStatusForMediaType(const std::string& mediaType);
  static void requestAccessForMediaType(const std::string& mediaType, std::function<void(bool granted)> completionHandler);

  AVCaptureDevicePosition position() const { return position_; }
  CameraPosition cameraPosition() const;
  std::string uniqueID() const;

  bool lockForConfiguration(NSError* error);
  void unlockForConfiguration();

  bool hasTorch() const;
  bool isTorchModeSupported(AVCaptureTorchMode mode) const;
  AVCaptureTorchMode torchMode() const;
  // Needs the configuration lock; an unsupported mode is ignored.
  void setTorchMode(AVCaptureTorchMode mode);

  bool isFocusModeSupported(AVCaptureFocusMode mode) const;
  AVCaptureFocusMode focusMode() const;
  void setFocusMode(AVCaptureFocusMode mode);

  // The front camera focuses at a fixed distance.
  explicit AVCaptureDevice(AVCaptureDevicePosition position)
      : position_(position),
        focusMode_(position == AVCaptureDevicePosition::Front ? AVCaptureFocusMode::Locked
                                                              : AVCaptureFocusMode::ContinuousAutoFocus) {}

 private:
  const AVCaptureDevicePosition position_;
  mutable std::mutex mutex_;
  bool locked_ = false;                                                // guarded by mutex_
  AVCaptureTorchMode torchMode_ = AVCaptureTorchMode::Off;             // guarded by mutex_
  AVCaptureFocusMode focusMode_;                                       // guarded by mutex_
};
