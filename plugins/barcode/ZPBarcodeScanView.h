#pragma once
// The camera view a page's barcode object shows: the capture's preview under the overlay.
// Entering a window starts the scan line and the capture (the view becomes the capture's
// delegate); a read stops the capture, vibrates (4095) and plays the view's sound when it has
// them, and reaches the delegate. `scaning` is the owner's to set. Main thread only; the
// plugin's registry owns the view, the view its capture and overlay.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/nview/QLRNView.h"
#include "plugins/barcode/BarcodeCaptureDelegate.h"

class BarcodeCapture;
class ZPBarcodeOverlayView;
class ZPBarcodeScanViewDelegate;

class ZPBarcodeScanView : public QLRNView, public BarcodeCaptureDelegate {
 public:
  static constexpr uint32_t kNoSound = 0xFFFFFFFF;

  // A view set up as the core's initWithFrame:withOptions:withJsContext: makes it.
  static std::shared_ptr<ZPBarcodeScanView> make(const CGRect& frame, const nlohmann::json& options,
                                                 const std::shared_ptr<ZPPlugin>& jsContext);
  ~ZPBarcodeScanView() override;

  bool scaning() const { return scaning_; }
  void setScaning(bool scaning) { scaning_ = scaning; }
  bool needStartScan() const { return needStartScan_; }
  bool useVibrate() const { return useVibrate_; }
  void setVibrate(bool vibrate) { useVibrate_ = vibrate; }
  // Loads the sound file (a file URL) as the read sound; none changes nothing. The sound it
  // replaces is disposed of.
  void setSoundToPlay(const std::optional<std::string>& fileURL);
  uint32_t beepSound() const { return beepSound_; }
  std::shared_ptr<ZPBarcodeScanViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ZPBarcodeScanViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<BarcodeCapture>& capture() const { return capture_; }
  const std::shared_ptr<ZPBarcodeOverlayView>& overlayView() const { return overlayView_; }
  // Frame id -> callback id of the pages listening to this view.
  std::map<std::string, std::string>& callbackStack() { return callbackStack_; }
  const std::optional<std::string>& belongFrameId() const { return belongFrameId_; }
  void setBelongFrameId(std::optional<std::string> frameId) { belongFrameId_ = std::move(frameId); }

  void pauseScan();
  virtual void resumeScan();
  void clearListener() { callbackStack_.clear(); }
  // Follows the status bar: the preview's video orientation and the capture's rotation.
  void orientationChange();

  void captureResult(BarcodeCapture& capture, std::shared_ptr<BarcodeResult> result) override;
  void willMoveToSuperview(UIView* newSuperview) override;
  void layoutSubviews() override;
  // The core placing the view (onLayout_): the scan line starts again at the next layout.
  void layoutInBounds(const CGRect& bounds) override;

 protected:
  // The set-up of initWithFrame: capture, camera, transform, orientation, overlay.
  void setUp();
  // Follows device orientation changes, or stops.
  void observeOrientation(bool on);

 private:

  uint32_t beepSound_ = kNoSound;
  bool scaning_ = false;
  bool needStartScan_ = false;
  bool useVibrate_ = true;
  std::weak_ptr<ZPBarcodeScanViewDelegate> delegate_;
  std::shared_ptr<BarcodeCapture> capture_;
  std::shared_ptr<ZPBarcodeOverlayView> overlayView_;
  std::map<std::string, std::string> callbackStack_;
  std::optional<std::string> belongFrameId_;
};
