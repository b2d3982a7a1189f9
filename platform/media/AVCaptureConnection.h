#pragma once
// The link between a session's input and one output or preview layer: its video
// orientation. Any thread.
#include <atomic>
#include <cstdint>

#include "platform/runtime/NSObject.h"

// As the platform numbers them.
enum class AVCaptureVideoOrientation : int64_t { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

class AVCaptureConnection : public NSObject {
 public:
  bool isVideoOrientationSupported() const { return true; }
  AVCaptureVideoOrientation videoOrientation() const { return orientation_; }
  void setVideoOrientation(AVCaptureVideoOrientation orientation) { orientation_ = orientation; }

 private:
  std::atomic<AVCaptureVideoOrientation> orientation_{AVCaptureVideoOrientation::Portrait};
};
