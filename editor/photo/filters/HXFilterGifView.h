#pragma once
// A filtered image view that also plays GIF data or an animated UIImage, each frame
// through the filter, on a display link with a weak target; it renders the whole animation
// back through the filter on demand. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/photo/filters/HXFilterImageView.h"

class CADisplayLink;
class CGImageSource;

class HXFilterGifView : public HXFilterImageView {
 public:
  using Data = std::shared_ptr<const std::vector<uint8_t>>;

  HXFilterGifView() : HXFilterGifView(CGRectZero) {}
  explicit HXFilterGifView(const CGRect& frame) : HXFilterImageView(frame) {}
  ~HXFilterGifView() override;

  // The data object already held changes nothing.
  void setGifData(Data data);
  const Data& gifData() const { return gifData_; }
  void setImageByUIImage(const std::shared_ptr<UIImage>& image) override;
  // Keeps a copy of the per-frame list, then shows the image.
  void setImageByUIImage(const std::shared_ptr<UIImage>& image, const std::vector<double>& durations);
  bool autoPlay() const { return autoPlay_; }
  void setAutoPlay(bool autoPlay);
  void playGif();
  void stopGif();
  uint64_t loopCount() const { return loopCount_; }
  void setLoopCount(uint64_t count) { loopCount_ = count; }
  const std::shared_ptr<UIImage>& gifImage() const { return gifImage_; }
  void setGifImage(std::shared_ptr<UIImage> image) { gifImage_ = std::move(image); }
  const std::vector<double>& durations() const { return durations_; }
  int64_t frameCount() const { return frameCount_; }
  int64_t index() const { return index_; }
  double duration() const { return duration_; }
  uint64_t loopTimes() const { return loopTimes_; }
  const std::shared_ptr<CADisplayLink>& displayLink() const { return displayLink_; }

  // Every frame through the filter as an animated image, or one still picture.
  std::shared_ptr<UIImage> renderedAnimatedUIImage();
  float frameDurationAtIndex(size_t index) const;

  void setupDisplayLink();
  void unsetupDisplayLink();
  void displayGif(CADisplayLink& link);
  void freeData();

 private:
  // Frame `index` of the content as a CIImage: from the GIF data, else from the animation.
  std::shared_ptr<::CIImage> frameAtIndex(int64_t index) const;

  std::shared_ptr<CADisplayLink> displayLink_;
  int64_t index_ = 0;
  int64_t frameCount_ = 0;
  double timestamp_ = 0;
  std::shared_ptr<CGImageSource> gifSource_;
  uint64_t loopTimes_ = 0;
  double duration_ = 0.1f;  // 0.1 in single precision
  bool autoPlay_ = true;
  Data gifData_;
  std::vector<double> durations_;
  uint64_t loopCount_ = 0;
  std::shared_ptr<UIImage> gifImage_;
};
