/*
 * Answers which cameras the phone has, whether the app may use camera and microphone, and what
 * modes a camera is in. The static queries read the simulated phone afresh on each call, while
 * torch mode, focus mode and the configuration lock live in one shared object per camera. A caller
 * takes lockForConfiguration, sets modes, then calls unlockForConfiguration; a setter called
 * without that lock changes nothing. The mutex guards these fields for the length of one call,
 * whereas the configuration lock is a plain flag that lasts between calls.
 */
#include "platform/media/AVCaptureDevice.h"

#include <map>

#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/foundation/DispatchQueue.h"

namespace {
// One object per camera for the whole process, as the platform hands out the same device.
std::shared_ptr<AVCaptureDevice> deviceAt(AVCaptureDevicePosition position) {
  // Lookup and creation share this lock, so two threads asking at once can't make two objects for
  // one camera with separate lock flags and modes.
  static std::mutex mutex;
  static std::map<AVCaptureDevicePosition, std::shared_ptr<AVCaptureDevice>> devices;
  std::lock_guard lock(mutex);
  // The first lookup inserts a null pointer, which the next line fills; later lookups find the
  // same object.
  auto& device = devices[position];
  if (!device) device = std::make_shared<AVCaptureDevice>(position);
  return device;
}
}  // namespace

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::devicesWithMediaType(const std::string& mediaType) {
  std::vector<std::shared_ptr<AVCaptureDevice>> devices;
  if (mediaType != AVMediaTypeVideo) return devices;
  auto& cameras = SimulatedCameras::current();
  // A camera that is absent is left out of the answer, but its object stays in the map and keeps
  // its modes for when it returns.
  if (cameras.present(CameraPosition::Back)) devices.push_back(deviceAt(AVCaptureDevicePosition::Back));
  if (cameras.present(CameraPosition::Front)) devices.push_back(deviceAt(AVCaptureDevicePosition::Front));
  return devices;
}

std::shared_ptr<AVCaptureDevice> AVCaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
  auto devices = devicesWithMediaType(mediaType);
  // With both cameras present this is the back one; the front one is the default only when the
  // back one is absent.
  return devices.empty() ? nullptr : devices.front();
}

bool AVCaptureDevice::respondsToAuthorizationStatusForMediaType() { return Device::current().systemMajorVersion() >= 7; }

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const std::string& mediaType) {
  if (mediaType == AVMediaTypeVideo) {
    switch (SimulatedCameras::current().permission()) {
      case CameraPermission::NotDetermined: return AVAuthorizationStatus::NotDetermined;
      case CameraPermission::Restricted: return AVAuthorizationStatus::Restricted;
      case CameraPermission::Denied: return AVAuthorizationStatus::Denied;
      case CameraPermission::Authorized: return AVAuthorizationStatus::Authorized;
    }
  }
  if (mediaType == AVMediaTypeAudio) {
    switch (Microphone::current().permission()) {
      case Microphone::Permission::NotDetermined: return AVAuthorizationStatus::NotDetermined;
      case Microphone::Permission::Denied: return AVAuthorizationStatus::Denied;
      case Microphone::Permission::Authorized: return AVAuthorizationStatus::Authorized;
    }
  }
  // Media types other than video and audio need no permission and end here.
  return AVAuthorizationStatus::Authorized;
}

// The permission is read when the queued block runs, not at the call. A second request made before
// the first is answered therefore finds the state the first one left.
void AVCaptureDevice::requestAccessForMediaType(const std::string& mediaType,
                                                std::function<void(bool granted)> completionHandler) {
  // The user answers the prompt on a later turn; a state already decided is answered as it is.
  DispatchQueue::main()->async([mediaType, handler = std::move(completionHandler)] {
    bool granted = true;
    if (mediaType == AVMediaTypeVideo) {
      auto& cameras = SimulatedCameras::current();
      const auto state = cameras.permission();
      // Only an undecided state prompts; Restricted and Denied both answer false without asking.
      granted = state == CameraPermission::NotDetermined ? cameras.askUser() : state == CameraPermission::Authorized;
    } else if (mediaType == AVMediaTypeAudio) {
      auto& microphone = Microphone::current();
      const auto state = microphone.permission();
      granted = state == Microphone::Permission::NotDetermined ? microphone.askUser()
                                                               : state == Microphone::Permission::Authorized;
    }
    // An empty handler is allowed: the prompt still takes place and its answer goes unreported.
    if (handler) handler(granted);
  });
}

CameraPosition AVCaptureDevice::cameraPosition() const {
  // Unspecified counts as the back camera here and in uniqueID.
  return position_ == AVCaptureDevicePosition::Front ? CameraPosition::Front : CameraPosition::Back;
}

std::string AVCaptureDevice::uniqueID() const {
  return position_ == AVCaptureDevicePosition::Front ? "camera.front" : "camera.back";
}

bool AVCaptureDevice::lockForConfiguration(NSError* error) {
  std::lock_guard lock(mutex_);
  // A held lock fails at once instead of waiting, even when the same caller asks again. On success
  // `error` is left untouched.
  if (locked_) {
    if (error) *error = NSError::make("AVFoundationErrorDomain", -11817, "The device is locked by another client");
    return false;
  }
  locked_ = true;
  return true;
}

void AVCaptureDevice::unlockForConfiguration() {
  std::lock_guard lock(mutex_);
  // No holder is recorded, so call this only after lockForConfiguration has returned true.
  locked_ = false;
}

bool AVCaptureDevice::hasTorch() const { return SimulatedCameras::current().hasTorch(cameraPosition()); }

bool AVCaptureDevice::isTorchModeSupported(AVCaptureTorchMode mode) const {
  // Off is accepted even by a camera without a torch.
  return mode == AVCaptureTorchMode::Off || hasTorch();
}

AVCaptureTorchMode AVCaptureDevice::torchMode() const {
  std::lock_guard lock(mutex_);
  return torchMode_;
}

void AVCaptureDevice::setTorchMode(AVCaptureTorchMode mode) {
  // The support check comes before the mutex is taken, as it reads no guarded field.
  if (!isTorchModeSupported(mode)) return;
  std::lock_guard lock(mutex_);
  if (locked_) torchMode_ = mode;
}

bool AVCaptureDevice::isFocusModeSupported(AVCaptureFocusMode mode) const {
  return position_ == AVCaptureDevicePosition::Back || mode == AVCaptureFocusMode::Locked;
}

AVCaptureFocusMode AVCaptureDevice::focusMode() const {
  std::lock_guard lock(mutex_);
  return focusMode_;
}

void AVCaptureDevice::setFocusMode(AVCaptureFocusMode mode) {
  if (!isFocusModeSupported(mode)) return;
  std::lock_guard lock(mutex_);
  if (locked_) focusMode_ = mode;
}
