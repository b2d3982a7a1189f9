#pragma once
// The layer that shows a session's camera picture: its own frame, an affine transform, the
// video gravity and the connection whose video orientation turns the picture. A delegate
// answers its layer actions. Main thread only, but for the frame, which the capture reads
// with each camera frame from its own queue.
#include <memory>
#include <mutex>
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/media/AVCaptureConnection.h"
#include "platform/ui/CALayer.h"
#include "platform/media/AVAnimation.h"

class AVCaptureSession;
class CALayerDelegate;


class AVCaptureVideoPreviewLayer : public CALayer {
 public:
  static std::shared_ptr<AVCaptureVideoPreviewLayer> layerWithSession(std::shared_ptr<AVCaptureSession> session);

  const std::shared_ptr<AVCaptureSession>& session() const { return session_; }
  const std::shared_ptr<AVCaptureConnection>& connection() const { return connection_; }
  CGRect frame() const {
    std::lock_guard lock(frameMutex_);
    return frame_;
  }
  void setFrame(CGRect frame) {
    std::lock_guard lock(frameMutex_);
    frame_ = frame;
  }
  CGAffineTransform affineTransform() const { return transform_; }
  void setAffineTransform(CGAffineTransform transform) { transform_ = transform; }
  std::string videoGravity() const { return videoGravity_; }
  void setVideoGravity(std::string gravity) { videoGravity_ = std::move(gravity); }
  std::weak_ptr<CALayerDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<CALayerDelegate> delegate) { delegate_ = std::move(delegate); }

  explicit AVCaptureVideoPreviewLayer(std::shared_ptr<AVCaptureSession> session)
      : session_(std::move(session)), connection_(std::make_shared<AVCaptureConnection>()) {}

 private:
  std::shared_ptr<AVCaptureSession> session_;
  std::shared_ptr<AVCaptureConnection> connection_;
  mutable std::mutex frameMutex_;
  CGRect frame_{};  // guarded by frameMutex_
  CGAffineTransform transform_{};
  std::string videoGravity_ = "AVLayerVideoGravityResizeAspect";
  std::weak_ptr<CALayerDelegate> delegate_;
};
