#pragma once
// Runs the camera for a scan view and decodes its frames: a session with one camera input
// and a BGRA video data output, the preview layer the view shows, each frame turned upright,
// cut to the scan rectangle and read with the page's hints (the system QR detector trying
// what the reader misses). A read stops the capture and reaches the delegate on the main
// queue; on request the read frame is saved as a JPEG file.
// Threads: the owner calls from the main thread; frames arrive on the capture's serial
// queue; the session starts on a global queue. Members are grouped by who touches them.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/barcode/BarcodeDecodeHints.h"
#include "platform/foundation/NSError.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/media/AVCaptureConnection.h"
#include "platform/media/AVCaptureVideoDataOutput.h"
#include "platform/ui/CAAction.h"
#include "platform/ui/CALayerDelegate.h"

class AVCaptureDevice;
class AVCaptureDeviceInput;
class AVCaptureSession;
class AVCaptureVideoPreviewLayer;
class BarcodeCaptureDelegate;
class BarcodeReader;
class CALayer;
class CGImage;
class DispatchQueue;
struct BarcodeResult;

class BarcodeCapture : public AVCaptureVideoDataOutputSampleBufferDelegate,
                       public CALayerDelegate,
                       public CAAction,
                       public NSObject {
 public:
  BarcodeCapture();
  ~BarcodeCapture() override;

  // ---- running
  void start();
  void stop();
  // Stops and stays stopped until a delegate is set again.
  void hard_stop();
  void order_skip();
  void startStop();
  bool running() const { return running_; }
  bool hardStop() const { return hardStop_; }
  void setHardStop(bool hardStop) { hardStop_ = hardStop; }
  bool cameraIsReady() const { return cameraIsReady_; }
  bool onScreen() const { return onScreen_; }

  // ---- the session and its parts, made on first use
  std::shared_ptr<AVCaptureSession> session();
  std::shared_ptr<AVCaptureVideoDataOutput> output();
  std::shared_ptr<AVCaptureVideoPreviewLayer> layer();
  std::shared_ptr<AVCaptureDevice> device();
  void replaceInput();

  // ---- settings
  int camera() const { return camera_; }
  void setCamera(int camera);
  int back() const { return 1; }
  int front() const { return 0; }
  bool hasFront() const;
  bool hasBack() const;
  bool hasTorch();
  std::weak_ptr<BarcodeCaptureDelegate> delegate() const;
  void setDelegate(std::weak_ptr<BarcodeCaptureDelegate> delegate);
  int64_t focusMode() const { return focusMode_; }
  void setFocusMode(int64_t focusMode);
  bool torch() const { return torch_; }
  void setTorch(bool torch);
  bool mirror() const { return mirror_; }
  void setMirror(bool mirror);
  CGAffineTransform transform() const { return transform_; }
  void setTransform(CGAffineTransform transform);
  std::string sessionPreset() const { return sessionPreset_; }
  void setSessionPreset(std::string preset) { sessionPreset_ = std::move(preset); }

  // Read by each frame.
  BarcodeDecodeHints hints() const;
  void setHints(BarcodeDecodeHints hints);
  bool autoDecodeCharset() const;
  void setAutoDecodeCharset(bool autoDecodeCharset);
  bool invert() const;
  void setInvert(bool invert);
  double rotation() const;
  void setRotation(double degrees);
  CGRect scanRect() const;
  void setScanRect(CGRect rect);
  std::optional<std::string> captureToFilename() const;
  void setCaptureToFilename(std::optional<std::string> path);
  std::shared_ptr<const CGImage> lastScannedImage() const;
  std::shared_ptr<BarcodeReader> reader() const { return reader_; }

  // The optional layers showing each frame's grey levels and its black and white.
  bool binary() const;
  void setBinary(bool on);
  std::shared_ptr<CALayer> binaryLayer() const;
  bool luminance() const;
  void setLuminance(bool on);
  std::shared_ptr<CALayer> luminanceLayer() const;

  // ---- the preview layer's actions: joining and leaving a visible tree
  std::shared_ptr<CAAction> actionForLayer(CALayer& layer, const std::string& key) override;
  void runActionForKey(const std::string& key, NSObject& object, const nlohmann::json& arguments) override;

  // ---- frames (capture queue)
  void captureOutput(AVCaptureVideoDataOutput& output, const CMSampleBuffer& sampleBuffer,
                     AVCaptureConnection& connection) override;

  // ---- class operations
  // The image turned clockwise by a multiple of 90 degrees (other angles turn by the
  // nearest multiple); 0 answers the image itself.
  static std::shared_ptr<const CGImage> createRotatedImage(std::shared_ptr<const CGImage> image, double degrees);
  // The message of the first QR Code the system detector finds, or empty.
  static std::string scQRReaderForImage(const CGImage& image);
  // The part of a frame behind the scan rectangle: the rectangle unchanged when the preview
  // layer is as large as the frame, else scaled (x by the horizontal factor, the rest by the
  // vertical one) and rounded up. The frame handler cuts it to the image.
  static CGRect cropRectForScanRect(CGRect scanRect, CGSize layerSize, CGSize imageSize);
  // Page format filters to hints: not an array or empty gives QR Code, EAN-13 and EAN-8;
  // nullopt when no element names a format.
  static std::optional<BarcodeDecodeHints> decodeHintsWithFilters(const nlohmann::json& filters);
  // Decodes one picture with the reader; null with `error` set when nothing is found.
  static std::shared_ptr<BarcodeResult> decodeWithCGImage(const CGImage& image, const BarcodeDecodeHints* hints,
                                                          NSError* error, bool autoDecodeCharset);
  // The preview connection's video orientation (1 to 4).
  void setVideoOrientation(int64_t orientation);

 private:
  void saveFrame();
  void deliver(std::shared_ptr<BarcodeResult> result);
  void showOnLayer(const std::shared_ptr<CALayer>& layer, std::shared_ptr<CGImage> image);
  bool hasDelegate() const;
  void setExtraLayer(std::shared_ptr<CALayer>& layer, bool on);

  // main thread only
  bool mirror_ = false;
  bool torch_ = false;
  std::atomic<bool> onScreen_{false};
  int camera_ = 1;
  int captureDeviceIndex_ = -1;
  int orderInSkip_ = 0, orderOutSkip_ = 0;
  std::shared_ptr<AVCaptureDevice> captureDevice_;
  int64_t focusMode_ = 2;
  std::shared_ptr<AVCaptureVideoDataOutput> output_;
  std::shared_ptr<AVCaptureDeviceInput> input_;
  std::shared_ptr<AVCaptureSession> session_;
  std::string sessionPreset_;
  CGAffineTransform transform_{};

  // set in the constructor
  std::shared_ptr<BarcodeReader> reader_;
  std::shared_ptr<DispatchQueue> captureQueue_;

  // main thread and capture queue
  std::atomic<bool> running_{false};
  std::atomic<bool> hardStop_{false};
  std::atomic<bool> cameraIsReady_{false};
  mutable std::mutex mutex_;
  bool invert_ = false;                            // guarded by mutex_
  bool autoDecodeCharset_ = false;                 // guarded by mutex_
  BarcodeDecodeHints hints_;                       // guarded by mutex_
  double rotation_ = 0;                            // guarded by mutex_
  CGRect scanRect_{};                              // guarded by mutex_
  std::shared_ptr<AVCaptureVideoPreviewLayer> layer_;  // guarded by mutex_ (the pointer; made on the main thread)
  std::optional<std::string> captureToFilename_;   // guarded by mutex_
  std::shared_ptr<const CGImage> lastScannedImage_;  // guarded by mutex_
  std::weak_ptr<BarcodeCaptureDelegate> delegate_;  // guarded by mutex_
  std::shared_ptr<CALayer> binaryLayer_, luminanceLayer_;  // guarded by mutex_
};
