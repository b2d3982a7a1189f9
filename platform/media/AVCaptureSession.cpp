/*
 * Carries pictures from a simulated camera to the session's outputs while it runs. Starting, or
 * adding an input to a running session, subscribes to that input's camera; stopping, removing the
 * input or destroying the session ends the subscription. Each picture is turned into a pixel
 * buffer in sensor orientation and passed to the outputs present at that moment. One mutex guards
 * the session's state, but conversion and delivery happen outside it.
 */
#include "platform/media/AVCaptureSession.h"

#include <algorithm>

#include "platform/device/SimulatedCameras.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/AVCaptureDeviceInput.h"
#include "platform/media/AVCaptureVideoDataOutput.h"
#include "platform/media/CMSampleBuffer.h"

namespace {
constexpr int kTurnedLeft = 8;  // the EXIF orientation whose upright form is a quarter turn left

// Encoded bytes take precedence over raw BGRA ones. The result is null when the picture can't be
// decoded or made into an image, and the frame is then skipped.
std::shared_ptr<const CVPixelBuffer> sensorFrame(const CameraPicture& picture) {
  std::shared_ptr<const CGImage> image;
  if (!picture.encoded.empty()) {
    auto decoded = CGImage::decode(picture.encoded, false);
    if (!decoded || decoded->frames.empty()) return nullptr;
    // The file's own orientation is undone first, so the sensor turn below starts from an upright
    // picture in both branches.
    image = decoded->frames.front()->upright(decoded->exifOrientation);
  } else {
    CVPixelBuffer buffer;
    buffer.width = picture.width, buffer.height = picture.height, buffer.bytesPerRow = picture.bytesPerRow;
    buffer.data = picture.bgra;
    image = CVPixelBufferCreateImage(buffer);
  }
  if (!image) return nullptr;
  // The quarter turn swaps the sides: a picture 2 wide and 1 high becomes 1 wide and 2 high.
  return CVPixelBufferCreateWithImage(*image->upright(kTurnedLeft));
}
}  // namespace

AVCaptureSession::~AVCaptureSession() {
  std::lock_guard lock(mutex_);
  unwatch();
}

std::string AVCaptureSession::sessionPreset() const {
  std::lock_guard lock(mutex_);
  return preset_;
}

void AVCaptureSession::setSessionPreset(std::string preset) {
  std::lock_guard lock(mutex_);
  preset_ = std::move(preset);
}

bool AVCaptureSession::canAddInput(const std::shared_ptr<AVCaptureDeviceInput>& input) const {
  std::lock_guard lock(mutex_);
  return input && !input_;
}

void AVCaptureSession::addInput(std::shared_ptr<AVCaptureDeviceInput> input) {
  std::lock_guard lock(mutex_);
  // The test is repeated here because another thread may have added an input since canAddInput
  // answered.
  if (!input || input_) return;
  input_ = std::move(input);
  if (running_) watchInput();
}

void AVCaptureSession::removeInput(const std::shared_ptr<AVCaptureDeviceInput>& input) {
  std::lock_guard lock(mutex_);
  if (!input || input != input_) return;
  unwatch();
  input_.reset();
}

std::vector<std::shared_ptr<AVCaptureDeviceInput>> AVCaptureSession::inputs() const {
  std::lock_guard lock(mutex_);
  if (!input_) return {};
  return {input_};
}

bool AVCaptureSession::canAddOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output) const {
  std::lock_guard lock(mutex_);
  return output && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void AVCaptureSession::addOutput(std::shared_ptr<AVCaptureVideoDataOutput> output) {
  std::lock_guard lock(mutex_);
  if (output && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end()) outputs_.push_back(std::move(output));
}

void AVCaptureSession::removeOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output) {
  std::lock_guard lock(mutex_);
  outputs_.erase(std::remove(outputs_.begin(), outputs_.end(), output), outputs_.end());
}

std::vector<std::shared_ptr<AVCaptureVideoDataOutput>> AVCaptureSession::outputs() const {
  std::lock_guard lock(mutex_);
  return outputs_;
}

void AVCaptureSession::startRunning() {
  std::lock_guard lock(mutex_);
  if (running_) return;
  // Running without an input is allowed; addInput then starts the watch.
  running_ = true;
  watchInput();
}

void AVCaptureSession::stopRunning() {
  std::lock_guard lock(mutex_);
  running_ = false;
  unwatch();
}

bool AVCaptureSession::isRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void AVCaptureSession::watchInput() {
  // A nonzero token means a watch is already in place, and a second one would deliver pictures
  // twice.
  if (!input_ || watchToken_) return;
  // A weak pointer keeps the camera's callback from holding the session alive. The session must be
  // owned by a shared_ptr for shared_from_this to work.
  std::weak_ptr<AVCaptureSession> weak = std::static_pointer_cast<AVCaptureSession>(shared_from_this());
  watchToken_ = SimulatedCameras::current().watch(input_->device()->cameraPosition(), [weak](const CameraPicture& p) {
    if (auto self = weak.lock()) self->frameArrived(p);
  });
}

void AVCaptureSession::unwatch() {
  if (watchToken_) SimulatedCameras::current().unwatch(watchToken_);
  watchToken_ = 0;
}

void AVCaptureSession::frameArrived(const CameraPicture& picture) {
  auto frame = sensorFrame(picture);
  if (!frame) return;
  // outputs() locks and returns a copy, so mutex_ must not be held here, and outputs may be added
  // or removed during delivery. The outputs share one frame.
  for (const auto& output : outputs()) output->deliver(frame);
}
