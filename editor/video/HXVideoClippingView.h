#pragma once
// The video editor's player surface: a scroll view sized to the video's aspect ratio whose
// zooming view holds, bottom to top, the filtered display, the drawing layer and the sticker
// layer. It owns the player, keeps the trimmed range [start, end] and plays it in a loop,
// and builds the overlay (drawing and stickers) and the filter for the export. It registers
// its layers for the editing protocol. Main thread only; held by its superview, the delegate
// and the layers weakly.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/photo/views/HXScrollView.h"
#include "editor/video/HXVideoEditingViewData.h"
#include "editor/video/HXVideoPlayerDelegate.h"
#include "platform/ui/UIScrollViewDelegate.h"

class AVAsset;
class HXDataFilterVideoView;
class HXDrawView;
class HXFilter;
class HXStickerView;
class HXVideoClippingViewDelegate;
class HXVideoPlayer;
class UIImage;

class HXVideoClippingView : public HXScrollView, public UIScrollViewDelegate, public HXVideoPlayerDelegate {
 public:
  // Remembers the frame as originalRect.
  static std::shared_ptr<HXVideoClippingView> initWithFrame(const CGRect& frame);
  explicit HXVideoClippingView(const CGRect& frame) : HXScrollView(frame), originalRect_(frame) {}
  ~HXVideoClippingView() override;

  const std::shared_ptr<AVAsset>& asset() const { return asset_; }
  // Shows the placeholder until frames come, makes the player once and sizes the view to the
  // video fitted into originalRect.
  void setVideoAsset(const std::shared_ptr<AVAsset>& asset, const std::shared_ptr<UIImage>& placeholder);
  CGRect cropRect() const { return cropRect_; }
  // The rectangle becomes the frame; the zoom scale fits the content into it.
  void setCropRect(const CGRect& rect);
  CGRect originalRect() const { return originalRect_; }

  double startTime() const { return startTime_; }
  void setStartTime(double t) { startTime_ = t; }
  // 0 until the video is ready (unless a restored range set it).
  double endTime() const { return endTime_; }
  void setEndTime(double t) { endTime_ = t; }
  double totalDuration() const { return totalDuration_; }
  double old_startTime() const { return old_startTime_; }
  double old_endTime() const { return old_endTime_; }
  // The range into the saved fields, and back from them.
  void save();
  void cancel();

  // Play from the start of the range; pause; back to the start and play (or seek there).
  void playVideo();
  void pauseVideo();
  void replayVideo();
  // Paused at the start of the range.
  void resetVideoDisplay();
  void muteOriginalVideo(bool mute);
  bool muteOriginal() const { return muteOriginal_; }
  // The player's rate, 1 when it reports 0.
  float rate() const;
  void setRate(float rate);
  bool isPlaying() const;
  const std::vector<std::string>& audioUrls() const { return audioUrls_; }
  // File URLs of the extra tracks.
  void setAudioMix(const std::vector<std::string>& urls);
  void seekToTime(double seconds);
  void beginScrubbing();
  void endScrubbing();
  bool isScrubbing() const { return isScrubbing_; }

  // The drawing has strokes or the sticker layer holds anything.
  bool hasWatermark() const;
  // Null without watermark; else a new view of the zooming view's size holding captures of
  // the drawing and sticker layers, for the export to burn in.
  std::shared_ptr<UIView> overlayView() const;
  // The display's filter, for the export.
  std::shared_ptr<HXFilter> filter() const;

  std::optional<HXVideoClippingViewPhotoEditData> photoEditData() const;
  // The range goes into the current and the saved fields.
  void setPhotoEditData(const std::optional<HXVideoClippingViewPhotoEditData>& data);

  std::shared_ptr<HXVideoClippingViewDelegate> clipDelegate() const { return clipDelegate_.lock(); }
  void setClipDelegate(const std::shared_ptr<HXVideoClippingViewDelegate>& d) { clipDelegate_ = d; }
  const std::shared_ptr<HXVideoPlayer>& videoPlayer() const { return videoPlayer_; }
  std::shared_ptr<HXDataFilterVideoView> playerView() const { return playerView_.lock(); }
  std::shared_ptr<UIView> zoomingView() const { return zoomingView_.lock(); }
  std::shared_ptr<HXDrawView> drawView() const { return drawView_.lock(); }
  std::shared_ptr<HXStickerView> stickerView() const { return stickerView_.lock(); }

  // ---- UIScrollViewDelegate ----
  std::optional<std::shared_ptr<UIView>> viewForZoomingInScrollView(UIScrollView&) override;

  // ---- HXVideoPlayerDelegate ----
  std::optional<Done> HXVideoPlayerLayerDisplay(HXVideoPlayer& player, const std::shared_ptr<AVPlayer>& avplayer) override;
  std::optional<Done> HXVideoPlayerReadyToPlay(HXVideoPlayer& player, double duration) override;
  std::optional<Done> HXVideoPlayerPlayDidReachEnd(HXVideoPlayer& player) override;
  std::optional<Done> HXVideoPlayerFailedToPrepare(HXVideoPlayer& player, const NSError& error) override;
  using HXVideoPlayerDelegate::HXVideoPlayerSyncScrub;
  std::optional<Done> HXVideoPlayerSyncScrub(HXVideoPlayer& player, double duration) override;
  std::optional<double> HXVideoPlayerSyncScrubProgressWidth(HXVideoPlayer& player) override;

 private:
  void setUp();
  bool rateWasSet() const;

  std::shared_ptr<AVAsset> asset_;
  CGRect cropRect_;
  CGRect originalRect_;
  double startTime_ = 0, endTime_ = 0, totalDuration_ = 0;
  double old_startTime_ = 0, old_endTime_ = 0;
  float rate_ = 0;  // 0: never set
  bool muteOriginal_ = false;
  bool isScrubbing_ = false;
  std::vector<std::string> audioUrls_;
  std::weak_ptr<HXVideoClippingViewDelegate> clipDelegate_;
  std::shared_ptr<HXVideoPlayer> videoPlayer_;
  std::weak_ptr<HXDataFilterVideoView> playerView_;
  std::weak_ptr<UIView> zoomingView_;
  std::weak_ptr<HXDrawView> drawView_;
  std::weak_ptr<HXStickerView> stickerView_;
};
