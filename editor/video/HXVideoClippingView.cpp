/*
 * Shows the video being edited, with the drawing and sticker layers over it, and plays its trimmed
 * range in a loop. The three layers sit in one zooming view, so they share the same frame and
 * scale. Setting an asset prepares the player, which calls back first with the AVPlayer for the
 * display and with the duration once it is ready; playing then starts. Range, rate, mute and audio
 * files are kept here as well as in the player, so they can be set before a player exists. The
 * delegate hears of play, pause and progress.
 */
#include "editor/video/HXVideoClippingView.h"

#include <cmath>

#include "editor/photo/brushes/HXDrawView.h"
#include "editor/photo/brushes/HXPaintBrush.h"
#include "editor/photo/common/HXRoundRect.h"
#include "editor/photo/common/UIViewHXMECommon.h"
#include "editor/photo/filters/HXFilter.h"
#include "editor/photo/stickers/HXStickerView.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "editor/video/HXDataFilterVideoView.h"
#include "editor/video/HXVideoClippingViewDelegate.h"
#include "editor/video/HXVideoPlayer.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVMakeRectWithAspectRatioInsideRect.h"
#include "platform/ui/UIScreen.h"

namespace {
// A sticker moved this far out of sight goes back to the centre.
constexpr double kStickerMargin = 44;
// The single-precision epsilon: a rate this close to 1 counts as 1.
constexpr double kRateEpsilon = 1.0 / (1 << 23);
}  // namespace

std::shared_ptr<HXVideoClippingView> HXVideoClippingView::initWithFrame(const CGRect& frame) {
  auto view = std::make_shared<HXVideoClippingView>(frame);
  view->setUp();
  return view;
}

// The player is paused and loses its delegate before it is released, so it does not call back into
// a view that is going away. The display is told to let go of the AVPlayer too, which stops its
// frame pulling even if something else still holds the display.
HXVideoClippingView::~HXVideoClippingView() {
  if (videoPlayer_) {
    videoPlayer_->pause();
    videoPlayer_->setDelegate(nullptr);
  }
  if (auto display = playerView_.lock()) display->setPlayer(nullptr);
  videoPlayer_.reset();
  clearProtocolxecutor(*this);
}

void HXVideoClippingView::setUp() {
  setBackgroundColor(UIColor::clearColor());
  setScrollEnabled(false);
  setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(selfAs<HXVideoClippingView>()));
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);

  auto zooming = std::make_shared<UIView>(bounds());
  zooming->setBackgroundColor(UIColor::clearColor());
  auto display = std::make_shared<HXDataFilterVideoView>(bounds());
  display->setContentMode(UIViewContentMode::ScaleAspectFit);
  auto draw = std::make_shared<HXDrawView>(bounds());
  draw->setBrush(std::make_shared<HXPaintBrush>());
  draw->setUserInteractionEnabled(false);
  auto sticker = HXStickerView::initWithFrame(bounds());
  std::weak_ptr<HXVideoClippingView> weak = selfAs<HXVideoClippingView>();
  // Answers true when the sticker lies wholly outside the visible area shrunk by the margin. With
  // 390 points visible from offset 0 the area spans x 44 to 346, so a sticker ending at x 40
  // counts as out of sight. The view is captured weakly because it holds the sticker layer, which
  // holds this closure.
  sticker->setMoveCenter([weak](CGRect rect) {
    auto view = weak.lock();
    auto zv = view ? view->zoomingView() : nullptr;
    if (!zv) return false;
    const CGRect moved = view->convertRectFrom(rect, zv.get());
    // The frame is measured in the superview, while the sticker's rect is in this view's own
    // coordinates. The transform swaps the sides for a quarter turn: 300 by 200 becomes 200 by
    // 300.
    const CGSize shown = CGRectApplyAffineTransform(CGRect{{0, 0}, view->frame().size}, view->transform()).size;
    const CGRect visible = CGRectInset(CGRect{view->contentOffset(), shown}, kStickerMargin, kStickerMargin);
    return !CGRectIntersectsRect(moved, visible);
  });
  zooming->addSubview(display);
  zooming->addSubview(draw);
  zooming->addSubview(sticker);
  addSubview(zooming);
  zoomingView_ = zooming;
  playerView_ = display;
  drawView_ = draw;
  stickerView_ = sticker;
  setHx_displayView(*this, display);
  setHx_drawView(*this, draw);
  setHx_stickerView(*this, sticker);
}

std::optional<std::shared_ptr<UIView>> HXVideoClippingView::viewForZoomingInScrollView(UIScrollView&) {
  return zoomingView();
}

// The first call creates the player; later ones give it the new asset. Audio files and a rate
// chosen earlier were only stored, so they are handed over after the asset. The view then takes
// the video's aspect ratio within `originalRect_`: 1920 by 1080 in 390 by 844 gives 390 by about
// 219, centred.
void HXVideoClippingView::setVideoAsset(const std::shared_ptr<AVAsset>& asset, const std::shared_ptr<UIImage>& placeholder) {
  asset_ = asset;
  auto display = playerView();
  if (display) display->setImageByUIImage(placeholder);
  if (!videoPlayer_) {
    videoPlayer_ = HXVideoPlayer::init();
    videoPlayer_->setDelegate(std::static_pointer_cast<HXVideoPlayerDelegate>(selfAs<HXVideoClippingView>()));
  }
  videoPlayer_->setAsset(asset);
  if (!audioUrls_.empty()) videoPlayer_->setAudioUrls(audioUrls_);
  if (rateWasSet()) videoPlayer_->setRate(rate_);

  auto zooming = zoomingView();
  CGSize size = videoPlayer_->size();
  // Without a usable video size the zooming view's present size stands in. The negated comparisons
  // also catch NaN.
  if (!(size.width > 0) || !(size.height > 0)) size = zooming ? zooming->bounds().size : CGSize{};
  setFrame(HXRoundRect(AVMakeRectWithAspectRatioInsideRect(size, originalRect_)));
  if (!zooming) return;
  zooming->setFrame(CGRect{{0, 0}, frame().size});
  // The layers must share the same bounds, or drawings and stickers would no longer lie where they
  // belong on the picture.
  for (const auto& layer : std::vector<std::shared_ptr<UIView>>(zooming->subviews())) layer->setFrame(zooming->bounds());
}

void HXVideoClippingView::setCropRect(const CGRect& rect) {
  cropRect_ = rect;
  setFrame(rect);
  const CGRect turned = CGRectApplyAffineTransform(originalRect_, transform());
  if (!(turned.size.width > 0) || !(turned.size.height > 0)) return;
  // The larger ratio makes the content cover the whole crop rect. An unturned 300 by 200 original
  // in a 150 by 150 crop has ratios 0.5 and 0.75; 0.75 gives 225 by 150, while 0.5 would leave the
  // height short.
  const double scale = std::max(rect.size.width / turned.size.width, rect.size.height / turned.size.height);
  // A scroll view clamps its zoom to the two limits, so they are moved before the zoom itself;
  // being equal, they also pin it.
  setMinimumZoomScale(scale);
  setMaximumZoomScale(scale);
  setZoomScale(scale);
}

// Remembers the range for cancel(), which goes back to the last saved or restored one. Only the
// two times are covered, not the rate or the audio.
void HXVideoClippingView::save() {
  old_startTime_ = startTime_;
  old_endTime_ = endTime_;
}

void HXVideoClippingView::cancel() {
  startTime_ = old_startTime_;
  endTime_ = old_endTime_;
}

// Starts from the beginning of the range, not from where the player was paused. The delegate is
// told even when there is no player yet.
void HXVideoClippingView::playVideo() {
  if (videoPlayer_) {
    videoPlayer_->play();
    videoPlayer_->seekToTime(startTime_);
  }
  if (auto d = clipDelegate()) d->hx_videoClippingViewPlay(*this);
}

void HXVideoClippingView::pauseVideo() {
  if (videoPlayer_) videoPlayer_->pause();
  if (auto d = clipDelegate()) d->hx_videoClippingViewPause(*this);
}

void HXVideoClippingView::replayVideo() {
  if (!videoPlayer_) return;
  videoPlayer_->resetDisplay();
  if (!videoPlayer_->isPlaying()) playVideo();
  else videoPlayer_->seekToTime(startTime_);
}

void HXVideoClippingView::resetVideoDisplay() {
  if (videoPlayer_) {
    videoPlayer_->pause();
    videoPlayer_->resetDisplay();
    videoPlayer_->seekToTime(startTime_);
  }
  if (auto d = clipDelegate()) d->hx_videoClippingViewPause(*this);
}

// Kept in a field as well, because HXVideoPlayerReadyToPlay applies it again to the newly prepared
// player.
void HXVideoClippingView::muteOriginalVideo(bool mute) {
  muteOriginal_ = mute;
  if (videoPlayer_) videoPlayer_->setMuteOriginalSound(mute);
}

float HXVideoClippingView::rate() const {
  const float playing = videoPlayer_ ? videoPlayer_->rate() : 0;
  // A player that reports 0, or no player, reads as normal speed, so the saved range data does not
  // carry a rate of 0.
  return playing == 0 ? 1 : playing;
}

void HXVideoClippingView::setRate(float rate) {
  rate_ = rate;
  if (videoPlayer_) videoPlayer_->setRate(rate);
}

// Zero or less counts as no rate chosen, and so does 1. A rate of 0.5 differs from 1 by 0.5 and is
// passed to a new player and saved.
bool HXVideoClippingView::rateWasSet() const { return rate_ > 0 && std::fabs(double(rate_) - 1) >= kRateEpsilon; }

bool HXVideoClippingView::isPlaying() const { return videoPlayer_ && videoPlayer_->isPlaying(); }

void HXVideoClippingView::setAudioMix(const std::vector<std::string>& urls) {
  audioUrls_ = urls;
  if (videoPlayer_) videoPlayer_->setAudioUrls(urls);
}

void HXVideoClippingView::seekToTime(double seconds) {
  if (videoPlayer_) videoPlayer_->seekToTime(seconds);
}

void HXVideoClippingView::beginScrubbing() {
  isScrubbing_ = true;
  if (videoPlayer_) videoPlayer_->beginScrubbing();
}

void HXVideoClippingView::endScrubbing() {
  isScrubbing_ = false;
  if (videoPlayer_) videoPlayer_->endScrubbing();
}

// ---- export ----

bool HXVideoClippingView::hasWatermark() const {
  auto draw = drawView();
  auto sticker = stickerView();
  return (draw && draw->canUndo()) || (sticker && !sticker->subviews().empty());
}

// Builds a separate view holding still pictures of the edited layers, with the drawing below the
// stickers as on screen. Edits made afterwards do not show in it. It has the zooming view's own
// bounds, so positions match the unzoomed layers. Null when nothing was drawn or placed.
std::shared_ptr<UIView> HXVideoClippingView::overlayView() const {
  if (!hasWatermark()) return nullptr;
  auto zooming = zoomingView();
  auto overlay = std::make_shared<UIView>(CGRect{{0, 0}, zooming ? zooming->bounds().size : CGSize{}});
  overlay->setBackgroundColor(UIColor::clearColor());
  overlay->setUserInteractionEnabled(false);
  auto addCapture = [&overlay](UIView& layer) {
    auto shown = std::make_shared<UIView>(overlay->bounds());
    shown->setBackgroundColor(UIColor::clearColor());
    shown->layer()->setContents(HXME_captureImage(layer));
    overlay->addSubview(shown);
  };
  if (auto draw = drawView(); draw && draw->canUndo()) addCapture(*draw);
  if (auto sticker = stickerView(); sticker && !sticker->subviews().empty()) addCapture(*sticker);
  return overlay;
}

std::shared_ptr<HXFilter> HXVideoClippingView::filter() const {
  auto display = playerView();
  return display ? display->filter() : nullptr;
}

// ---- edit state ----

std::optional<HXVideoClippingViewPhotoEditData> HXVideoClippingView::photoEditData() const {
  HXVideoClippingViewPhotoEditData data;
  if (auto draw = drawView()) data.HXVideoCLippingViewData_draw = draw->data();
  if (auto sticker = stickerView()) data.HXVideoCLippingViewData_sticker = sticker->data();
  if (auto display = playerView()) data.HXVideoCLippingViewData_filter = display->data();
  // The range is saved only when it differs from the whole video at normal speed. For a 10 s
  // video, 0 to 10 at rate 1 saves nothing, while 2 to 10, or 0 to 10 at rate 2, saves the start,
  // end and rate together.
  if (startTime_ > 0 || endTime_ < totalDuration_ || rateWasSet())
    data.HXVideoCLippingViewData = HXVideoClippingViewRangeData{startTime_, endTime_, rate()};
  if (!data.HXVideoCLippingViewData_draw && !data.HXVideoCLippingViewData_sticker &&
      !data.HXVideoCLippingViewData_filter && !data.HXVideoCLippingViewData)
    return std::nullopt;
  return data;
}

void HXVideoClippingView::setPhotoEditData(const std::optional<HXVideoClippingViewPhotoEditData>& data) {
  if (!data) return;
  if (const auto& range = data->HXVideoCLippingViewData) {
    // The saved copy is set too, so a later cancel() returns to the restored range. This works
    // before the player is ready, since a non-zero end is kept then.
    startTime_ = old_startTime_ = range->HXVideoCLippingViewData_startTime;
    endTime_ = old_endTime_ = range->HXVideoCLippingViewData_endTime;
    setRate(range->HXVideoCLippingViewData_rate);
  }
  if (auto draw = drawView()) draw->setData(data->HXVideoCLippingViewData_draw);
  if (auto sticker = stickerView()) sticker->setData(data->HXVideoCLippingViewData_sticker);
  if (auto display = playerView()) display->setData(data->HXVideoCLippingViewData_filter);
}

// ---- the player ----

std::optional<Done> HXVideoClippingView::HXVideoPlayerLayerDisplay(HXVideoPlayer& player,
                                                                   const std::shared_ptr<AVPlayer>& avplayer) {
  // The seek is asked for before the display gets the player, so a trimmed video is already headed
  // for its start when frames begin to be pulled.
  if (startTime_ > 0) player.seekToTime(startTime_);
  if (auto display = playerView()) display->setPlayer(avplayer);
  return done;
}

std::optional<Done> HXVideoClippingView::HXVideoPlayerReadyToPlay(HXVideoPlayer& player, double duration) {
  // Holds the view until the method returns, as a delegate call may drop its last other owner.
  auto self = selfAs<HXVideoClippingView>();
  // An end of 0 means that no range was set yet, so the whole video is taken; a restored end
  // stays.
  if (endTime_ == 0) endTime_ = duration;
  totalDuration_ = duration;
  player.setMuteOriginalSound(muteOriginal_);
  // Playing starts first, so the delegate hears of play before it hears of ready.
  playVideo();
  if (auto d = clipDelegate()) d->hx_videoClippingViewReadyToPlay(*this);
  return done;
}

std::optional<Done> HXVideoClippingView::HXVideoPlayerPlayDidReachEnd(HXVideoPlayer&) {
  auto self = selfAs<HXVideoClippingView>();
  if (auto d = clipDelegate()) d->hx_videoClippingViewPlayToEndTime(*this);
  // Loops a range that reaches the video's real end; an earlier end is caught in
  // HXVideoPlayerSyncScrub.
  playVideo();
  return done;
}

std::optional<Done> HXVideoClippingView::HXVideoPlayerFailedToPrepare(HXVideoPlayer&, const NSError& error) {
  if (auto d = clipDelegate()) d->hx_videoClippingViewFailedToPrepare(*this, error);
  return done;
}

std::optional<Done> HXVideoClippingView::HXVideoPlayerSyncScrub(HXVideoPlayer&, double duration) {
  // While the user scrubs, the player's time reports are dropped: they neither move the delegate's
  // progress nor restart the range.
  if (isScrubbing_) return done;
  // For a range of 2 to 5 s, a report of 5.0 still goes to the delegate and 5.1 starts again at 2.
  // That late report is not passed on, so progress does not run past the end.
  if (endTime_ > 0 && duration > endTime_) {
    playVideo();  // the range starts again
    return done;
  }
  if (auto d = clipDelegate()) d->hx_videoClippingView(*this, duration);
  return done;
}

std::optional<double> HXVideoClippingView::HXVideoPlayerSyncScrubProgressWidth(HXVideoPlayer&) {
  if (auto d = clipDelegate())
    if (auto width = d->hx_videoClippingViewProgressWidth(*this)) return width;
  // Used when there is no delegate or it gives no width.
  return UIScreen::mainScreen().bounds().size.width;
}
