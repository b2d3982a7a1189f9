#pragma once
// A session output that hands every camera frame, as BGRA pixels, to its delegate on the
// delegate's serial queue. With late frames discarded, a frame that arrives while the
// delegate still works on the previous one is dropped. Any thread.
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/media/AVCaptureConnection.h"
#include "platform/media/CMSampleBuffer.h"

class AVCaptureVideoDataOutput;
class DispatchQueue;

class AVCaptureVideoDataOutputSampleBufferDelegate {
 public:
  virtual ~AVCaptureVideoDataOutputSampleBufferDelegate() = default;
  virtual void captureOutput(AVCaptureVideoDataOutput& output, const CMSampleBuffer& sampleBuffer,
                             AVCaptureConnection& connection) = 0;
};

class AVCaptureVideoDataOutput : public NSObject {
 public:
  AVCaptureVideoDataOutput() : connection_(std::make_shared<AVCaptureConnection>()) {}

  // Only kCVPixelFormatType_32BGRA is offered.
  uint32_t pixelFormatType() const { return kCVPixelFormatType_32BGRA; }
  bool alwaysDiscardsLateVideoFrames() const { return discardsLate_; }
  void setAlwaysDiscardsLateVideoFrames(bool discard) { discardsLate_ = discard; }
  // The delegate is held weakly; frames reach it on `queue`.
  void setSampleBufferDelegate(std::weak_ptr<AVCaptureVideoDataOutputSampleBufferDelegate> delegate,
                               std::shared_ptr<DispatchQueue> queue);
  const std::shared_ptr<AVCaptureConnection>& connection() const { return connection_; }

  // The session's side: a frame from the camera.
  void deliver(std::shared_ptr<const CVPixelBuffer> frame);

 private:
  const std::shared_ptr<AVCaptureConnection> connection_;
  std::atomic<bool> discardsLate_{true};
  std::atomic<bool> inWork_{false};
  std::mutex mutex_;
  std::weak_ptr<AVCaptureVideoDataOutputSampleBufferDelegate> delegate_;  // guarded by mutex_
  std::shared_ptr<DispatchQueue> queue_;                                   // guarded by mutex_
};
