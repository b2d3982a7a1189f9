#include "platform/media/AVCaptureVideoPreviewLayer.h"

std::shared_ptr<AVCaptureVideoPreviewLayer> AVCaptureVideoPreviewLayer::layerWithSession(
    std::shared_ptr<AVCaptureSession> session) {
  return std::make_shared<AVCaptureVideoPreviewLayer>(std::move(session));
}
