#pragma once
// Renders the edited video to an MPEG-4 file: a time range of the source at a rate, with
// or without its own sound, added audio files looped under it and faded from 1.0 to 0.3,
// every frame through the colour filter with the drawing and stickers burnt in on top.
// It builds the composition, mix and filter composition and hands them to an
// HXAssetExportSession, whose progress and outcome it passes on. Configure and start on
// the main thread; progress and completion come on the main queue (only the immediate
// -100 failure is answered on the calling thread). Shared by std::shared_ptr.
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/video/HXAssetExportSessionDelegate.h"
#include "platform/foundation/NSError.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/media/CMTime.h"

class AVAsset;
class CGImage;
class AVMutableComposition;
class AVMutableVideoComposition;
struct AVMutableAudioMix;
class CIContext;
class HXAssetExportSession;
class HXFilter;
class UIView;

inline constexpr const char* HXFilterVideoExportSessionErrorDomain = "HXFilterVideoExportSessionError";
inline constexpr int64_t HXFilterVideoExportSessionErrorInitFail = -100;
// A cancelled export: its partial file is gone.
inline constexpr int64_t HXFilterVideoExportSessionErrorCancelled = -101;
// The export reported completion but left no file.
inline constexpr int64_t HXFilterVideoExportSessionErrorNoFile = -102;

// A side of the overlay snapped to whole or half points, as the watermark is drawn.
double HXFilterVideoExportSessionSnappedSide(double side);

class HXFilterVideoExportSession : public HXAssetExportSessionDelegate,
                                   public std::enable_shared_from_this<HXFilterVideoExportSession> {
 public:
  using Completion = std::function<void(std::optional<NSError> error)>;
  using Progress = std::function<void(float progress)>;

  static std::shared_ptr<HXFilterVideoExportSession> initWithAsset(std::shared_ptr<AVAsset> asset);
  // The asset of a file URL (loaded at once).
  static std::shared_ptr<HXFilterVideoExportSession> initWithURL(const std::string& url);
  explicit HXFilterVideoExportSession(std::shared_ptr<AVAsset> asset);
  ~HXFilterVideoExportSession() override;

  const std::shared_ptr<AVAsset>& asset() const { return asset_; }
  void setAsset(std::shared_ptr<AVAsset> asset) { asset_ = std::move(asset); }
  const std::string& outputURL() const { return outputURL_; }
  void setOutputURL(std::string url) { outputURL_ = std::move(url); }
  const CMTimeRange& timeRange() const { return timeRange_; }
  void setTimeRange(const CMTimeRange& range) { timeRange_ = range; }
  float rate() const { return rate_; }
  // Values of 0 or below keep the rate.
  void setRate(float rate) {
    if (rate > 0) rate_ = rate;
  }
  bool isOrignalSound() const { return isOrignalSound_; }
  void setIsOrignalSound(bool on) { isOrignalSound_ = on; }
  const std::vector<std::string>& audioUrls() const { return audioUrls_; }
  void setAudioUrls(std::vector<std::string> urls) { audioUrls_ = std::move(urls); }
  const std::shared_ptr<UIView>& overlayView() const { return overlayView_; }
  void setOverlayView(std::shared_ptr<UIView> view) { overlayView_ = std::move(view); }
  const std::shared_ptr<HXFilter>& filter() const { return filter_; }
  void setFilter(std::shared_ptr<HXFilter> filter) { filter_ = std::move(filter); }

  // What the running (or last) export was built from.
  const std::shared_ptr<AVMutableComposition>& composition() const { return composition_; }
  const std::shared_ptr<AVMutableAudioMix>& audioMix() const { return audioMix_; }
  const std::shared_ptr<AVMutableVideoComposition>& videoComposition() const { return videoComposition_; }
  const std::shared_ptr<HXAssetExportSession>& exportSession() const { return exportSession_; }
  CGSize renderSize() const { return renderSize_; }

  void exportAsynchronouslyWithCompletionHandler(Completion completion) {
    exportAsynchronouslyWithCompletionHandler(std::move(completion), nullptr);
  }
  void exportAsynchronouslyWithCompletionHandler(Completion completion, Progress progress);
  void cancelExport();

  // The overlay drawn once at `renderSize`, as a filter compositing it over each frame;
  // null without an overlay.
  std::shared_ptr<HXFilter> watermarkFilterWithRenderSize(CGSize renderSize) const;
  // The watermark's second half, off the main thread: the drawn overlay stretched over
  // `renderSize`, as that filter; null when it cannot be stretched. Any thread.
  static std::shared_ptr<HXFilter> watermarkFilterWithDrawing(const CGImage& drawing, CGSize renderSize);

  std::optional<Done> assetExportSessionDidProgress(HXAssetExportSession& session) override;

 private:
  struct FrameFilter;
  void buildComposition();
  // The overlay's tree drawn at its snapped size (main thread: it reads views); null
  // without an overlay.
  std::shared_ptr<CGImage> drawnOverlay() const;
  // The colour filter and the watermark of the drawing as one frame filter. Any thread.
  static FrameFilter frameFilter(std::shared_ptr<HXFilter> colour, const std::shared_ptr<CGImage>& drawing,
                                 CGSize renderSize);
  void buildVideoComposition(std::shared_future<FrameFilter> filter);

  // main thread only
  std::shared_ptr<AVAsset> asset_;
  std::string outputURL_;
  CMTimeRange timeRange_;
  float rate_ = 1.0f;
  bool isOrignalSound_ = true;
  std::vector<std::string> audioUrls_;
  std::shared_ptr<UIView> overlayView_;
  std::shared_ptr<HXFilter> filter_;
  std::shared_ptr<AVMutableComposition> composition_;
  std::shared_ptr<AVMutableAudioMix> audioMix_;
  std::shared_ptr<AVMutableVideoComposition> videoComposition_;
  std::shared_ptr<CIContext> context_;  // made once, kept for later exports
  std::shared_ptr<HXAssetExportSession> exportSession_;
  Progress progressHandler_;
  CGSize renderSize_;
  int orientation_ = 0;  // degrees the source turns: 0, 90, 180 or 270
};
