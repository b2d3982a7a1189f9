/*
 * Lays thumbnails of a video under a draggable range and turns that range into start, end and
 * length labels. The view must have a shared owner before setUp builds the parts, which create
 * takes care of; the superview then keeps the parts alive, as the pointers to them here are weak.
 * setAsset reads the duration, starts the image generator and passes finished frames to the main
 * queue, where placeThumbnail drops those of an earlier asset. Range changes, from setGridRange or
 * from the range view's callbacks, end in calcTime, which maps points to seconds.
 */
#include "editor/video/HXVideoTrimmerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/video/HXVideoTrimmerGridView.h"
#include "editor/video/HXVideoTrimmerViewDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVAssetImageGenerator.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

namespace {
constexpr double kLabelWidth = 60, kLabelHeight = 11;

std::shared_ptr<UILabel> timeLabel(const CGRect& frame, int64_t alignment) {
  auto label = std::make_shared<UILabel>(frame);
  label->setTextColor(UIColor::whiteColor());
  label->setFont(UIFont::boldSystemFontOfSize(10));
  label->setNumberOfLines(1);
  label->setTextAlignment(alignment);
  label->setText("00:00");
  return label;
}
}  // namespace

std::shared_ptr<HXVideoTrimmerView> HXVideoTrimmerView::create(const CGRect& frame) {
  auto view = std::make_shared<HXVideoTrimmerView>(frame);
  view->setUp();
  return view;
}

HXVideoTrimmerView::HXVideoTrimmerView(const CGRect& frame) : UIView(frame) {}

// Not part of the constructor because selfAs needs the shared owner to exist already.
void HXVideoTrimmerView::setUp() {
  const double w = bounds().size.width, h = bounds().size.height;
  auto start = timeLabel({0, 0, kLabelWidth, kLabelHeight}, NSTextAlignmentLeft);
  auto end = timeLabel({w - kLabelWidth, 0, kLabelWidth, kLabelHeight}, NSTextAlignmentRight);
  auto total = timeLabel({(w - kLabelWidth) / 2, h - kLabelHeight, kLabelWidth, kLabelHeight}, NSTextAlignmentCenter);
  for (const auto& label : {start, end, total}) addSubview(label);
  startTimeLabel_ = start, endTimeLabel_ = end, totalTimeLabel_ = total;

  // A label's height plus one point stays free above and below: a view 80 high gets a strip 56
  // high from y 12. The strip starts at x 0 and has the full width, so an x in the range view is
  // also an x here, which calcTime relies on.
  const CGRect strip{0, kLabelHeight + 1, w, h - 2 * (kLabelHeight + 1)};
  auto content = std::make_shared<UIView>(strip);
  content->setClipsToBounds(true);
  addSubview(content);
  contentView_ = content;
  auto grid = HXVideoTrimmerGridView::create(strip);
  grid->setDelegate(selfAs<HXVideoTrimmerView>());
  // Added after the thumbnails so that the range and its handles lie on top of them.
  addSubview(grid);
  gridView_ = grid;
}

std::string HXVideoTrimmerView::getMMSSWithSecond(int64_t seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
  return text;
}

void HXVideoTrimmerView::setMaxImageCount(int64_t count) {
  if (count > 0) maxImageCount_ = count;
}

double HXVideoTrimmerView::controlMinWidth() const { return gridView() ? gridView()->controlMinWidth() : 0; }

// The floor of 1 is applied last and wins over the largest width. With a largest width of 375,
// 1000 becomes 375 and 0.3 becomes 1.
void HXVideoTrimmerView::setControlMinWidth(double width) {
  auto grid = gridView();
  if (!grid) return;
  width = std::min(width, grid->controlMaxWidth());
  grid->setControlMinWidth(std::max(width, 1.0));
}

double HXVideoTrimmerView::controlMaxWidth() const { return gridView() ? gridView()->controlMaxWidth() : 0; }

// The strip's width is applied last and wins over the smallest width. Both setters clamp to the
// other limit's current value, so raise the largest width first when moving both up, and lower the
// smallest first when moving both down.
void HXVideoTrimmerView::setControlMaxWidth(double width) {
  auto grid = gridView();
  if (!grid) return;
  width = std::max(width, grid->controlMinWidth());
  grid->setControlMaxWidth(std::min(width, grid->bounds().size.width));
}

double HXVideoTrimmerView::progress() const { return gridView() ? gridView()->progress() : 0; }
void HXVideoTrimmerView::setProgress(double progress) {
  if (auto grid = gridView()) grid->setProgress(progress);
}
void HXVideoTrimmerView::setHiddenProgress(bool hidden) {
  if (auto grid = gridView()) grid->setHiddenProgress(hidden);
}
bool HXVideoTrimmerView::isEnabledLeftCorner() const { return gridView() && gridView()->isEnabledLeftCorner(); }
void HXVideoTrimmerView::setEnabledLeftCorner(bool enabled) {
  if (auto grid = gridView()) grid->setEnabledLeftCorner(enabled);
}
bool HXVideoTrimmerView::isEnabledRightCorner() const { return gridView() && gridView()->isEnabledRightCorner(); }
void HXVideoTrimmerView::setEnabledRightCorner(bool enabled) {
  if (auto grid = gridView()) grid->setEnabledRightCorner(enabled);
}

void HXVideoTrimmerView::setGridRange(NSRange range, bool animated) {
  auto grid = gridView();
  if (!grid) return;
  grid->setGridRect({double(range.location), 0, double(range.length), grid->bounds().size.height}, animated);
  // The callbacks below report drags, so a range set from code has to refresh the times itself.
  calcTime();
}

// Fractions of a point are cut off, so 87.5 is reported as 87. Negative values become 0 first,
// because converting a negative double to an unsigned type is undefined.
NSRange HXVideoTrimmerView::gridRange() const {
  auto grid = gridView();
  if (!grid) return {};
  const CGRect rect = grid->gridRect();
  return {static_cast<size_t>(std::max(0.0, rect.origin.x)), static_cast<size_t>(std::max(0.0, rect.size.width))};
}

// Maps the range's ends to seconds in proportion to the view's width, rounded to the nearest
// second. For 10 s over 375 points, a range of 60+220 starts at 1.6 s, shown as 2, and ends at
// 7.47 s, shown as 7. The length is the difference of the rounded ends, here 5, so the three
// labels agree with each other.
void HXVideoTrimmerView::calcTime() {
  auto grid = gridView();
  const double width = bounds().size.width;
  if (totalDuration_ == 0 || !grid || width <= 0) return;
  const CGRect rect = grid->gridRect();
  startTime_ = std::trunc(std::min(totalDuration_ * rect.origin.x / width, totalDuration_) + 0.5);
  endTime_ = std::trunc(std::min(totalDuration_ * (rect.origin.x + rect.size.width) / width, totalDuration_) + 0.5);
  if (auto label = startTimeLabel()) label->setText(getMMSSWithSecond(static_cast<int64_t>(startTime_)));
  if (auto label = endTimeLabel()) label->setText(getMMSSWithSecond(static_cast<int64_t>(endTime_)));
  if (auto label = totalTimeLabel()) label->setText(getMMSSWithSecond(static_cast<int64_t>(endTime_ - startTime_)));
}

// Applies the transform to the size and scales the resulting aspect ratio to the height. A quarter
// turn (0, 1, -1, 0) of 64 by 48 gives -48 / 64, hence the absolute value, and 84 at height 112.
double HXVideoTrimmerView::thumbnailWidth(CGSize natural, const CGAffineTransform& t, double height) {
  const double width = std::fabs((t.a * natural.width + t.c * natural.height) / (t.b * natural.width + t.d * natural.height)) * height;
  // A degenerate size would ask for unbounded frames (0) or give no usable size (infinite).
  return std::isfinite(width) && width > 0 ? width : 0;
}

void HXVideoTrimmerView::setAsset(std::shared_ptr<AVAsset> asset) {
  asset_ = std::move(asset);
  // Raised before the early returns, so that even a null asset makes frames still under way stale.
  const uint64_t generation = ++thumbnails_;
  auto strip = contentView();
  if (!strip) return;
  // Loops over a copy of the list, since removing a view changes the original.
  for (auto views = strip->subviews(); const auto& view : views) view->removeFromSuperview();
  if (imageGenerator_) imageGenerator_->cancelAllCGImageGeneration();
  imageGenerator_.reset();
  if (!asset_) return;
  int64_t count = maxImageCount_;
  const double h = strip->bounds().size.height, stripWidth = strip->bounds().size.width;
  const double scale = UIScreen::mainScreen().scale();
  const auto videos = asset_->tracksWithMediaType(AVMediaTypeVideo);
  // Square thumbnails are the fallback; a usable track size replaces both values below.
  double w = h;
  CGSize largest{h, h};
  const double trackWidth =
      videos.empty() ? 0 : thumbnailWidth(videos.front().naturalSize(), videos.front().preferredTransform, h * scale);
  if (trackWidth > 0) {
    w = trackWidth;
    largest = {w, h * scale};
  }
  // Asks for more frames when the usual number would not fill the strip: 15 of width 84 cover 1260
  // of 2000, so the count becomes 2000 / 84 + 1, cut to 24.
  if (w * static_cast<double>(count) < stripWidth) count = static_cast<int64_t>(stripWidth / w + 1);
  imageGenerator_ = AVAssetImageGenerator::assetImageGeneratorWithAsset(asset_);
  imageGenerator_->setMaximumSize(largest);
  imageGenerator_->setAppliesPreferredTrackTransform(true);

  const CMTime duration = asset_->duration();
  // An indefinite or invalid time has no usable seconds; 0 makes calcTime leave the labels alone.
  totalDuration_ = CMTIME_IS_NUMERIC(duration) ? CMTimeGetSeconds(duration) : 0;
  calcTime();
  std::vector<CMTime> times;
  // The integer division spaces the frames evenly from 0 and keeps the last one before the end:
  // 6000 units in 15 parts gives 0, 400 and so on up to 5600.
  for (int64_t i = 0; i < count; ++i) times.push_back(CMTimeMake(i * (duration.value / count), duration.timescale));
  const double step = stripWidth / static_cast<float>(count);
  // The view owns the generator, so a strong reference in its handler could keep both alive.
  std::weak_ptr<HXVideoTrimmerView> weak = selfAs<HXVideoTrimmerView>();
  imageGenerator_->generateCGImagesAsynchronouslyForTimes(
      times, [weak, times, step, generation](CMTime requested, std::shared_ptr<const CGImage> image, CMTime,
                                             AVAssetImageGeneratorResult result, std::optional<NSError>) {
        if (result != AVAssetImageGeneratorResult::Succeeded || !image) return;
        // The position comes from the requested time, not from the order of arrival, so a failed
        // frame leaves its own place empty without shifting the others.
        const auto at = std::find(times.begin(), times.end(), requested);
        const size_t index = static_cast<size_t>(at - times.begin());
        // Views may be touched on the main queue only, and the view can be gone by the time this
        // runs.
        DispatchQueue::main()->async([weak, image, index, step, generation] {
          if (auto self = weak.lock()) self->placeThumbnail(image, index, step, generation);
        });
      });
}

void HXVideoTrimmerView::placeThumbnail(const std::shared_ptr<const CGImage>& cgImage, size_t index, double step,
                                        uint64_t generation) {
  auto strip = contentView();
  if (generation != thumbnails_ || !strip) return;
  auto image = UIImage::imageWithCGImage(cgImage, UIScreen::mainScreen().scale());
  const double h = strip->bounds().size.height;
  const CGSize size = image->size();
  if (size.height <= 0) return;
  const double width = h / size.height * size.width;
  // Thumbnails wider than the step overlap, as with step 25 and width 74.7, where index 3 sits at
  // 75. Narrower ones are packed edge to edge instead of leaving gaps.
  auto view = std::make_shared<UIImageView>(CGRect{std::min(step, width) * static_cast<double>(index), 0, width, h});
  view->setImage(image);
  view->setContentMode(UIViewContentMode::ScaleAspectFit);
  view->layer()->setBorderColor(UIColor::blackColor());
  view->layer()->setBorderWidth(0.5);
  strip->addSubview(view);
}

// Handles at the strip's ends hang over the sides; without the second test a touch there would be
// turned away before reaching them.
bool HXVideoTrimmerView::pointInside(CGPoint point) const {
  if (UIView::pointInside(point)) return true;
  auto grid = gridView();
  return grid && grid->pointInside(point);
}

std::optional<Done> HXVideoTrimmerView::hx_videoTrimmerGridViewDidBeginResizing(HXVideoTrimmerGridView&) {
  // Keeps the view alive through calcTime should the delegate release it during the call.
  auto self = selfAs<HXVideoTrimmerView>();
  if (auto delegate = this->delegate()) delegate->hx_videoTrimmerViewDidBeginResizing(*this, gridRange());
  calcTime();
  return done;
}

std::optional<Done> HXVideoTrimmerView::hx_videoTrimmerGridViewDidResizing(HXVideoTrimmerGridView&) {
  auto self = selfAs<HXVideoTrimmerView>();
  // The delegate gets the new range before calcTime runs, so startTime and endTime still hold the
  // previous values during its call.
  if (auto delegate = this->delegate()) delegate->hx_videoTrimmerViewDidResizing(*this, gridRange());
  calcTime();
  return done;
}

std::optional<Done> HXVideoTrimmerView::hx_videoTrimmerGridViewDidEndResizing(HXVideoTrimmerGridView&) {
  auto self = selfAs<HXVideoTrimmerView>();
  if (auto delegate = this->delegate()) delegate->hx_videoTrimmerViewDidEndResizing(*this, gridRange());
  calcTime();
  return done;
}
