/*
 * Shows the current item of an AVPlayer by pulling decoded pictures on a display link and handing
 * them to the image view as CIImages. Setting a player observes its current item, and once that
 * item is ready to play a video output is attached and the link starts. The link is paused while
 * no new pictures are expected and resumes when the output announces a change. Observers and
 * callbacks run on the main thread, and the view must be owned by a shared pointer before a player
 * is set.
 */
#include "editor/video/HXFilterVideoView.h"

#include <algorithm>
#include <cmath>

#include "editor/photo/filters/HXWeakSelectorTarget.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThreadCheck.h"
#include "platform/graphics/CIImage.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVPlayer.h"
#include "platform/ui/CADisplayLink.h"

namespace {
// Square sizes count as not landscape. A 0x0 size gives NaN, which also compares false.
bool isLandscape(CGSize size) { return std::fabs(size.width) / std::fabs(size.height) > 1; }
}  // namespace

HXFilterVideoView::HXFilterVideoView() : HXFilterVideoView(CGRectZero) {}

HXFilterVideoView::HXFilterVideoView(const CGRect& frame) : HXFilterImageView(frame) {}

HXFilterVideoView::~HXFilterVideoView() {
  // What setPlayer(nullptr) does, without reaching for this object's own shared pointer.
  if (player_) player_->removeObserver(this);
  if (observedItem_) {
    observedItem_->removeObserver(this);
    if (videoOutput_) observedItem_->removeOutput(videoOutput_);
  }
  if (displayLink_) displayLink_->invalidate();
}

CGAffineTransform HXFilterVideoView::uprightTransformForTrackTransform(const CGAffineTransform& t) {
  // The track's transform turns the coded picture upright with y pointing down; filter
  // space has y up, so the turn runs the other way round.
  return CGAffineTransform{t.a, -t.b, -t.c, t.d, 0, 0};
}

void HXFilterVideoView::setPlayer(const std::shared_ptr<AVPlayer>& player) {
  VEXO_DCHECK_MAIN_THREAD();
  if (player == player_) return;
  suspendDisplay();
  if (player_) player_->removeObserver(this, "currentItem");
  player_ = player;
  if (player_) {
    std::weak_ptr<HXFilterVideoView> weak = selfAs<HXFilterVideoView>();
    player_->addObserver(this, "currentItem", [weak](const std::string&) {
      if (auto self = weak.lock()) self->observeCurrentItem();
    });
    // One link serves successive players. It has to exist before observeCurrentItem() below,
    // because setUpVideoOutput() does nothing without it.
    if (!displayLink_) {
      auto proxy = HXWeakSelectorTarget::initWithTarget(selfAs<HXFilterVideoView>(), &HXFilterVideoView::willRenderFrame);
      // The closure keeps only a raw pointer to the proxy, so it relies on the link holding the
      // target passed beside it.
      displayLink_ = CADisplayLink::displayLinkWithTarget(proxy, [proxy = proxy.get()](CADisplayLink& link) {
        proxy->handleSelector(link);
      });
      displayLink_->addToMainRunLoop();
      // Pauses the new link too; it runs once an output is attached.
      suspendDisplay();
    }
  } else if (displayLink_) {
    displayLink_->invalidate();
    displayLink_.reset();
  }
  observeCurrentItem();
}

void HXFilterVideoView::observeCurrentItem() {
  // The old output must go first: setUpVideoOutput() returns early while one is set, so the new
  // item would never get its own.
  if (observedItem_) {
    observedItem_->removeObserver(this, "status");
    detachVideoOutput(observedItem_);
    observedItem_.reset();
  }
  auto item = player_ ? player_->currentItem() : nullptr;
  if (!item) return;
  observedItem_ = item;
  std::weak_ptr<HXFilterVideoView> weak = selfAs<HXFilterVideoView>();
  item->addObserver(this, "status", [weak](const std::string&) {
    // Item changes are applied on the main queue already.
    auto self = weak.lock();
    if (self && self->player_) self->setUpVideoOutput(self->player_->currentItem());
  });
  // Covers an item that is already ready, whose status may not change again.
  setUpVideoOutput(item);
}

void HXFilterVideoView::setUpVideoOutput(const std::shared_ptr<AVPlayerItem>& item) {
  if (!item || !displayLink_ || videoOutput_ || item->status() != AVPlayerItemStatus::ReadyToPlay) return;
  CGAffineTransform transform = CGAffineTransformIdentity;
  CVPixelBufferSize size;
  const auto tracks = item->asset() ? item->asset()->tracksWithMediaType(AVMediaTypeVideo) : std::vector<AVAssetTrack>{};
  if (!tracks.empty()) {
    const AVAssetTrack& track = tracks.front();
    transform = uprightTransformForTrackTransform(track.preferredTransform);
    const CGRect coded = CGRectMake(0, 0, track.naturalWidth, track.naturalHeight);
    // Adds a quarter turn when picture and view differ in orientation: a 1920x1080 picture in a
    // 375x667 view is turned and fills it as 1080x1920.
    if (autoRotate_ && isLandscape(CGRectApplyAffineTransform(coded, transform).size) != isLandscape(frame().size))
      transform = CGAffineTransformRotate(transform, M_PI_2);
    size = pictureSizeShown(coded.size, CGRectApplyAffineTransform(coded, transform).size);
  }
  videoOutput_ =
      AVPlayerItemVideoOutput::initWithPixelBufferAttributes(kCVPixelFormatType_420YpCbCr8BiPlanarFullRange, size);
  videoOutput_->setDelegate(selfAs<HXFilterVideoView>(), DispatchQueue::main());
  videoOutput_->setSuppressesPlayerRendering(shouldSuppressPlayerRendering_);
  item->addOutput(videoOutput_);
  displayLink_->setPaused(false);
  setPreferredCIImageTransform(transform);
}

CVPixelBufferSize HXFilterVideoView::pictureSizeShown(CGSize coded, CGSize upright) const {
  // A picture larger than the view's pixels is decoded straight to the size it is drawn at,
  // instead of converted and filtered whole and then reduced each frame.
  const double k = std::min(bounds().size.width * contentScaleFactor() / std::fabs(upright.width),
                            bounds().size.height * contentScaleFactor() / std::fabs(upright.height));
  // The negated tests also catch NaN from empty sizes. An empty result asks for no reduction.
  if (!(k > 0) || !(k < 1)) return {};
  // Even sides keep the 4:2:0 planes whole.
  const auto side = [k](double length) { return std::max(2, 2 * int(std::lround(length * k / 2))); };
  return {side(coded.width), side(coded.height)};
}

void HXFilterVideoView::detachVideoOutput(const std::shared_ptr<AVPlayerItem>& item) {
  if (!videoOutput_) return;
  const auto& outputs = item->outputs();
  // The item may no longer hold the output, so it is looked up before being removed.
  if (std::find(outputs.begin(), outputs.end(), videoOutput_) != outputs.end()) item->removeOutput(videoOutput_);
  videoOutput_->setDelegate(nullptr, nullptr);
  videoOutput_.reset();
}

void HXFilterVideoView::setShouldSuppressPlayerRendering(bool suppress) {
  // Kept for outputs created later as well as applied to the present one.
  shouldSuppressPlayerRendering_ = suppress;
  if (videoOutput_) videoOutput_->setSuppressesPlayerRendering(suppress);
}

void HXFilterVideoView::suspendDisplay() {
  // The request comes with the pause because its callback, outputMediaDataWillChange(), is what
  // restarts the link.
  if (videoOutput_) videoOutput_->requestNotificationOfMediaDataChangeWithAdvanceInterval(0.1);
  if (displayLink_) displayLink_->setPaused(true);
}

void HXFilterVideoView::outputMediaDataWillChange(AVPlayerItemVideoOutput&) {
  if (displayLink_) displayLink_->setPaused(false);
}

void HXFilterVideoView::willRenderFrame(CADisplayLink& sender) { renderVideo(sender); }

void HXFilterVideoView::renderVideo(CADisplayLink& sender) {
  if (!videoOutput_) return;
  // Aims at the coming refresh, one frame after the link's timestamp, since that is when the
  // picture will be seen.
  const CMTime itemTime = videoOutput_->itemTimeForHostTime(sender.timestamp() + sender.duration());
  // Ticks without a new picture end here; a 30 fps video on a 60 Hz screen needs only about every
  // second one.
  if (!videoOutput_->hasNewPixelBufferForItemTime(itemTime)) return;
  auto buffer = videoOutput_->copyPixelBufferForItemTime(itemTime);
  auto image = buffer ? CIImage::imageWithCVPixelBuffer(*buffer) : nullptr;
  if (!image) return;  // the last picture stays
  // The time is set before the image so that it already belongs to the picture being set.
  setCIImageTime(CMTimeGetSeconds(itemTime));
  setCIImage(image);
}

// Reverse playback has a negative rate and therefore does not count as playing.
bool HXFilterVideoView::isPlaying() const { return player_ && player_->rate() > 0; }

double HXFilterVideoView::itemDuration() const {
  auto item = player_ ? player_->currentItem() : nullptr;
  return item ? item->duration() : 0;
}

double HXFilterVideoView::playableDuration() const {
  auto item = player_ ? player_->currentItem() : nullptr;
  if (!item || item->status() == AVPlayerItemStatus::Failed) return 0;
  double total = 0;
  // Sums the loaded ranges even when there are gaps between them: 0 to 10 s and 30 to 35 s give
  // 15, not a position up to which playback can run.
  for (const auto& range : item->loadedTimeRanges()) total += CMTimeGetSeconds(range.duration);
  return total;
}
