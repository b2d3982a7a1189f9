/*
 * Plays an animated picture, given as a UIImage or as GIF data, by setting decoded frames as the
 * layer's contents. Either setter clears the old state first, then sends a single frame to a
 * serial queue for decoding or starts a display link for several. Each link tick adds to a time
 * account, and displayGif moves through the frames as their durations are used up, keeping decoded
 * frames for the next round.
 */
#include "editor/photo/filters/HXMEGifView.h"

#include <algorithm>

#include "editor/photo/common/HXDecodeCGImage.h"
#include "editor/photo/filters/HXGifFrameDurations.h"
#include "editor/photo/filters/HXWeakSelectorTarget.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/SystemLog.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/ui/CADisplayLink.h"
#include "platform/ui/UIScreen.h"

HXMEGifView::HXMEGifView(const CGRect& frame) : UIView(frame), serialQueue_(DispatchQueue::serial("HXMEGifViewSerial")) {
  setBackgroundColor(UIColor::clearColor());
}

HXMEGifView::~HXMEGifView() {
  freeData();
  unsetupDisplayLink();
}

void HXMEGifView::showStillDecodedLater(std::shared_ptr<const CGImage> pixels) {
  // The view's size and mode are read here, on the caller's thread, and not inside the background
  // block.
  const CGSize size = frame().size;
  const auto mode = uint64_t(contentMode());
  const auto orientation = uint64_t(orientation_);
  // The block keeps the view until the picture is shown.
  serialQueue_->async([self = selfAs<HXMEGifView>(), pixels, size, mode, orientation] {
    auto decoded = pixels ? HXDecodeCGImage(pixels, mode, orientation, size.width, size.height) : nullptr;
    DispatchQueue::main()->async([self, decoded] {
      if (decoded) self->layer()->setContents(UIImage::imageWithCGImage(decoded));
    });
  });
}

void HXMEGifView::setImage(std::shared_ptr<UIImage> image) {
  if (image == image_) return;
  // Has to come before the new values are stored, since it resets every field that is set below.
  freeData();
  image_ = std::move(image);
  if (!image_) {
    unsetupDisplayLink();
    return;
  }
  orientation_ = image_->imageOrientation();
  if (image_->images().size() < 2) {
    unsetupDisplayLink();
    showStillDecodedLater(image_->CGImage());
    return;
  }
  frameCount_ = int64_t(image_->images().size());
  // A UIImage has only a total time, so it's shared out evenly: three frames in 1.5 s last 0.5 s
  // each.
  duration_ = image_->duration() / double(frameCount_);
  setupDisplayLink();
}

void HXMEGifView::setData(Data data) {
  if (data == data_) return;
  freeData();
  data_ = std::move(data);
  if (!data_) {
    unsetupDisplayLink();
    return;
  }
  gifSource_ = CGImageSourceCreateWithData(*data_);
  frameCount_ = gifSource_ ? int64_t(gifSource_->count()) : 0;
  if (gifSource_)
    if (auto properties = gifSource_->propertiesAtIndex(0); properties && properties->orientation)
      orientation_ = UIImageOrientationFromEXIF(*properties->orientation);  // the one EXIF mapping
  // Covers a single frame and also data without a readable source, where the count is 0 and
  // nothing is shown.
  if (frameCount_ < 2) {
    unsetupDisplayLink();
    showStillDecodedLater(gifSource_ ? gifSource_->createImageAtIndex(0) : nullptr);
    return;
  }
  durations_ = HXGifFrameDurations(*gifSource_);
  setupDisplayLink();
}

// Builds the picture from GIF data on first request and keeps it. Playback isn't affected, because
// frameAtIndex prefers the GIF source.
std::shared_ptr<UIImage> HXMEGifView::image() {
  if (image_ || !data_) return image_;
  const double scale = UIScreen::mainScreen().scale();
  if (frameCount_ < 2) {
    auto first = gifSource_ ? gifSource_->createImageAtIndex(0) : nullptr;
    auto decoded = first ? HXDecodedCGImage(first) : nullptr;
    image_ = decoded ? UIImage::imageWithCGImage(decoded, scale, UIImageOrientation::Up) : UIImage::imageWithData(*data_, scale);
    return image_;
  }
  std::vector<std::shared_ptr<UIImage>> frames;
  double total = 0;
  for (int64_t i = 0; i < frameCount_; ++i) {
    auto frame = gifSource_->createImageAtIndex(size_t(i));
    // A frame that can't be read is left out together with its time.
    if (!frame) continue;
    frames.push_back(UIImage::imageWithCGImage(frame, scale, orientation_));
    if (size_t(i) < durations_.size()) total += durations_[size_t(i)];
  }
  // If the delays add up to 0, each frame counts 0.1 s: five frames last 0.5 s.
  image_ = UIImage::animatedImageWithImages(frames, total != 0 ? total : double(float(frameCount_) * 0.1f));
  return image_;
}

void HXMEGifView::playGif() {
  if (displayLink_) displayLink_->setPaused(false);
}

void HXMEGifView::stopGif() {
  if (displayLink_) displayLink_->setPaused(true);
}

float HXMEGifView::frameDurationAtIndex(size_t index) const { return HXFrameDurationAtIndex(durations_, index, duration_); }

void HXMEGifView::setupDisplayLink() {
  // A running link is kept, and a single frame needs none.
  if (displayLink_ || frameCount_ <= 1) return;
  auto target = HXMEWeakSelectorTarget::initWithTarget(selfAs<HXMEGifView>(), &HXMEGifView::displayGif);
  // The callback captures the target and not the view.
  displayLink_ = CADisplayLink::displayLinkWithTarget(target, [target](CADisplayLink& link) { target->handleSelector(link); });
  displayLink_->addToMainRunLoop();
  playGif();
}

void HXMEGifView::unsetupDisplayLink() {
  // The run loop holds the link too, so dropping the pointer alone wouldn't stop it.
  if (displayLink_) displayLink_->invalidate();
  displayLink_.reset();
}

std::shared_ptr<const CGImage> HXMEGifView::frameAtIndex(int64_t index) const {
  if (gifSource_) return gifSource_->createImageAtIndex(size_t(index));
  if (image_ && size_t(index) < image_->images().size()) return image_->images()[size_t(index)]->CGImage();
  return nullptr;
}

void HXMEGifView::displayGif(CADisplayLink& link) {
  // index_ is at least 0, so this is true only when frameCount_ is 0.
  if (std::min(index_ + 1, frameCount_ - 1) == -1) {
    SystemLog::write("Unable to interpret gif data");
    freeData();
    unsetupDisplayLink();
    return;
  }
  // Caps a tick at one second, so a long stall can't race through many frames.
  timestamp_ += std::min(link.duration(), 1.0);
  // One tick can pass several frames: 0.25 s over 0.1 s frames passes two and carries 0.05 s on.
  // The loop ends because a duration is always above 0.
  while (timestamp_ >= frameDurationAtIndex(size_t(index_))) {
    timestamp_ -= frameDurationAtIndex(size_t(index_));
    if (auto cached = imageRefs_.find(index_); cached != imageRefs_.end()) {
      layer()->setContents(UIImage::imageWithCGImage(cached->second));
    } else if (auto frame = frameAtIndex(index_)) {
      const CGSize size = this->frame().size;
      // If decoding fails, the previous contents stay, nothing is cached, and the index still
      // moves on, so the frame is tried again next round.
      if (auto decoded = HXDecodeCGImage(frame, uint64_t(contentMode()), uint64_t(orientation_), size.width, size.height)) {
        imageRefs_[index_] = decoded;
        layer()->setContents(UIImage::imageWithCGImage(decoded));
      }
    }
    index_ += 1;
    if (index_ >= frameCount_) index_ = 0;
  }
}

// Returns playback to its starting state. Clearing durations_ matters for a UIImage, since a list
// left from GIF data would override duration_.
void HXMEGifView::freeData() {
  unsetupDisplayLink();
  orientation_ = UIImageOrientation::Up;
  image_.reset();
  data_.reset();
  frameCount_ = 0;
  duration_ = kHXDefaultFrameDuration;
  gifSource_.reset();
  index_ = 0;
  timestamp_ = 0;
  durations_.clear();
  imageRefs_.clear();
}
