#pragma once
// A view that shows an image in its content mode, or plays an animation of images on the
// hand-driven clock (an animated UIImage plays by itself). Not interactive by default.
// Main thread only.
#include <memory>
#include <vector>

#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

class UIImageView : public UIView {
 public:
  UIImageView();
  explicit UIImageView(const CGRect& frame);
  static std::shared_ptr<UIImageView> initWithImage(std::shared_ptr<UIImage> image);

  std::shared_ptr<UIImage> image() const { return image_; }
  void setImage(std::shared_ptr<UIImage> image);
  std::shared_ptr<UIImage> highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<UIImage> image) { highlightedImage_ = std::move(image); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h) { highlighted_ = h; }

  const std::vector<std::shared_ptr<UIImage>>& animationImages() const { return animationImages_; }
  void setAnimationImages(std::vector<std::shared_ptr<UIImage>> images) { animationImages_ = std::move(images); }
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double d) { animationDuration_ = d; }
  int64_t animationRepeatCount() const { return repeatCount_; }  // 0: for ever
  void setAnimationRepeatCount(int64_t n) { repeatCount_ = n; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const;

  // The image on screen now: the animation's current frame, or the image.
  std::shared_ptr<UIImage> displayedImage() const;
  CGSize sizeThatFits(CGSize) const override;
  void drawRect(CGContext& ctx, CGRect rect) override;

 private:
  std::shared_ptr<UIImage> image_, highlightedImage_;
  std::vector<std::shared_ptr<UIImage>> animationImages_;
  double animationDuration_ = 0;
  int64_t repeatCount_ = 0;
  bool animating_ = false;
  double animationStart_ = 0;
  bool highlighted_ = false;
};
