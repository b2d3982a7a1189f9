#pragma once
// Shows a playing video through the photo editor's filter pipeline: a display link pulls
// each new picture of the player's current item from a video output, stamps it with its
// item time and hands it to the filtered image view, which renders it through `filter`.
// The picture is turned upright from its track's transform. The link reaches the view
// through a weak proxy, so it does not keep the view alive. Main thread only.
#include <memory>

#include "editor/photo/filters/HXFilterImageView.h"
#include "platform/media/AVPlayerItemVideoOutput.h"

class AVPlayer;
class AVPlayerItem;
class CADisplayLink;

class HXFilterVideoView : public HXFilterImageView, public AVPlayerItemOutputPullDelegate {
 public:
  HXFilterVideoView();
  explicit HXFilterVideoView(const CGRect& frame);
  ~HXFilterVideoView() override;

  const std::shared_ptr<AVPlayer>& player() const { return player_; }
  // The same player again does nothing; none stops all frame pulling and observation.
  void setPlayer(const std::shared_ptr<AVPlayer>& player);
  bool autoRotate() const { return autoRotate_; }
  // Takes effect when the next video output is set up.
  void setAutoRotate(bool autoRotate) { autoRotate_ = autoRotate; }
  bool shouldSuppressPlayerRendering() const { return shouldSuppressPlayerRendering_; }
  void setShouldSuppressPlayerRendering(bool suppress);

  bool isPlaying() const;
  double itemDuration() const;
  // The loaded ranges' durations added up; 0 when the item failed.
  double playableDuration() const;
  const std::shared_ptr<CADisplayLink>& displayLink() const { return displayLink_; }
  const std::shared_ptr<AVPlayerItemVideoOutput>& videoOutput() const { return videoOutput_; }

  // Pauses the link until the output says pictures change again.
  void suspendDisplay();
  void outputMediaDataWillChange(AVPlayerItemVideoOutput& output) override;
  void willRenderFrame(CADisplayLink& sender);

  // The transform that shows a track's coded picture upright in filter space (y up).
  static CGAffineTransform uprightTransformForTrackTransform(const CGAffineTransform& preferred);

 private:
  void observeCurrentItem();
  void setUpVideoOutput(const std::shared_ptr<AVPlayerItem>& item);
  // The coded picture's pixel size that fills the view once turned upright (`upright`); none
  // when the picture is not larger than the view.
  CVPixelBufferSize pictureSizeShown(CGSize coded, CGSize upright) const;
  void detachVideoOutput(const std::shared_ptr<AVPlayerItem>& item);
  void renderVideo(CADisplayLink& sender);

  std::shared_ptr<AVPlayer> player_;
  bool autoRotate_ = false;
  bool shouldSuppressPlayerRendering_ = true;
  std::shared_ptr<CADisplayLink> displayLink_;
  std::shared_ptr<AVPlayerItemVideoOutput> videoOutput_;
  std::shared_ptr<AVPlayerItem> observedItem_;
};
