#include "platform/media/AVCaptureDevice.h"

#include "platform/device/Camera.h"
#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/foundation/DispatchQueue.h"

bool AVCaptureDevice::respondsToAuthorizationStatusForMediaType() { return Device::current().systemMajorVersion() >= 7; }

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const std::string& mediaType) {
  if (mediaType == AVMediaTypeVideo) {
    switch (Camera::current().permission()) {
      case Camera::Permission::NotDetermined: return AVAuthorizationStatus::NotDetermined;
      case Camera::Permission::Restricted: return AVAuthorizationStatus::Restricted;
      case Camera::Permission::Denied: return AVAuthorizationStatus::Denied;
      case Camera::Permission::Authorized: return AVAuthorizationStatus::Authorized;
    }
  }
  if (mediaType == AVMediaTypeAudio) {
    switch (Microphone::current().permission()) {
      case Microphone::Permission::NotDetermined: return AVAuthorizationStatus::NotDetermined;
      case Microphone::Permission::Denied: return AVAuthorizationStatus::Denied;
      case Microphone::Permission::Authorized: return AVAuthorizationStatus::Authorized;
    }
  }
  return AVAuthorizationStatus::Authorized;
}

void AVCaptureDevice::requestAccessForMediaType(const std::string& mediaType,
                                                std::function<void(bool granted)> completionHandler) {
  // The user answers the prompt on a later turn; a state already decided is answered as it is.
  DispatchQueue::main()->async([mediaType, handler = std::move(completionHandler)] {
    bool granted = true;
    if (mediaType == AVMediaTypeVideo) {
      auto& camera = Camera::current();
      granted = camera.permission() == Camera::Permission::NotDetermined ? camera.askUser()
                                                                         : camera.permission() == Camera::Permission::Authorized;
    } else if (mediaType == AVMediaTypeAudio) {
      auto& microphone = Microphone::current();
      granted = microphone.permission() == Microphone::Permission::NotDetermined
                    ? microphone.askUser()
                    : microphone.permission() == Microphone::Permission::Authorized;
    }
    if (handler) handler(granted);
  });
}
