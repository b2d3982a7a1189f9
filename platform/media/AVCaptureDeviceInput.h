#pragma once
// A session's input from one camera. Immutable; any thread.
#include <memory>

#include "platform/foundation/NSError.h"
#include "platform/media/AVCaptureDevice.h"

class AVCaptureDeviceInput : public NSObject {
 public:
  // Null with `error` set when the camera is gone.
  static std::shared_ptr<AVCaptureDeviceInput> deviceInputWithDevice(std::shared_ptr<AVCaptureDevice> device,
                                                                     NSError* error);
  const std::shared_ptr<AVCaptureDevice>& device() const { return device_; }

  explicit AVCaptureDeviceInput(std::shared_ptr<AVCaptureDevice> device) : device_(std::move(device)) {}

 private:
  std::shared_ptr<AVCaptureDevice> device_;
};
