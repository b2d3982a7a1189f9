/*
 * Joins a camera capture, an overlay and a weakly held delegate into one view. setUp creates the
 * capture and the overlay that the other methods rely on, so make runs it before handing the view
 * out. needStartScan_ carries a request for the scan line to the next layoutSubviews, which starts
 * the line at the final size and clears the flag. A read stops the capture before it is passed on,
 * and resumeScan starts it again.
 */
#include "plugins/barcode/ZPBarcodeScanView.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVCaptureVideoPreviewLayer.h"
#include "platform/media/AudioServices.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "plugins/barcode/BarcodeCapture.h"
#include "plugins/barcode/ZPBarcodeOverlayView.h"
#include "plugins/barcode/ZPBarcodeScanViewDelegate.h"

std::shared_ptr<ZPBarcodeScanView> ZPBarcodeScanView::make(const CGRect& frame, const nlohmann::json& options,
                                                           const std::shared_ptr<ZPPlugin>& jsContext) {
  auto view = std::make_shared<ZPBarcodeScanView>();
  view->initWithFrame(frame, options, jsContext);
  view->setUp();
  return view;
}

void ZPBarcodeScanView::setUp() {
  capture_ = std::make_shared<BarcodeCapture>();
  capture_->setCamera(capture_->back());
  capture_->setFocusMode(2);  // continuous auto focus
  // A starting value: orientationChange below replaces it when the status bar reports 1 to 4, and
  // otherwise it stays.
  capture_->setRotation(90);
  useVibrate_ = true;
  capture_->setTransform(CGAffineTransformMakeScale(5, 5));
  // Set after the transform, because Core Animation derives a layer's frame from its bounds and
  // transform. Scaling afterwards would enlarge the preview five times.
  capture_->layer()->setFrame(bounds());
  layer()->addSublayer(capture_->layer());
  orientationChange();
  overlayView_ = std::make_shared<ZPBarcodeOverlayView>(bounds());
  addSubview(overlayView_);
}

ZPBarcodeScanView::~ZPBarcodeScanView() {
  NSNotificationCenter::defaultCenter().removeObserver(this);
  if (beepSound_ != kNoSound) AudioServicesDisposeSystemSoundID(beepSound_);
  // There is no capture if setUp was not run.
  if (capture_) {
    capture_->stop();
    capture_->setDelegate({});
  }
}

void ZPBarcodeScanView::setSoundToPlay(const std::optional<std::string>& fileURL) {
  if (!fileURL) return;
  if (beepSound_ != kNoSound) AudioServicesDisposeSystemSoundID(beepSound_);
  // Cleared before loading, so a failed load leaves the view without a sound rather than with an
  // id already disposed of.
  beepSound_ = kNoSound;
  SystemSoundID made = kNoSound;
  if (AudioServicesCreateSystemSoundID(*fileURL, &made) == kAudioServicesNoError) beepSound_ = made;
}

void ZPBarcodeScanView::pauseScan() {
  // Keeps the next layoutSubviews from restarting the line, unless layoutInBounds sets the flag
  // again first.
  needStartScan_ = false;
  overlayView_->stopScanline();
  capture_->stop();
}

void ZPBarcodeScanView::resumeScan() {
  // The line starts at once, and the flag makes the next layout start it again with the sweep
  // length of the window at that time.
  needStartScan_ = true;
  overlayView_->startScanline();
  capture_->start();
}

void ZPBarcodeScanView::orientationChange() {
  struct Turn {
    int64_t videoOrientation;
    double rotation;
  };
  std::optional<Turn> turn;
  switch (UIApplication::sharedApplication()->statusBarOrientation()) {
    case 1: turn = Turn{1, 90}; break;
    case 2: turn = Turn{2, 270}; break;
    case 3: turn = Turn{3, 0}; break;
    case 4: turn = Turn{4, 180}; break;
    default: break;
  }
  // Any other status bar value keeps the orientation and rotation set before.
  if (!turn) return;
  capture_->setVideoOrientation(turn->videoOrientation);
  capture_->setRotation(turn->rotation);
}

void ZPBarcodeScanView::captureResult(BarcodeCapture& capture, std::shared_ptr<BarcodeResult> result) {
  if (!result) return;
  auto self = selfAs<ZPBarcodeScanView>();  // the delegate may close the view
  // Stopped before the delegate hears of the read, so a resumeScan called from its callback is not
  // undone here.
  capture.stop();
  if (useVibrate_) AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
  if (beepSound_ != kNoSound) AudioServicesPlaySystemSound(beepSound_);
  if (auto listener = delegate()) listener->captureResult(*this, result);
}

void ZPBarcodeScanView::observeOrientation(bool on) {
  auto& center = NSNotificationCenter::defaultCenter();
  // Removing first keeps a single registration when the view moves from one superview to another.
  center.removeObserver(this);
  if (!on) return;
  // The weak pointer keeps the notification centre's closure from holding the view alive.
  center.addObserver(this, UIDeviceOrientationDidChangeNotification, [weak = weakAs<ZPBarcodeScanView>()](const NSNotification&) {
    if (auto view = weak.lock()) view->orientationChange();
  });
}

void ZPBarcodeScanView::willMoveToSuperview(UIView* newSuperview) {
  if (newSuperview) {
    overlayView_->startScanline();
    needStartScan_ = true;
    capture_->setDelegate(std::weak_ptr<BarcodeCaptureDelegate>(selfAs<ZPBarcodeScanView>()));
    observeOrientation(true);
  } else {
    overlayView_->stopScanline();
    capture_->setDelegate({});
    observeOrientation(false);
  }
  QLRNView::willMoveToSuperview(newSuperview);
}

void ZPBarcodeScanView::layoutSubviews() {
  capture_->layer()->setFrame(bounds());
  overlayView_->setFrame(bounds());
  // Read after the overlay's setFrame, which recomputes the crop window. The negative inset grows
  // it by 5 on each side: 240 at (40, 120) becomes 250 at (35, 115).
  capture_->setScanRect(CGRectInset(overlayView_->cropRect(), -5, -5));
  // One start for each request: restarting at every layout would throw the line back to the top.
  if (needStartScan_) {
    overlayView_->startScanline();
    needStartScan_ = false;
  }
}

void ZPBarcodeScanView::layoutInBounds(const CGRect& bounds) {
  QLRNView::layoutInBounds(bounds);
  needStartScan_ = true;
}
