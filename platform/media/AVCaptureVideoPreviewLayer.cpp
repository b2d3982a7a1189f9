/*
 * Builds the layer for a session and keeps a locked copy of the frame's size, so another thread
 * can read it without touching the layer's own state.
 */
#include "platform/media/AVCaptureVideoPreviewLayer.h"

std::shared_ptr<AVCaptureVideoPreviewLayer> AVCaptureVideoPreviewLayer::layerWithSession(
    std::shared_ptr<AVCaptureSession> session) {
  return std::make_shared<AVCaptureVideoPreviewLayer>(std::move(session));
}

void AVCaptureVideoPreviewLayer::setFrame(const CGRect& frame) {
  CALayer::setFrame(frame);
  std::lock_guard lock(sizeMutex_);
  frameSize_ = frame.size;
}

CGSize AVCaptureVideoPreviewLayer::frameSize() const {
  std::lock_guard lock(sizeMutex_);
  return frameSize_;
}
