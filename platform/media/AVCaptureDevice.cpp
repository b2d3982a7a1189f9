#include "platform/media/AVCaptureDevice.h"

#include <map>

namespace {
// One object per camera for the whole process, as the platform hands out the same device.
std::shared_ptr<AVCaptureDevice> deviceAt(AVCaptureDevicePosition position) {
  static std::mutex mutex;
  static std::map<AVCaptureDevicePosition, std::shared_ptr<AVCaptureDevice>> devices;
  std::lock_guard lock(mutex);
  auto& device = devices[position];
  if (!device) device = std::make_shared<AVCaptureDevice>(position);
  return device;
}
}  // namespace

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::devicesWithMediaType(const std::string& mediaType) {
  std::vector<std::shared_ptr<AVCaptureDevice>> devices;
  if (mediaType != AVMediaTypeVideo) return devices;
  auto& cameras = SimulatedCameras::current();
  if (cameras.present(CameraPosition::Back)) devices.push_back(deviceAt(AVCaptureDevicePosition::Back));
  if (cameras.present(CameraPosition::Front)) devices.push_back(deviceAt(AVCaptureDevicePosition::Front));
  return devices;
}

std::shared_ptr<AVCaptureDevice> AVCaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
  auto devices = devicesWithMediaType(mediaType);
  return devices.empty() ? nullptr : devices.front();
}

CameraPosition AVCaptureDevice::cameraPosition() const {
  return position_ == AVCaptureDevicePosition::Front ? CameraPosition::Front : CameraPosition::Back;
}

std::string AVCaptureDevice::uniqueID() const {
  return position_ == AVCaptureDevicePosition::Front ? "camera.front" : "camera.back";
}

bool AVCaptureDevice::lockForConfiguration(NSError* error) {
  std::lock_guard lock(mutex_);
  if (locked_) {
    if (error) *error = NSError::make("AVFoundationErrorDomain", -11817, "The device is locked by another client");
    return false;
  }
  locked_ = true;
  return true;
}

void AVCaptureDevice::unlockForConfiguration() {
  std::lock_guard lock(mutex_);
  locked_ = false;
}

bool AVCaptureDevice::hasTorch() const { return SimulatedCameras::current().hasTorch(cameraPosition()); }

bool AVCaptureDevice::isTorchModeSupported(AVCaptureTorchMode mode) const {
  return mode == AVCaptureTorchMode::Off || hasTorch();
}

AVCaptureTorchMode AVCaptureDevice::torchMode() const {
  std::lock_guard lock(mutex_);
  return torchMode_;
}

void AVCaptureDevice::setTorchMode(AVCaptureTorchMode mode) {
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
