#pragma once
// Shows a still or animated UIImage, or image data, by setting decoded frames as its
// layer's contents: still content is decoded on the view's serial queue "HXMEGifViewSerial",
// animation frames on the main thread as they come due, each decoded once and cached.
// Animations always play and loop forever. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

class CADisplayLink;
class CGImage;
class CGImageSource;
class DispatchQueue;

class HXMEGifView : public UIView {
 public:
  using Data = std::shared_ptr<const std::vector<uint8_t>>;

  HXMEGifView() : HXMEGifView(CGRectZero) {}
  explicit HXMEGifView(const CGRect& frame);
  ~HXMEGifView() override;

  // The image or data object already held changes nothing.
  void setImage(std::shared_ptr<UIImage> image);
  // The image held, or one made from the data held (and kept); null without either.
  std::shared_ptr<UIImage> image();
  void setData(Data data);
  const Data& data() const { return data_; }
  UIImageOrientation orientation() const { return orientation_; }
  void setOrientation(UIImageOrientation orientation) { orientation_ = orientation; }
  const std::vector<double>& durations() const { return durations_; }
  const std::map<int64_t, std::shared_ptr<CGImage>>& imageRefs() const { return imageRefs_; }
  int64_t frameCount() const { return frameCount_; }
  const std::shared_ptr<CADisplayLink>& displayLink() const { return displayLink_; }
  const std::shared_ptr<DispatchQueue>& serialQueue() const { return serialQueue_; }

  void playGif();
  void stopGif();
  float frameDurationAtIndex(size_t index) const;
  void setupDisplayLink();
  void unsetupDisplayLink();
  void displayGif(CADisplayLink& link);
  void freeData();

 private:
  // Decodes still pixels off the main thread and shows them when done.
  void showStillDecodedLater(std::shared_ptr<const CGImage> pixels);
  std::shared_ptr<const CGImage> frameAtIndex(int64_t index) const;

  std::shared_ptr<CADisplayLink> displayLink_;
  int64_t index_ = 0;
  int64_t frameCount_ = 0;
  double timestamp_ = 0;
  std::shared_ptr<CGImageSource> gifSource_;
  double duration_ = 0.1f;  // 0.1 in single precision
  std::shared_ptr<UIImage> image_;
  Data data_;
  std::vector<double> durations_;
  std::map<int64_t, std::shared_ptr<CGImage>> imageRefs_;
  UIImageOrientation orientation_ = UIImageOrientation::Up;
  std::shared_ptr<DispatchQueue> serialQueue_;
};
