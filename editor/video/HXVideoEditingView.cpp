/*
 * Joins the player surface and the trimmer strip into one editing screen and exports the result.
 * The trim range lives in the clipping view in seconds, while the trimmer knows it as points of
 * its own width, so the code here converts both ways. Player events arrive through the clipping
 * view's delegate calls, and handle drags go back down through applyTrimmerRange. The sound list
 * is kept here, applied to the player for playback and read again for the export. Conversions need
 * the video's total duration, so trim mode entered earlier is completed by the ready callback.
 */
#include "editor/video/HXVideoEditingView.h"

#include <cmath>
#include <ctime>
#include <filesystem>

#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "editor/video/HXAudioItem.h"
#include "editor/video/HXFilterVideoExportSession.h"
#include "editor/video/HXVideoClippingView.h"
#include "editor/video/HXVideoEditingPlayerDelegate.h"
#include "editor/video/HXVideoTrimmerView.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/SystemLog.h"
#include "platform/media/AVAsset.h"
#include "platform/media/AVMakeRectWithAspectRatioInsideRect.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVURLAsset.h"
#include "platform/runtime/NSUUID.h"
#include "platform/ui/UIPinchGestureRecognizer.h"

namespace {
constexpr double kAnimation = 0.25;
constexpr double kTrimmerHeight = 80;

// The last component of a path, trailing slashes aside.
std::string lastPathComponent(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // "/a/b.mov/" gives "b.mov". A lone "/" gives an empty string, for which exportBaseName falls
  // back to a UUID.
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file URL of the path; '%' is the one byte the platform's readers decode.
std::string fileURLOf(const std::string& path) {
  std::string url = "file://";
  for (char c : path) url += c == '%' ? std::string("%25") : std::string(1, c);
  return url;
}
}  // namespace

// Two steps, because setUp passes a shared pointer to this view to its children as their delegate,
// and none exists while the constructor runs.
std::shared_ptr<HXVideoEditingView> HXVideoEditingView::initWithFrame(const CGRect& frame) {
  auto view = std::make_shared<HXVideoEditingView>(frame);
  view->setUp();
  return view;
}

// A running export is cancelled with the view. Its handler holds the view weakly, so it cannot
// touch a half-destroyed object.
HXVideoEditingView::~HXVideoEditingView() {
  if (exportSession_) exportSession_->cancelExport();
  clearProtocolxecutor(*this);
}

void HXVideoEditingView::setUp() {
  setBackgroundColor(UIColor::blackColor());
  auto self = selfAs<HXVideoEditingView>();
  auto clipping = HXVideoClippingView::initWithFrame(bounds());
  clipping->setClipDelegate(std::static_pointer_cast<HXVideoClippingViewDelegate>(self));
  addSubview(clipping);
  clippingView_ = clipping;
  const CGSize size = bounds().size;
  auto trimmer = HXVideoTrimmerView::create(
      CGRectMake(50, size.height - kTrimmerHeight - editToolbarDefaultHeight_ - 10, size.width - 100, kTrimmerHeight));
  // The strip appears only in trim mode; setIsClipping shows and hides it.
  trimmer->setHidden(true);
  trimmer->setDelegate(std::static_pointer_cast<HXVideoTrimmerViewDelegate>(self));
  addSubview(trimmer);
  trimmerView_ = trimmer;
  setHx_protocolxecutor(*this, clipping);
  setDrawLineWidth(*this, 5);
  setScreenScale(*this, 1);
}

// Places only the trimmer. The clipping view's frame is left alone because setClippingRect decides
// it, and a layout pass must not undo the trim rectangle.
void HXVideoEditingView::layoutSubviews() {
  UIView::layoutSubviews();
  auto trimmer = trimmerView();
  if (!trimmer) return;
  const CGSize size = bounds().size;
  const double h = editToolbarDefaultHeight_ + safeAreaInsets().bottom;
  // With a height of 800, a toolbar of 44 and a bottom inset of 34, the strip's top is at 800 - 80
  // - 78 - 10 = 632.
  trimmer->setFrame(CGRectMake(50, size.height - kTrimmerHeight - h - 10, size.width - 100, kTrimmerHeight));
}

// In trim mode a touch that lands on this view itself, and not on a subview, goes to the trimmer,
// so a finger just beside the strip can still take a handle.
std::shared_ptr<UIView> HXVideoEditingView::hitTest(CGPoint point) {
  auto hit = UIView::hitTest(point);
  if (isClipping_ && hit.get() == this)
    if (auto trimmer = trimmerView()) return trimmer;
  return hit;
}

// Trim mode refuses every recognizer asked about here. While drawing, splash or stickers are
// active only a pinch gets the touch, so one-finger gestures do not compete with the tool;
// otherwise all do.
std::optional<bool> HXVideoEditingView::gestureRecognizer(UIGestureRecognizer& recognizer, UITouch&) {
  if (isClipping_) return false;
  const bool editing = drawEnable(*this) || splashEnable(*this) || stickerEnable(*this);
  return !editing || dynamic_cast<UIPinchGestureRecognizer*>(&recognizer) != nullptr;
}

// ---- video and sound ----

void HXVideoEditingView::setVideoAsset(const std::shared_ptr<AVAsset>& asset, const std::shared_ptr<UIImage>& placeholder) {
  // A list that was set or restored before the video is kept; only a missing one becomes the
  // single default item.
  if (!audioUrls_) audioUrls_ = AudioItems{HXAudioItem::defaultAudioItem()};
  asset_ = asset;
  if (auto clipping = clippingView()) clipping->setVideoAsset(asset, placeholder);
}

// Splits the list in two: the original item decides the mute flag, the other enabled items with a
// URL become extra tracks. Without an original item the video's sound stays on. The list is stored
// before the clipping view is checked, since photoEditData and the export read it too.
void HXVideoEditingView::setAudioUrls(const AudioItems& items) {
  audioUrls_ = items;
  std::vector<std::string> urls;
  bool mute = false;
  for (const auto& item : items) {
    if (item->isOriginal()) mute = !item->isEnable();  // with several, the last decides
    else if (item->isEnable() && item->url()) urls.push_back(*item->url());
  }
  auto clipping = clippingView();
  if (!clipping) return;
  clipping->setAudioMix(urls);
  clipping->muteOriginalVideo(mute);
}

float HXVideoEditingView::rate() const {
  auto clipping = clippingView();
  return clipping ? clipping->rate() : 1;
}

void HXVideoEditingView::setRate(float rate) {
  if (auto clipping = clippingView()) clipping->setRate(rate);
}

void HXVideoEditingView::playVideo() {
  if (auto clipping = clippingView()) clipping->playVideo();
}

void HXVideoEditingView::pauseVideo() {
  if (auto clipping = clippingView()) clipping->pauseVideo();
}

void HXVideoEditingView::resetVideoDisplay() {
  if (auto clipping = clippingView()) clipping->resetVideoDisplay();
}

// ---- trim mode ----

UIEdgeInsets HXVideoEditingView::refer_clippingInsets() const {
  // Order is top, left, bottom, right; the larger bottom inset keeps the video clear of the
  // trimmer and the toolbar.
  return UIEdgeInsets{20, 20, editToolbarDefaultHeight_ + kTrimmerHeight + 20, 20};
}

CGRect HXVideoEditingView::refer_clippingRect() const { return UIEdgeInsetsInsetRect(bounds(), refer_clippingInsets()); }

void HXVideoEditingView::setClippingRect(const CGRect& rect) {
  clippingRect_ = rect;
  if (auto clipping = clippingView()) clipping->setCropRect(rect);
}

void HXVideoEditingView::showRangeInTrimmer() {
  auto clipping = clippingView();
  auto trimmer = trimmerView();
  if (!clipping || !trimmer || !(clipping->totalDuration() > 0)) return;
  // Seconds to whole points. For a 7 second video on a 300 point strip, the range 2 to 5 starts at
  // 85 (85.7 cut) and is 129 long (214.3 - 85, cut). Taking the length from the cut location keeps
  // the right edge within a point of the true end.
  const double total = clipping->totalDuration(), width = trimmer->frame().size.width;
  const double location = std::trunc(clipping->startTime() / total * width);
  const double length = std::trunc(clipping->endTime() / total * width - location);
  // Clamped first, because a negative double must not be converted to an unsigned size.
  trimmer->setGridRange(NSRange{size_t(std::max(0.0, location)), size_t(std::max(0.0, length))}, false);
}

void HXVideoEditingView::setIsClipping(bool clipping, bool animated) {
  auto view = clippingView();
  auto trimmer = trimmerView();
  if (!view || !trimmer) return;
  // Saving on entry gives cancelClipping a range to return to; saving on exit accepts the current
  // one. With no duration yet this is skipped, and hx_videoClippingViewReadyToPlay does it once
  // the length is known.
  if (view->totalDuration() > 0) {
    view->save();
    view->replayVideo();
    showRangeInTrimmer();
  }
  isClipping_ = clipping;
  // Animation blocks may run after the view or the strip is gone, so they hold both weakly.
  std::weak_ptr<HXVideoEditingView> weak = selfAs<HXVideoEditingView>();
  std::weak_ptr<HXVideoTrimmerView> weakTrimmer = trimmer;
  if (clipping) {
    // The frame's size serves only as an aspect ratio. A 400 by 200 frame in a 360 by 500 area
    // becomes 360 by 180, centred.
    const CGRect rect = AVMakeRectWithAspectRatioInsideRect(view->frame().size, refer_clippingRect());
    // Runs once the strip is in place, after the animation if there is one, and leaves a trimmer
    // that already has an asset untouched.
    auto giveAsset = [weak, weakTrimmer](bool) {
      auto self = weak.lock();
      auto t = weakTrimmer.lock();
      if (self && t && !t->asset()) t->setAsset(self->asset_);
    };
    trimmer->setHidden(false);
    if (animated) {
      trimmer->setAlpha(0);
      UIView::animateWithDuration(kAnimation, [weak, weakTrimmer, rect] {
        if (auto self = weak.lock()) self->setClippingRect(rect);
        if (auto t = weakTrimmer.lock()) t->setAlpha(1);
      }, giveAsset);
    } else {
      setClippingRect(rect);
      trimmer->setAlpha(1);
      giveAsset(true);
    }
    return;
  }
  const CGRect rect = AVMakeRectWithAspectRatioInsideRect(view->frame().size, bounds());
  if (animated) {
    UIView::animateWithDuration(kAnimation, [weak, weakTrimmer, rect] {
      if (auto self = weak.lock()) self->setClippingRect(rect);
      if (auto t = weakTrimmer.lock()) t->setAlpha(0);
    }, [weakTrimmer](bool) {
      // Alpha returns to 1 only after hiding, so the faded strip does not flash back.
      if (auto t = weakTrimmer.lock()) t->setHidden(true), t->setAlpha(1);
    });
  } else {
    setClippingRect(rect);
    trimmer->setHidden(true);
  }
}

// The saved range must be restored first: setIsClipping saves and replays whatever range is
// current, and would otherwise keep the abandoned one.
void HXVideoEditingView::cancelClipping(bool animated) {
  if (auto clipping = clippingView()) clipping->cancel();
  setIsClipping(false, animated);
}

// ---- the clipping view's player ----

std::optional<Done> HXVideoEditingView::hx_videoClippingViewReadyToPlay(HXVideoClippingView& clipping) {
  auto trimmer = trimmerView();
  const double total = clipping.totalDuration();
  if (!trimmer || !(total > 0)) return done;
  const double width = trimmer->frame().size.width;
  // Duration limits become handle distances: a minimum of 2 seconds in a 60 second video on a 300
  // point strip is 10 points.
  trimmer->setControlMinWidth(width * minClippingDuration_ / total);
  if (maxClippingDuration_ > 0) {
    trimmer->setControlMaxWidth(width * maxClippingDuration_ / total);
    // A range over the maximum loses the excess at its end: 5 to 40 with a maximum of 15 has an
    // excess of 20 and becomes 5 to 20. A maximum of 0 or less means no limit.
    const double excess = clipping.endTime() - clipping.startTime() - maxClippingDuration_;
    if (excess > 0) clipping.setEndTime(std::max(clipping.startTime(), clipping.endTime() - excess));
  }
  // Completes a trim mode that was entered before the duration was known.
  if (isClipping_) {
    clipping.save();
    showRangeInTrimmer();
  }
  return done;
}

std::optional<Done> HXVideoEditingView::hx_videoClippingViewFailedToPrepare(HXVideoClippingView&, const NSError& error) {
  if (auto d = playerDelegate()) d->hx_videoEditingViewFailedToPrepare(*this, error);
  return done;
}

std::optional<Done> HXVideoEditingView::hx_videoClippingView(HXVideoClippingView& clipping, double duration) {
  auto trimmer = trimmerView();
  const double total = clipping.totalDuration();
  // Position 0 is shown as the start of the range, so the indicator does not jump to the strip's
  // left edge.
  if (trimmer && total > 0) trimmer->setProgress((duration == 0 ? clipping.startTime() : duration) / total);
  return done;
}

std::optional<double> HXVideoEditingView::hx_videoClippingViewProgressWidth(HXVideoClippingView&) {
  auto trimmer = trimmerView();
  return trimmer ? trimmer->frame().size.width : 0;
}

std::optional<Done> HXVideoEditingView::hx_videoClippingViewPlay(HXVideoClippingView&) {
  if (auto d = playerDelegate()) d->hx_videoEditingViewPlay(*this);
  return done;
}

std::optional<Done> HXVideoEditingView::hx_videoClippingViewPause(HXVideoClippingView&) {
  if (auto d = playerDelegate()) d->hx_videoEditingViewPause(*this);
  return done;
}

std::optional<Done> HXVideoEditingView::hx_videoClippingViewPlayToEndTime(HXVideoClippingView&) {
  if (auto d = playerDelegate()) d->hx_videoEditingViewPlayToEndTime(*this);
  return done;
}

// ---- the trimmer ----

void HXVideoEditingView::applyTrimmerRange(NSRange range) {
  auto clipping = clippingView();
  auto trimmer = trimmerView();
  if (!clipping || !trimmer) return;
  // The reverse of showRangeInTrimmer: on a 300 point strip and a 60 second video, location 50 and
  // length 100 give 10 to 30 seconds.
  const double width = trimmer->frame().size.width, total = clipping->totalDuration();
  if (!(width > 0)) return;
  const double start = double(range.location) / width * total;
  const double end = double(range.location + range.length) / width * total;
  // Shows the frame under the moving handle, so it must compare with the old start before that is
  // overwritten. An unchanged location yields exactly the same number, which means the right
  // handle moved and the end is shown.
  clipping->seekToTime(start == clipping->startTime() ? end : start);
  clipping->setStartTime(start);
  clipping->setEndTime(end);
}

std::optional<Done> HXVideoEditingView::hx_videoTrimmerViewDidBeginResizing(HXVideoTrimmerView& trimmer, NSRange range) {
  auto clipping = clippingView();
  if (!clipping) return done;
  // Playback stops before the range changes, and the progress indicator stays hidden until the
  // drag ends.
  clipping->pauseVideo();
  applyTrimmerRange(range);
  clipping->beginScrubbing();
  trimmer.setHiddenProgress(true);
  if (clipping->totalDuration() > 0) trimmer.setProgress(clipping->startTime() / clipping->totalDuration());
  return done;
}

std::optional<Done> HXVideoEditingView::hx_videoTrimmerViewDidResizing(HXVideoTrimmerView&, NSRange range) {
  applyTrimmerRange(range);
  return done;
}

std::optional<Done> HXVideoEditingView::hx_videoTrimmerViewDidEndResizing(HXVideoTrimmerView& trimmer, NSRange) {
  auto clipping = clippingView();
  if (!clipping) return done;
  // The indicator is moved to the new start while still hidden, and scrubbing ends before playback
  // restarts from there.
  if (clipping->totalDuration() > 0) trimmer.setProgress(clipping->startTime() / clipping->totalDuration());
  clipping->endScrubbing();
  clipping->playVideo();
  trimmer.setHiddenProgress(false);
  return done;
}

// ---- edit state ----

std::optional<HXVideoEditingViewPhotoEditData> HXVideoEditingView::photoEditData() const {
  HXVideoEditingViewPhotoEditData data;
  if (auto clipping = clippingView()) data.HXVideoEditingViewData_clipping = clipping->photoEditData();
  if (audioUrls_ && !audioUrls_->empty()) {
    // The video's own enabled sound alone is the default, so it is not stored; setVideoAsset
    // creates a default item when there is no list.
    const bool ownSoundAlone = audioUrls_->size() == 1 && audioUrls_->front()->isOriginal() && audioUrls_->front()->isEnable();
    if (!ownSoundAlone) {
      HXVideoEditingViewAudioData audio;
      for (const auto& item : *audioUrls_) {
        HXVideoEditingViewAudioItemData entry;
        if (!item->title().empty()) entry.HXVideoEditingViewData_audioTitle = item->title();
        entry.HXVideoEditingViewData_audioUrl = item->url();
        entry.HXVideoEditingViewData_audioOriginal = item->isOriginal();
        entry.HXVideoEditingViewData_audioEnable = item->isEnable();
        audio.HXVideoEditingViewData_audioUrlList.push_back(std::move(entry));
      }
      data.HXVideoEditingViewData = std::move(audio);
    }
  }
  if (!data.HXVideoEditingViewData_clipping && !data.HXVideoEditingViewData) return std::nullopt;
  return data;
}

// Null data changes nothing, and an empty sound list keeps the current one. Sounds go through
// setAudioUrls so that the player receives them as well.
void HXVideoEditingView::setPhotoEditData(const std::optional<HXVideoEditingViewPhotoEditData>& data) {
  if (!data) return;
  if (const auto& audio = data->HXVideoEditingViewData) {
    AudioItems items;
    for (const auto& entry : audio->HXVideoEditingViewData_audioUrlList) {
      auto item = std::make_shared<HXAudioItem>();
      item->setTitle(entry.HXVideoEditingViewData_audioTitle.value_or(""));
      item->setUrl(entry.HXVideoEditingViewData_audioUrl);
      item->setIsEnable(entry.HXVideoEditingViewData_audioEnable);
      items.push_back(std::move(item));
    }
    if (!items.empty()) setAudioUrls(items);
  }
  if (auto clipping = clippingView()) clipping->setPhotoEditData(data->HXVideoEditingViewData_clipping);
}

// ---- export ----

std::string HXVideoEditingView::exportBaseName(const AVAsset& asset) {
  std::string name;
  // A file asset is named after its file, a composition after the source of its first video
  // segment; anything else leaves the name empty and gets a UUID.
  if (auto url = dynamic_cast<const AVURLAsset*>(&asset)) {
    name = lastPathComponent(url->path());
  } else if (dynamic_cast<const AVMutableComposition*>(&asset)) {
    const auto videos = asset.tracksWithMediaType(AVMediaTypeVideo);
    if (!videos.empty() && !videos.front().segments.empty())
      name = lastPathComponent(videos.front().segments.front().sourcePath);
  }
  // Exactly one file-name component, so the file stays inside the export folder.
  if (name.empty() || name == "/" || name.find('\0') != std::string::npos) return NSUUID().UUIDString();
  // Only the last extension is dropped: "clip.v2.mov" gives "clip.v2".
  return std::filesystem::path(name).stem().string();
}

void HXVideoEditingView::exportAsynchronouslyWithTrimVideo(ExportCompletion completion, ExportProgress progress) {
  auto clipping = clippingView();
  pauseVideo();
  // The export folder is cleared before each export, so a caller must move or copy an earlier
  // result it wants to keep. Errors here are only logged and the export goes on.
  auto& files = NSFileManager::defaultManager();
  const std::string folder = NSTemporaryDirectory() + HXVideoEditingViewExportFolderName;
  // Removed as it is: a link in its place goes, what it points at stays.
  if (auto error = files.removeItemAtPath(folder); error && error->code != NSFileNoSuchFileError)
    SystemLog::write("removeTrimPath error: " + error->localizedDescription() + " \n");
  if (auto error = files.createDirectoryAtPath(folder, true))
    SystemLog::write("createMediaFolder error: " + error->localizedDescription() + " \n");

  const int64_t seconds = int64_t(std::time(nullptr));
  const std::string base = asset_ ? exportBaseName(*asset_) : NSUUID().UUIDString();
  // "holiday.mov" exported at second 1700000000 becomes "holiday_Edit1700000000.mp4".
  const std::string url = fileURLOf(folder + "/" + base + "_Edit" + std::to_string(seconds) + ".mp4");

  auto session = HXFilterVideoExportSession::initWithAsset(asset_);
  session->setOutputURL(url);
  if (asset_ && clipping) {
    const CMTime duration = asset_->duration();
    // Times use the asset's own timescale, or 600 without a usable one; at 600, a start of 10
    // seconds is 6000 units.
    const int32_t scale = duration.timescale > 0 ? duration.timescale : 600;
    const double start = clipping->startTime(), length = clipping->endTime() - start;
    // Before the video is ready the end is still 0: a range that is not positive is the whole video.
    if (length > 0) session->setTimeRange({CMTimeMakeWithSeconds(start, scale), CMTimeMakeWithSeconds(length, scale)});
    else session->setTimeRange({kCMTimeZero, duration});
    session->setOverlayView(clipping->overlayView());
    session->setFilter(clipping->filter());
  }
  session->setRate(rate());
  std::vector<std::string> urls;
  // The same split as in setAudioUrls, so the file gets the sounds heard in playback.
  if (audioUrls_)
    for (const auto& item : *audioUrls_) {
      if (item->isOriginal()) session->setIsOrignalSound(item->isEnable());
      else if (item->isEnable() && item->url()) urls.push_back(*item->url());
    }
  session->setAudioUrls(std::move(urls));
  // Kept so the destructor can cancel it. As the view owns the session, the handler captures the
  // view weakly to avoid an ownership cycle.
  exportSession_ = session;
  std::weak_ptr<HXVideoEditingView> weak = selfAs<HXVideoEditingView>();
  session->exportAsynchronouslyWithCompletionHandler(
      [weak, url, completion](std::optional<NSError> error) {
        // Only a failure resumes the playback paused above. The completion receives the URL in
        // both cases, so callers must check the error before using the file.
        if (auto self = weak.lock(); self && error) self->playVideo();
        if (completion) completion(url, error);
      },
      std::move(progress));
}
