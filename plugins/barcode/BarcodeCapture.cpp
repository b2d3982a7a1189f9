/*
 * Carries each camera frame through turning, cropping, binarizing and decoding, and runs the
 * camera while a delegate or the preview on screen wants it. Session, output and preview layer are
 * built on first use, and building the session attaches the camera. startStop() weighs the wishes
 * against the running state; captureOutput() copies the settings under mutex_, works unlocked, and
 * after a read saves, stops and delivers. The object must be owned by a shared_ptr, because it
 * hands itself out as delegate and as layer action.
 */
#include "plugins/barcode/BarcodeCapture.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/barcode/BarcodeBinaryBitmap.h"
#include "platform/barcode/BarcodeReader.h"
#include "platform/barcode/CIDetector.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGImageCropping.h"
#include "platform/media/AVCaptureDeviceInput.h"
#include "platform/media/AVCaptureSession.h"
#include "platform/media/AVCaptureVideoPreviewLayer.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/CATransaction.h"
#include "platform/ui/UIImage.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "plugins/barcode/BarcodeCaptureDelegate.h"
#include "plugins/barcode/BarcodePageFormat.h"

namespace {
constexpr const char* kReaderClass = "BarcodeMultiFormatReader";
constexpr double kSavedFrameQuality = 0.9;
}  // namespace

// The reader is looked up by class name, so its class must be registered before a capture is
// built. Otherwise reader_ stays null and frames go to the system QR detector alone.
BarcodeCapture::BarcodeCapture()
    : sessionPreset_(AVCaptureSessionPresetHigh),
      reader_(std::dynamic_pointer_cast<BarcodeReader>(ClassTable::shared().create(kReaderClass))),
      captureQueue_(DispatchQueue::serial("barcode.capture")) {}

BarcodeCapture::~BarcodeCapture() {
  if (!session_) return;
  for (const auto& input : session_->inputs()) session_->removeInput(input);
  for (const auto& output : session_->outputs()) session_->removeOutput(output);
}

// ---- the session -------------------------------------------------------------------------

std::shared_ptr<AVCaptureSession> BarcodeCapture::session() {
  if (!session_) {
    // Assigned before replaceInput() runs, because that method calls session() again and would
    // recurse without end on a null pointer.
    session_ = std::make_shared<AVCaptureSession>();
    replaceInput();
  }
  return session_;
}

void BarcodeCapture::replaceInput() {
  auto s = session();
  s->beginConfiguration();
  if (input_) s->removeInput(input_);
  input_.reset();
  if (auto camera = device()) {
    input_ = AVCaptureDeviceInput::deviceInputWithDevice(camera, nullptr);
    // Gives the new camera the remembered focus mode. It must follow the assignment of input_,
    // which setFocusMode() reads.
    setFocusMode(focusMode_);
  }
  if (input_) {
    // setSessionPreset() only stores its value; it reaches the session here, when an input is next
    // put in.
    s->setSessionPreset(sessionPreset_);
    s->addInput(input_);
  }
  s->commitConfiguration();
}

std::shared_ptr<AVCaptureDevice> BarcodeCapture::device() {
  if (captureDevice_) return captureDevice_;
  auto devices = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
  std::shared_ptr<AVCaptureDevice> chosen;
  // -1 asks for a search by position, and the first match wins. With a back and then a front
  // camera listed and camera_ at 0, the loop stops at i = 1.
  if (captureDeviceIndex_ == -1) {
    auto wanted = camera_ == front() ? AVCaptureDevicePosition::Front : AVCaptureDevicePosition::Back;
    for (size_t i = 0; i < devices.size(); ++i)
      if (devices[i]->position() == wanted) {
        chosen = devices[i];
        captureDeviceIndex_ = static_cast<int>(i);
        break;
      }
  } else if (captureDeviceIndex_ < static_cast<int>(devices.size())) {
    chosen = devices[captureDeviceIndex_];
  }
  // With no camera on the wanted side, the system's default is used. If that is null too, nothing
  // is cached and the next call searches again.
  if (!chosen) chosen = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
  captureDevice_ = chosen;
  return captureDevice_;
}

void BarcodeCapture::setCamera(int camera) {
  if (camera == camera_) return;
  camera_ = camera;
  // Index and cached device must both go, or device() would give replaceInput() the old camera
  // again.
  captureDeviceIndex_ = -1;
  captureDevice_.reset();
  replaceInput();
}

std::shared_ptr<AVCaptureVideoDataOutput> BarcodeCapture::output() {
  if (!output_) {
    output_ = std::make_shared<AVCaptureVideoDataOutput>();
    output_->setAlwaysDiscardsLateVideoFrames(true);
    output_->setSampleBufferDelegate(std::static_pointer_cast<BarcodeCapture>(shared_from_this()), captureQueue_);
    session()->addOutput(output_);
  }
  return output_;
}

std::shared_ptr<AVCaptureVideoPreviewLayer> BarcodeCapture::layer() {
  {
    std::lock_guard lock(mutex_);
    if (layer_) return layer_;
  }
  // Built without holding the lock; only the main thread makes the layer, so no second one can
  // appear in between.
  auto made = AVCaptureVideoPreviewLayer::layerWithSession(session());
  made->setAffineTransform(transform_);
  made->setDelegate(std::static_pointer_cast<BarcodeCapture>(shared_from_this()));
  made->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
  std::lock_guard lock(mutex_);
  layer_ = made;
  return layer_;
}

bool BarcodeCapture::hasFront() const { return AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo).size() > 1; }
bool BarcodeCapture::hasBack() const { return !AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo).empty(); }
bool BarcodeCapture::hasTorch() {
  auto camera = device();
  return camera && camera->hasTorch();
}

// ---- settings ----------------------------------------------------------------------------

void BarcodeCapture::setFocusMode(int64_t focusMode) {
  // Acts on the camera of the current input. focusMode_ changes only if that camera supports the
  // mode and isn't in it yet; it keeps the new value even when the lock is refused, and
  // replaceInput() applies it later.
  auto camera = input_ ? input_->device() : nullptr;
  auto mode = static_cast<AVCaptureFocusMode>(focusMode);
  if (!camera || !camera->isFocusModeSupported(mode) || camera->focusMode() == mode) return;
  focusMode_ = focusMode;
  if (!camera->lockForConfiguration(nullptr)) return;
  camera->setFocusMode(mode);
  camera->unlockForConfiguration();
}

void BarcodeCapture::setTorch(bool torch) {
  auto camera = input_ ? input_->device() : nullptr;
  auto mode = torch ? AVCaptureTorchMode::On : AVCaptureTorchMode::Off;
  if (!camera || !camera->isTorchModeSupported(mode) || camera->torchMode() == mode) return;
  torch_ = torch;
  if (!camera->lockForConfiguration(nullptr)) return;
  camera->setTorchMode(mode);
  camera->unlockForConfiguration();
}

void BarcodeCapture::setTransform(CGAffineTransform transform) {
  transform_ = transform;
  layer()->setAffineTransform(transform);
}

void BarcodeCapture::setMirror(bool mirror) {
  // Mirroring negates the horizontal scale, so a second flip undoes the first; this check stops a
  // repeated call from doing that.
  if (mirror == mirror_) return;
  mirror_ = mirror;
  bool hasLayer;
  {
    std::lock_guard lock(mutex_);
    hasLayer = layer_ != nullptr;
  }
  if (!hasLayer) return;
  transform_.a = -transform_.a;
  setTransform(transform_);
}

void BarcodeCapture::setVideoOrientation(int64_t orientation) {
  auto connection = layer()->connection();
  if (orientation < 1 || orientation > 4 || !connection->isVideoOrientationSupported()) return;
  connection->setVideoOrientation(static_cast<AVCaptureVideoOrientation>(orientation));
}

std::weak_ptr<BarcodeCaptureDelegate> BarcodeCapture::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}

void BarcodeCapture::setDelegate(std::weak_ptr<BarcodeCaptureDelegate> delegate) {
  {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
  }
  // Only a live delegate lifts a hard stop. The lock is released by now because startStop() takes
  // mutex_ again through hasDelegate(), and a std::mutex locked twice by one thread can deadlock.
  if (!delegate.expired()) hardStop_ = false;
  startStop();
}

bool BarcodeCapture::hasDelegate() const { return !delegate().expired(); }

// Accessor pairs for settings that frames read on the capture queue. The getter returns a copy
// made under the lock, so no caller holds a reference to a value being replaced.
#define BARCODE_CAPTURE_GUARDED(Type, get, set, member) \
  Type BarcodeCapture::get() const {                    \
    std::lock_guard lock(mutex_);                       \
    return member;                                      \
  }                                                     \
  void BarcodeCapture::set(Type value) {                \
    std::lock_guard lock(mutex_);                       \
    member = std::move(value);                          \
  }
BARCODE_CAPTURE_GUARDED(BarcodeDecodeHints, hints, setHints, hints_)
BARCODE_CAPTURE_GUARDED(bool, autoDecodeCharset, setAutoDecodeCharset, autoDecodeCharset_)
BARCODE_CAPTURE_GUARDED(bool, invert, setInvert, invert_)
BARCODE_CAPTURE_GUARDED(double, rotation, setRotation, rotation_)
BARCODE_CAPTURE_GUARDED(CGRect, scanRect, setScanRect, scanRect_)
BARCODE_CAPTURE_GUARDED(std::optional<std::string>, captureToFilename, setCaptureToFilename, captureToFilename_)
#undef BARCODE_CAPTURE_GUARDED

std::shared_ptr<const CGImage> BarcodeCapture::lastScannedImage() const {
  std::lock_guard lock(mutex_);
  return lastScannedImage_;
}

bool BarcodeCapture::binary() const { return binaryLayer() != nullptr; }
std::shared_ptr<CALayer> BarcodeCapture::binaryLayer() const {
  std::lock_guard lock(mutex_);
  return binaryLayer_;
}
void BarcodeCapture::setBinary(bool on) { setExtraLayer(binaryLayer_, on); }

bool BarcodeCapture::luminance() const { return luminanceLayer() != nullptr; }
std::shared_ptr<CALayer> BarcodeCapture::luminanceLayer() const {
  std::lock_guard lock(mutex_);
  return luminanceLayer_;
}
void BarcodeCapture::setLuminance(bool on) { setExtraLayer(luminanceLayer_, on); }

void BarcodeCapture::setExtraLayer(std::shared_ptr<CALayer>& layer, bool on) {
  {
    std::lock_guard lock(mutex_);
    if (on == (layer != nullptr)) return;
    layer = on ? std::make_shared<CALayer>() : nullptr;
  }
  if (on) output();
}

// ---- running -----------------------------------------------------------------------------

void BarcodeCapture::start() {
  if (hardStop_) return;
  // The output is attached only when something will use the frames. This comes before the running
  // check, so that a session already running for the preview alone gains its output too.
  if (hasDelegate() || binaryLayer() || luminanceLayer()) output();
  auto s = session();
  if (!s->isRunning()) {
    // startRunning() blocks until the session is up, so it is kept off the main thread. running_
    // turns true without waiting for it.
    DispatchQueue::global()->async([s] { s->startRunning(); });
  }
  running_ = true;
}

void BarcodeCapture::stop() {
  if (!running_) return;
  if (session_ && session_->isRunning()) session_->stopRunning();
  running_ = false;
}

void BarcodeCapture::hard_stop() {
  hardStop_ = true;
  if (running_) stop();
}

// Swallows the next order-in and the next order-out, so a layer taken out and put back leaves
// onScreen_ unchanged. The counters are set, not added to: two calls still skip one of each.
void BarcodeCapture::order_skip() { orderInSkip_ = orderOutSkip_ = 1; }

void BarcodeCapture::startStop() {
  const bool delegate = hasDelegate();
  const bool extraLayer = binaryLayer() || luminanceLayer();
  // Starts when the camera is wanted but stopped, or when it runs without an output it now needs.
  // If a preview runs with output_ null and a delegate is set, the second half is true and start()
  // just adds the output.
  if ((!running_ && (delegate || onScreen_)) || (!output_ && (delegate || (onScreen_ && extraLayer)))) start();
  if (running_ && !delegate && !onScreen_) stop();
}

// ---- layer actions -----------------------------------------------------------------------

std::shared_ptr<CAAction> BarcodeCapture::actionForLayer(CALayer&, const std::string& key) {
  // Zero duration makes layer changes show at once instead of animating. For the two order keys
  // the capture is its own action, which brings the event to runActionForKey().
  CATransaction::setAnimationDuration(0);
  if (key == kCAOnOrderIn || key == kCAOnOrderOut) return std::static_pointer_cast<BarcodeCapture>(shared_from_this());
  return nullptr;
}

void BarcodeCapture::runActionForKey(const std::string& key, NSObject&, const nlohmann::json&) {
  if (key == kCAOnOrderIn) {
    if (orderInSkip_ > 0) {
      --orderInSkip_;
      return;
    }
    onScreen_ = true;
    startStop();
  } else if (key == kCAOnOrderOut) {
    if (orderOutSkip_ > 0) {
      --orderOutSkip_;
      return;
    }
    onScreen_ = false;
    startStop();
  }
}

// ---- frames ------------------------------------------------------------------------------

void BarcodeCapture::captureOutput(AVCaptureVideoDataOutput&, const CMSampleBuffer& sampleBuffer,
                                   AVCaptureConnection&) {
  if (!running_) return;
  auto self = std::static_pointer_cast<BarcodeCapture>(shared_from_this());
  // exchange() lets only the first frame through, once in the capture's life and not once per
  // start. The block keeps both objects alive until it runs.
  if (!cameraIsReady_.exchange(true)) {
    if (auto d = delegate().lock()) {
      DispatchQueue::main()->async([self, d] { d->captureCameraIsReady(*self); });
    }
  }
  // One consistent view of the settings for this frame.
  std::shared_ptr<BarcodeCaptureDelegate> delegate;
  std::shared_ptr<CALayer> binaryLayer, luminanceLayer;
  std::shared_ptr<AVCaptureVideoPreviewLayer> preview;
  BarcodeDecodeHints hints;
  bool invert, autoDecodeCharset, saving;
  double rotation;
  CGRect scanRect;
  {
    // All settings are copied under one lock and the slow work runs without it, so setters on the
    // main thread don't wait for a decode.
    std::lock_guard lock(mutex_);
    delegate = delegate_.lock();
    binaryLayer = binaryLayer_;
    luminanceLayer = luminanceLayer_;
    preview = layer_;
    hints = hints_;
    invert = invert_;
    autoDecodeCharset = autoDecodeCharset_;
    saving = captureToFilename_.has_value();
    rotation = rotation_;
    scanRect = scanRect_;
  }
  if (!saving && !luminanceLayer && !binaryLayer && !delegate) return;

  auto pixels = CMSampleBufferGetImageBuffer(sampleBuffer);
  // Turned before it is cut, because the scan rectangle is measured on the upright picture.
  auto image = pixels ? createRotatedImage(CVPixelBufferCreateImage(*pixels), rotation) : nullptr;
  if (!image) return;
  if (!CGRectIsEmpty(scanRect)) {
    // Without a preview the size is zero, and the scan rectangle is then taken as frame pixels.
    CGSize layerSize = preview ? preview->frameSize() : CGSizeZero;
    CGRect crop = cropRectForScanRect(scanRect, layerSize, CGSize{double(image->width()), double(image->height())});
    // Cut to the picture: a preview whose aspect differs from the frame's asks for more.
    crop = CGRectIntersection(crop, CGRect{{0, 0}, {double(image->width()), double(image->height())}});
    auto cropped = CGRectIsEmpty(crop) ? nullptr : CGImageCreateWithImageInRect(*image, crop);
    if (!cropped) return;
    image = cropped;
  }
  auto source = BarcodeLuminanceSource::fromImage(*image);
  {
    std::lock_guard lock(mutex_);
    lastScannedImage_ = image;
  }
  // Shows the grey levels before any inversion; the black and white layer below shows them after
  // it.
  if (luminanceLayer) showOnLayer(luminanceLayer, source->image());
  if (!binaryLayer && !delegate) return;
  auto binarizer = std::make_shared<BarcodeHybridBinarizer>(invert ? source->invert() : source);
  if (binaryLayer) showOnLayer(binaryLayer, binarizer->createImage());
  if (!delegate) return;

  std::shared_ptr<BarcodeResult> result;
  if (reader_) {
    NSError error;
    result = reader_->decode(BarcodeBinaryBitmap(binarizer), hints, &error, autoDecodeCharset);
  }
  if (!result) {
    // The detector gets the same black and white picture but not the hints, so it can read a QR
    // Code when other formats were asked for. It yields text only, without raw bytes or points.
    std::string text = scQRReaderForImage(*binarizer->createImage());
    if (text.empty()) return;  // the next frame may do better
    result = std::make_shared<BarcodeResult>();
    result->text = std::move(text);
    result->format = BarcodeFormat::QRCode;
  }
  // The order matters: saving is done before the delegate hears of the read, and stopping comes
  // before delivery so that a delegate calling start() in its callback isn't stopped again.
  saveFrame();
  stop();
  deliver(std::move(result));
}

void BarcodeCapture::deliver(std::shared_ptr<BarcodeResult> result) {
  auto self = std::static_pointer_cast<BarcodeCapture>(shared_from_this());
  // The delegate is looked up when the block runs, not when it is queued, so one cleared or
  // destroyed in between gets no result.
  DispatchQueue::main()->async([self, result = std::move(result)] {
    if (auto d = self->delegate().lock()) d->captureResult(*self, result);
  });
}

void BarcodeCapture::showOnLayer(const std::shared_ptr<CALayer>& layer, std::shared_ptr<CGImage> image) {
  DispatchQueue::main()->async([layer, image = std::move(image)] { layer->setContents(UIImage::imageWithCGImage(image)); });
}

void BarcodeCapture::saveFrame() {
  std::optional<std::string> path;
  std::shared_ptr<const CGImage> image;
  {
    std::lock_guard lock(mutex_);
    path = std::move(captureToFilename_);
    // Moving from an optional leaves it holding a value, so without the reset every later read
    // would save again.
    captureToFilename_.reset();
    image = lastScannedImage_;
  }
  if (!path || !image) return;
  auto jpeg = image->jpegData(kSavedFrameQuality);
  std::ofstream out(*path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
}

// ---- class operations --------------------------------------------------------------------

std::shared_ptr<const CGImage> BarcodeCapture::createRotatedImage(std::shared_ptr<const CGImage> image, double degrees) {
  if (!image) return nullptr;
  // 90 gives 1, orientation 6. 450 gives 5, then 1. -90 gives -1, since % keeps the sign, and the
  // next line lifts it to 3, orientation 8. Halves round away from zero, so 45 turns a quarter and
  // 44 not at all.
  int quarters = static_cast<int>(std::lround(degrees / 90.0)) % 4;
  if (quarters < 0) quarters += 4;
  // The EXIF orientations whose upright forms are a quarter, a half and three quarters clockwise.
  static constexpr int kClockwise[] = {1, 6, 3, 8};
  if (quarters == 0) return image;
  return image->upright(kClockwise[quarters]);
}

std::string BarcodeCapture::scQRReaderForImage(const CGImage& image) {
  auto detector = CIDetector::detectorOfType(CIDetectorTypeQRCode, CIDetectorAccuracyHigh);
  if (!detector) return {};
  auto features = detector->featuresInImage(image);
  return features.empty() ? std::string() : features.front().messageString;
}

CGRect BarcodeCapture::cropRectForScanRect(CGRect scanRect, CGSize layerSize, CGSize imageSize) {
  if (layerSize == imageSize || layerSize.width <= 0 || layerSize.height <= 0) return scanRect;
  const double fx = imageSize.width / layerSize.width, fy = imageSize.height / layerSize.height;
  // The width uses fy too, so a square stays square. For {50, 100, 200, 200} on a 300 by 600 layer
  // and a 900 by 2400 frame, fx is 3 and fy is 4, giving {150, 400, 800, 800}. Its right edge,
  // 950, passes the frame, hence the caller's intersection.
  return CGRect{{std::ceil(scanRect.origin.x * fx), std::ceil(scanRect.origin.y * fy)},
                {std::ceil(scanRect.size.width * fy), std::ceil(scanRect.size.height * fy)}};
}

std::optional<BarcodeDecodeHints> BarcodeCapture::decodeHintsWithFilters(const nlohmann::json& filters) {
  BarcodeDecodeHints hints;
  if (!filters.is_array() || filters.empty()) {
    for (auto f : {BarcodeFormat::QRCode, BarcodeFormat::EAN13, BarcodeFormat::EAN8}) hints.addPossibleFormat(f);
    return hints;
  }
  for (const auto& filter : filters) {
    if (!ZPPluginParamHelper::isNumber(filter)) continue;
    double number = ZPPluginParamHelper::getFloatValue(filter, -1);
    if (std::fabs(number) > 1e9) continue;  // no format, and too large to cut to an integer
    // The cast drops the fraction, so 2.7 is looked up as 2. An unknown number is skipped and the
    // other elements still count.
    if (auto format = pageFormat2ReaderFormat(static_cast<int64_t>(number))) hints.addPossibleFormat(*format);
  }
  if (hints.numberOfPossibleFormats() == 0) return std::nullopt;
  return hints;
}

std::shared_ptr<BarcodeResult> BarcodeCapture::decodeWithCGImage(const CGImage& image, const BarcodeDecodeHints* hints,
                                                                 NSError* error, bool autoDecodeCharset) {
  // Reads the picture as it is, without turning, cropping, inverting or a second try by the system
  // detector. It creates its own reader and so works without a capture.
  auto binarizer = std::make_shared<BarcodeHybridBinarizer>(BarcodeLuminanceSource::fromImage(image));
  auto reader = std::dynamic_pointer_cast<BarcodeReader>(ClassTable::shared().create(kReaderClass));
  if (!reader) {
    if (error) *error = NSError::make(kBarcodeReaderErrorDomain, kBarcodeNotFoundError);
    return nullptr;
  }
  return reader->decode(BarcodeBinaryBitmap(binarizer), hints ? *hints : BarcodeDecodeHints(), error, autoDecodeCharset);
}
