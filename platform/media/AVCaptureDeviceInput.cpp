/*
 * Makes an input only for a device whose camera is present now, since a device object can outlive
 * its camera's presence.
 */
#include "platform/media/AVCaptureDeviceInput.h"

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(
    std::shared_ptr<AVCaptureDevice> device, NSError* error) {
  if (!device || !SimulatedCameras::current().present(device->cameraPosition())) {
    if (error) *error = NSError::make("AVFoundationErrorDomain", -11814, "Cannot Record");
    return nullptr;
  }
  return std::make_shared<AVCaptureDeviceInput>(std::move(device));
}
