/*
 * Keeps a scan view parked until its first resume. Joining a superview with autostart off only
 * prepares and hides the capture. The first resumeScan undoes that, sets the flag and from then on
 * hands straight over to ZPBarcodeScanView.
 */
#include "plugins/barcode/ZPWXBarcodeScanView.h"

#include "platform/media/AVCaptureVideoPreviewLayer.h"
#include "plugins/barcode/BarcodeCapture.h"
#include "plugins/barcode/ZPBarcodeOverlayView.h"

std::shared_ptr<ZPWXBarcodeScanView> ZPWXBarcodeScanView::make(const CGRect& frame) {
  auto view = std::make_shared<ZPWXBarcodeScanView>();
  view->initWithFrame(frame, nullptr, nullptr);
  view->setUp();
  return view;
}

void ZPWXBarcodeScanView::willMoveToSuperview(UIView* newSuperview) {
  // A null superview means removal, which goes to the base class whatever the flag says.
  if (!newSuperview || autostart_) return ZPBarcodeScanView::willMoveToSuperview(newSuperview);
  // Waiting: the capture knows its delegate but stays stopped until the first resume.
  observeOrientation(true);
  capture()->setDelegate(std::weak_ptr<BarcodeCaptureDelegate>(selfAs<ZPBarcodeScanView>()));
  capture()->hard_stop();
  capture()->layer()->setHidden(true);
  setBackgroundColor(pbackGroundColor_);
  // Calls QLRNView directly, so ZPBarcodeScanView's own handling of the move is passed over while
  // waiting.
  QLRNView::willMoveToSuperview(newSuperview);
}

void ZPWXBarcodeScanView::resumeScan() {
  if (!autostart_) {
    capture()->setHardStop(false);
    capture()->layer()->setHidden(false);
    auto style = overlayView()->style();
    style.scanBackground = UIColor::clearColor();
    overlayView()->setStyle(style);
    overlayView()->setNeedsDisplay();
    setBackgroundColor(std::nullopt);
    autostart_ = true;
  }
  ZPBarcodeScanView::resumeScan();
}
