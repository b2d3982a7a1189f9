/*
 * Plays GIF data or an animated image by adding up display link time and handing each due frame to
 * the base view, which applies the filter. The content setters clear the playback state with
 * freeData, then fill in the frame count and durations, and only then set up the link, because
 * setupDisplayLink decides from the frame count. Still content removes the link.
 */
#include "editor/photo/filters/HXFilterGifView.h"

#include <algorithm>

#include "editor/photo/filters/HXFilter.h"
#include "editor/photo/filters/HXGifFrameDurations.h"
#include "editor/photo/filters/HXWeakSelectorTarget.h"
#include "platform/foundation/SystemLog.h"
#include "platform/graphics/CGImageSource.h"
#include "platform/graphics/CIImage.h"
#include "platform/ui/CADisplayLink.h"
#include "platform/ui/UIImage.h"

HXFilterGifView::~HXFilterGifView() {
  freeData();
  unsetupDisplayLink();
}

void HXFilterGifView::setGifData(Data data) {
  if (data == gifData_) return;
  freeData();
  gifImage_.reset();  // new content: an older animation must not come back as the result
  gifData_ = std::move(data);
  if (!gifData_) {
    unsetupDisplayLink();
    return;
  }
  gifSource_ = CGImageSourceCreateWithData(*gifData_);
  // Unreadable data leaves the count at 0, which setupDisplayLink below logs and answers by
  // freeing the data.
  frameCount_ = gifSource_ ? int64_t(gifSource_->count()) : 0;
  if (frameCount_ > 0) durations_ = HXGifFrameDurations(*gifSource_);
  // The time goes in before the image because the filter reads it when the picture is rendered.
  // Times count from 1, so frame 0 has time 1.
  setCIImageTime(1);
  setCIImage(frameAtIndex(0));
  setupDisplayLink();
}

void HXFilterGifView::setImageByUIImage(const std::shared_ptr<UIImage>& image) {
  freeData();
  if (image && !image->images().empty()) {
    HXFilterImageView::setImageByUIImage(image->images().front());
    gifImage_ = image;
    frameCount_ = int64_t(image->images().size());
    // An equal share for each frame, used when there is no per-frame list: 2 s over 10 frames
    // gives 0.2 s.
    duration_ = image->duration() / double(frameCount_);
    setupDisplayLink();
    return;
  }
  // Still content (or none) replaces any animation held.
  gifImage_.reset();
  unsetupDisplayLink();
  HXFilterImageView::setImageByUIImage(image);
}

void HXFilterGifView::setImageByUIImage(const std::shared_ptr<UIImage>& image, const std::vector<double>& durations) {
  // Stored first because the one-argument setter may start the link; its freeData leaves
  // durations_ alone, so the list survives the call.
  durations_ = durations;
  setImageByUIImage(image);
}

void HXFilterGifView::setAutoPlay(bool autoPlay) {
  // Remembered as well as applied: without a link playGif and stopGif do nothing, and
  // setupDisplayLink reads the flag later.
  autoPlay_ = autoPlay;
  if (autoPlay) playGif();
  else stopGif();
}

void HXFilterGifView::playGif() {
  if (displayLink_) displayLink_->setPaused(false);
}

void HXFilterGifView::stopGif() {
  if (displayLink_) displayLink_->setPaused(true);
}

float HXFilterGifView::frameDurationAtIndex(size_t index) const {
  return HXFrameDurationAtIndex(durations_, index, duration_);
}

std::shared_ptr<::CIImage> HXFilterGifView::frameAtIndex(int64_t index) const {
  if (index < 0) return nullptr;
  if (gifData_) return gifSource_ ? ::CIImage::imageWithCGImage(gifSource_->createImageAtIndex(size_t(index))) : nullptr;
  if (gifImage_ && size_t(index) < gifImage_->images().size())
    return ::CIImage::imageWithCGImage(gifImage_->images()[size_t(index)]->CGImage());
  return nullptr;
}

void HXFilterGifView::setupDisplayLink() {
  // True only for a frame count of 0, as index_ is not negative: min(1, -1) is -1, while a single
  // frame gives min(1, 0) = 0.
  if (std::min(index_ + 1, frameCount_ - 1) == -1) {
    SystemLog::write("Unable to interpret gif data");
    freeData();
    return;
  }
  if (displayLink_ || frameCount_ < 2) return;
  // The link's callback owns this small target, which refers to the view only weakly, so a running
  // link doesn't keep the view alive.
  auto target = HXWeakSelectorTarget::initWithTarget(selfAs<HXFilterGifView>(), &HXFilterGifView::displayGif);
  displayLink_ = CADisplayLink::displayLinkWithTarget(target, [target](CADisplayLink& link) { target->handleSelector(link); });
  displayLink_->addToMainRunLoop();
  if (!autoPlay_) displayLink_->setPaused(true);
}

void HXFilterGifView::unsetupDisplayLink() {
  // Dropping the pointer alone would not stop a link that someone else got from displayLink() and
  // still holds.
  if (displayLink_) displayLink_->invalidate();
  displayLink_.reset();
}

void HXFilterGifView::displayGif(CADisplayLink& link) {
  // After a long stall playback catches up by at most one second per tick.
  timestamp_ += std::min(link.duration(), 1.0);
  // One tick can make several frames due, and the rest carries over: 0.25 s with frames of 0.1 s
  // advances twice and keeps 0.05 s. The loop ends because a duration of 0 or less counts as 0.1
  // s.
  while (timestamp_ >= frameDurationAtIndex(size_t(std::max<int64_t>(index_, 0)))) {
    timestamp_ -= frameDurationAtIndex(size_t(std::max<int64_t>(index_, 0)));
    index_ = std::min(index_, frameCount_ - 1);
    if (auto frame = frameAtIndex(index_)) {
      setCIImageTime(double(index_ + 1));
      setCIImage(frame);
    }
    index_ += 1;
    if (index_ >= frameCount_) {
      index_ = 0;
      loopTimes_ += 1;
      // loopTimes_ is at least 1 here, so a loopCount_ of 0 doesn't match and playback repeats
      // without end.
      if (loopTimes_ == loopCount_) {
        stopGif();
        return;
      }
    }
  }
}

std::shared_ptr<UIImage> HXFilterGifView::renderedAnimatedUIImage() {
  std::vector<std::shared_ptr<UIImage>> frames;
  for (int64_t i = 0; i < frameCount_; ++i) {
    auto frame = frameAtIndex(i);
    if (!frame) continue;
    if (filter()) frame = filter()->imageByProcessingImage(frame, double(i));
    if (auto rendered = renderedUIImageInCIImage(frame)) frames.push_back(rendered);
  }
  // All frames or none: one frame that can't be read or rendered makes the counts differ, and the
  // result is a single still picture.
  if (frameCount_ > 0 && int64_t(frames.size()) == frameCount_) {
    double total = 0;
    if (!durations_.empty()) {
      for (double d : durations_) total += d;
    } else {
      total = duration_ * double(frames.size());
    }
    return UIImage::animatedImageWithImages(frames, total);
  }
  auto first = frameAtIndex(0);
  // Still content has neither GIF data nor an animation, so the base view renders the picture it
  // holds.
  if (!first) return renderedUIImage();
  if (filter()) first = filter()->imageByProcessingImage(first, 0);
  return renderedUIImageInCIImage(first);
}

// Resets position, count and source, but leaves gifImage_, durations_ and the display link to the
// callers, which treat them differently.
void HXFilterGifView::freeData() {
  gifSource_.reset();
  index_ = 0;
  timestamp_ = 0;
  gifData_.reset();
  frameCount_ = 0;
  duration_ = kHXDefaultFrameDuration;
  loopTimes_ = 0;
}
