#pragma once
// The strip under the video in clip mode: thumbnails of the video, the range view over
// them and three time labels (start, end and length, as mm:ss). Thumbnails come from the
// image generator off the main thread and are placed on the main queue. Main thread only;
// the delegate is weak.
#include <cstdint>
#include <memory>
#include <string>

#include "editor/video/HXVideoTrimmerGridViewDelegate.h"
#include "platform/ui/UIView.h"

class AVAsset;
class AVAssetImageGenerator;
class HXVideoTrimmerGridView;
class HXVideoTrimmerViewDelegate;
class UILabel;
struct NSRange;
class CGImage;

class HXVideoTrimmerView : public UIView, public HXVideoTrimmerGridViewDelegate {
 public:
  // Builds its parts once owned.
  static std::shared_ptr<HXVideoTrimmerView> create(const CGRect& frame);
  explicit HXVideoTrimmerView(const CGRect& frame);

  const std::shared_ptr<AVAsset>& asset() const { return asset_; }
  // Rebuilds the thumbnails.
  void setAsset(std::shared_ptr<AVAsset> asset);
  int64_t maxImageCount() const { return maxImageCount_; }
  // Values not above 0 are ignored.
  void setMaxImageCount(int64_t count);
  double totalDuration() const { return totalDuration_; }
  double startTime() const { return startTime_; }
  double endTime() const { return endTime_; }
  std::shared_ptr<HXVideoTrimmerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HXVideoTrimmerViewDelegate>& delegate) { delegate_ = delegate; }
  const std::shared_ptr<AVAssetImageGenerator>& imageGenerator() const { return imageGenerator_; }
  std::shared_ptr<UIView> contentView() const { return contentView_.lock(); }
  std::shared_ptr<UILabel> startTimeLabel() const { return startTimeLabel_.lock(); }
  std::shared_ptr<UILabel> endTimeLabel() const { return endTimeLabel_.lock(); }
  std::shared_ptr<UILabel> totalTimeLabel() const { return totalTimeLabel_.lock(); }
  std::shared_ptr<HXVideoTrimmerGridView> gridView() const { return gridView_.lock(); }

  // The grid view's, with the trimmer's clamps on the widths.
  double controlMinWidth() const;
  void setControlMinWidth(double width);
  double controlMaxWidth() const;
  void setControlMaxWidth(double width);
  double progress() const;
  void setProgress(double progress);
  void setHiddenProgress(bool hidden);
  bool isEnabledLeftCorner() const;
  void setEnabledLeftCorner(bool enabled);
  bool isEnabledRightCorner() const;
  void setEnabledRightCorner(bool enabled);
  void setGridRange(NSRange range, bool animated);

  // Whole seconds as "mm:ss"; hours are dropped (3725 is "02:05").
  static std::string getMMSSWithSecond(int64_t seconds);
  // The thumbnail width for a track's natural size and transform at a strip height (in
  // pixels); 0 when the size gives no usable width (the strip then takes square thumbnails,
  // as for a video without a video track).
  static double thumbnailWidth(CGSize naturalSize, const CGAffineTransform& transform, double height);

  bool pointInside(CGPoint point) const override;

  std::optional<Done> hx_videoTrimmerGridViewDidBeginResizing(HXVideoTrimmerGridView&) override;
  std::optional<Done> hx_videoTrimmerGridViewDidResizing(HXVideoTrimmerGridView&) override;
  std::optional<Done> hx_videoTrimmerGridViewDidEndResizing(HXVideoTrimmerGridView&) override;

 private:
  void setUp();
  void calcTime();
  NSRange gridRange() const;
  void placeThumbnail(const std::shared_ptr<const CGImage>& image, size_t index, double step, uint64_t generation);

  std::shared_ptr<AVAsset> asset_;
  int64_t maxImageCount_ = 15;
  double totalDuration_ = 0, startTime_ = 0, endTime_ = 0;
  std::weak_ptr<HXVideoTrimmerViewDelegate> delegate_;
  std::shared_ptr<AVAssetImageGenerator> imageGenerator_;
  std::weak_ptr<UIView> contentView_;
  std::weak_ptr<UILabel> startTimeLabel_, endTimeLabel_, totalTimeLabel_;
  std::weak_ptr<HXVideoTrimmerGridView> gridView_;
  uint64_t thumbnails_ = 0;  // a new asset drops the thumbnails of the old one still coming
};
