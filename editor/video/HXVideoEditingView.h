#pragma once
// The video editor's editing surface: one clipping view (the player with its layers) and one
// trimmer. It switches trim mode on and off and maps the trimmer's range to start and end
// times, carries the audio list (the own sound and the extra tracks) and the rate, saves and
// restores the edit state, and renders the edited video into one file of the export folder.
// It names the clipping view as its executor of the editing protocol. Main thread only; held
// by its superview, its two views and the player delegate weakly.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/video/HXVideoClippingViewDelegate.h"
#include "editor/video/HXVideoEditingViewData.h"
#include "editor/video/HXVideoTrimmerViewDelegate.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIGestureRecognizerDelegate.h"
#include "platform/ui/UIView.h"

class AVAsset;
class HXAudioItem;
class HXFilterVideoExportSession;
class HXVideoClippingView;
class HXVideoEditingPlayerDelegate;
class HXVideoTrimmerView;
class UIImage;

// The folder of the temporary folder every export empties and writes its one file into.
inline constexpr const char* HXVideoEditingViewExportFolderName = "com.HXMediaEditing.video";

class HXVideoEditingView : public UIView,
                           public HXVideoClippingViewDelegate,
                           public HXVideoTrimmerViewDelegate,
                           public UIGestureRecognizerDelegate {
 public:
  using AudioItems = std::vector<std::shared_ptr<HXAudioItem>>;
  using ExportCompletion = std::function<void(const std::string& url, const std::optional<NSError>& error)>;
  using ExportProgress = std::function<void(float progress)>;

  static std::shared_ptr<HXVideoEditingView> initWithFrame(const CGRect& frame);
  explicit HXVideoEditingView(const CGRect& frame) : UIView(frame) {}
  ~HXVideoEditingView() override;

  const std::shared_ptr<AVAsset>& asset() const { return asset_; }
  // The first video also makes the audio list the own sound alone, when none was set.
  void setVideoAsset(const std::shared_ptr<AVAsset>& asset, const std::shared_ptr<UIImage>& placeholder);
  const std::optional<AudioItems>& audioUrls() const { return audioUrls_; }
  // The enabled extra tracks play with the video; a disabled own-sound item mutes the video.
  void setAudioUrls(const AudioItems& items);
  float rate() const;
  void setRate(float rate);
  void playVideo();
  void pauseVideo();
  void resetVideoDisplay();

  bool isClipping() const { return isClipping_; }
  void setIsClipping(bool clipping) { setIsClipping(clipping, false); }
  void setIsClipping(bool clipping, bool animated);
  // Back to the range saved when trimming began, then out of trim mode.
  void cancelClipping(bool animated);
  double minClippingDuration() const { return minClippingDuration_; }
  void setMinClippingDuration(double seconds) { minClippingDuration_ = seconds; }
  double maxClippingDuration() const { return maxClippingDuration_; }
  // 0: no limit.
  void setMaxClippingDuration(double seconds) { maxClippingDuration_ = seconds; }
  double editToolbarDefaultHeight() const { return editToolbarDefaultHeight_; }
  void setEditToolbarDefaultHeight(double height) { editToolbarDefaultHeight_ = height; }
  UIEdgeInsets refer_clippingInsets() const;
  CGRect refer_clippingRect() const;
  CGRect clippingRect() const { return clippingRect_; }
  void setClippingRect(const CGRect& rect);

  std::optional<HXVideoEditingViewPhotoEditData> photoEditData() const;
  void setPhotoEditData(const std::optional<HXVideoEditingViewPhotoEditData>& data);

  // Renders the edit into the export folder (emptied first); the completion gets the file's
  // URL and the error, both on the main queue.
  void exportAsynchronouslyWithTrimVideo(ExportCompletion completion, ExportProgress progress = nullptr);
  const std::shared_ptr<HXFilterVideoExportSession>& exportSession() const { return exportSession_; }
  // The export's base name: one file-name component of the asset's file name without its
  // extension, or a new UUID when the asset has no such name.
  static std::string exportBaseName(const AVAsset& asset);

  std::shared_ptr<HXVideoEditingPlayerDelegate> playerDelegate() const { return playerDelegate_.lock(); }
  void setPlayerDelegate(const std::shared_ptr<HXVideoEditingPlayerDelegate>& d) { playerDelegate_ = d; }
  std::shared_ptr<HXVideoClippingView> clippingView() const { return clippingView_.lock(); }
  std::shared_ptr<HXVideoTrimmerView> trimmerView() const { return trimmerView_.lock(); }

  void layoutSubviews() override;
  // While trimming, a touch on the surface itself goes to the trimmer.
  std::shared_ptr<UIView> hitTest(CGPoint point) override;

  // ---- HXVideoClippingViewDelegate ----
  std::optional<Done> hx_videoClippingViewReadyToPlay(HXVideoClippingView&) override;
  std::optional<Done> hx_videoClippingViewFailedToPrepare(HXVideoClippingView&, const NSError& error) override;
  std::optional<Done> hx_videoClippingView(HXVideoClippingView&, double duration) override;
  std::optional<double> hx_videoClippingViewProgressWidth(HXVideoClippingView&) override;
  std::optional<Done> hx_videoClippingViewPlay(HXVideoClippingView&) override;
  std::optional<Done> hx_videoClippingViewPause(HXVideoClippingView&) override;
  std::optional<Done> hx_videoClippingViewPlayToEndTime(HXVideoClippingView&) override;

  // ---- HXVideoTrimmerViewDelegate ----
  std::optional<Done> hx_videoTrimmerViewDidBeginResizing(HXVideoTrimmerView&, NSRange range) override;
  std::optional<Done> hx_videoTrimmerViewDidResizing(HXVideoTrimmerView&, NSRange range) override;
  std::optional<Done> hx_videoTrimmerViewDidEndResizing(HXVideoTrimmerView&, NSRange range) override;

  // ---- UIGestureRecognizerDelegate: no gestures while trimming, only pinches while editing ----
  std::optional<bool> gestureRecognizer(UIGestureRecognizer& recognizer, UITouch& touch) override;
  using UIGestureRecognizerDelegate::gestureRecognizer;

 private:
  void setUp();
  // The trimmer shows the clipping view's range.
  void showRangeInTrimmer();
  void applyTrimmerRange(NSRange range);

  bool isClipping_ = false;
  std::weak_ptr<HXVideoEditingPlayerDelegate> playerDelegate_;
  std::optional<AudioItems> audioUrls_;
  double minClippingDuration_ = 1, maxClippingDuration_ = 0;
  double editToolbarDefaultHeight_ = 44;
  std::weak_ptr<HXVideoClippingView> clippingView_;
  std::weak_ptr<HXVideoTrimmerView> trimmerView_;
  CGRect clippingRect_;
  std::shared_ptr<AVAsset> asset_;
  std::shared_ptr<HXFilterVideoExportSession> exportSession_;
};
