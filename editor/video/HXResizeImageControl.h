#pragma once
// An end handle of the video trimmer: a drag handle that draws its grip, the image when it
// has one, else a rounded bar of `color` with two grey grip lines. Main thread only.
#include <memory>
#include <optional>

#include "editor/photo/views/HXResizeControl.h"
#include "platform/ui/UIColor.h"

class UIImage;

class HXResizeImageControl : public HXResizeControl {
 public:
  explicit HXResizeImageControl(const CGRect& frame);

  const std::shared_ptr<UIImage>& image() const { return image_; }
  void setImage(std::shared_ptr<UIImage> image);
  UIColor color() const { return color_; }
  void setColor(UIColor color);
  CGRect imageRect() const { return imageRect_; }
  void setImageRect(const CGRect& rect);

  void drawRect(CGContext& context, CGRect rect) override;

 private:
  std::shared_ptr<UIImage> image_;
  UIColor color_ = UIColor::whiteColor();
  CGRect imageRect_;
};
