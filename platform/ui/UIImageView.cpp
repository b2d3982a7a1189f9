/*
 * Picks the one image to show at the current time and draws it in the view's content mode. Drawing
 * asks displayedImage(), which reads the task scheduler's clock and works out the frame from the
 * time elapsed, so no frame counter is kept or advanced. Once started, the view's own animation
 * images come before the highlighted and the plain image.
 */
#include "platform/ui/UIImageView.h"

#include <cmath>

#include "platform/foundation/TaskScheduler.h"
#include "platform/graphics/CGContext.h"

UIImageView::UIImageView() { setUserInteractionEnabled(false); }

UIImageView::UIImageView(const CGRect& frame) : UIView(frame) { setUserInteractionEnabled(false); }

std::shared_ptr<UIImageView> UIImageView::initWithImage(std::shared_ptr<UIImage> image) {
  auto view = std::make_shared<UIImageView>();
  // The frame takes the image's size at the origin; without an image the view keeps its default
  // frame.
  if (image) view->setFrame(CGRect{CGPointZero, image->size()});
  view->setImage(std::move(image));
  return view;
}

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
  if (image == image_) return;
  image_ = std::move(image);
  setNeedsDisplay();
}

void UIImageView::startAnimating() {
  animating_ = true;
  animationStart_ = TaskScheduler::shared().now();
}

void UIImageView::stopAnimating() { animating_ = false; }

bool UIImageView::isAnimating() const {
  if (!animating_ || animationImages_.empty()) return false;
  if (repeatCount_ <= 0) return true;
  // Without a positive duration each frame gets 1/30 s: 15 images take 0.5 s a round, so a repeat
  // count of 2 ends the animation after 1 s.
  const double duration = animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
  return TaskScheduler::shared().now() - animationStart_ < duration * double(repeatCount_);
}

namespace {
// The frame of `frames` at `elapsed` seconds into rounds of `duration`.
std::shared_ptr<UIImage> frameAt(const std::vector<std::shared_ptr<UIImage>>& frames, double duration, double elapsed) {
  if (frames.empty()) return nullptr;
  if (duration <= 0) duration = frames.size() / 30.0;
  const double phase = std::fmod(elapsed, duration) / duration;
  // The cap keeps rounding from giving an index past the end. With 4 frames in 2 s, 1.2 s gives
  // phase 0.6 and index 2.
  size_t i = std::min(frames.size() - 1, size_t(phase * double(frames.size())));
  return frames[i];
}
}  // namespace

std::shared_ptr<UIImage> UIImageView::displayedImage() const {
  const double now = TaskScheduler::shared().now();
  if (animating_ && !animationImages_.empty()) {
    if (isAnimating()) return frameAt(animationImages_, animationDuration_, now - animationStart_);
    return image_;
  }
  auto image = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
  if (image && !image->images().empty()) {
    const auto& durations = image->frameDurations();
    if (durations.size() == image->images().size() && image->duration() > 0) {
      // Each duration is taken off the time left: with frames of 0.2 s and 0.5 s, a time of 0.3 s
      // passes the first, leaves 0.1 and gives the second.
      double t = std::fmod(now, image->duration());
      for (size_t i = 0; i < durations.size(); ++i) {
        if (t < durations[i]) return image->images()[i];
        t -= durations[i];
      }
      // Reached when the durations add up to less than the total, if only by rounding; the last
      // frame then stays.
      return image->images().back();
    }
    return frameAt(image->images(), image->duration(), now);
  }
  return image;
}

CGSize UIImageView::sizeThatFits(CGSize) const { return image_ ? image_->size() : CGSizeZero; }

void UIImageView::drawRect(CGContext& ctx, CGRect) {
  auto image = displayedImage();
  auto pixels = image ? image->uprightCGImage() : nullptr;
  if (!pixels) return;
  // Aspect-fill overflows the bounds unless the view clips, as on the platform.
  ctx.drawImage(*pixels, UIViewContentModeRect(contentMode(), image->size(), bounds()));
}
