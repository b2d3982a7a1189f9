#pragma once
// The layer that shows a session's camera picture: a layer like any other (frame, affine
// transform, delegate answering its layer actions), with the video gravity and the connection
// whose video orientation turns the picture. Main thread only, but for `frameSize`, which the
// capture reads with each camera frame from its own queue.
#include <memory>
#include <mutex>
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/media/AVCaptureConnection.h"
#include "platform/ui/CALayer.h"
#include "platform/media/AVAnimation.h"

class AVCaptureSession;


class AVCaptureVideoPreviewLayer : public CALayer {
 public:
  static std::shared_ptr<AVCaptureVideoPreviewLayer> layerWithSession(std::shared_ptr<AVCaptureSession> session);
  explicit AVCaptureVideoPreviewLayer(std::shared_ptr<AVCaptureSession> session)
      : session_(std::move(session)), connection_(std::make_shared<AVCaptureConnection>()) {}

  const std::shared_ptr<AVCaptureSession>& session() const { return session_; }
  const std::shared_ptr<AVCaptureConnection>& connection() const { return connection_; }
  std::string videoGravity() const { return videoGravity_; }
  void setVideoGravity(std::string gravity) { videoGravity_ = std::move(gravity); }

  void setFrame(const CGRect& frame) override;
  // The frame's size; any thread.
  CGSize frameSize() const;

 private:
  std::shared_ptr<AVCaptureSession> session_;
  std::shared_ptr<AVCaptureConnection> connection_;
  std::string videoGravity_ = "AVLayerVideoGravityResizeAspect";
  mutable std::mutex sizeMutex_;
  CGSize frameSize_{};  // guarded by sizeMutex_
};
