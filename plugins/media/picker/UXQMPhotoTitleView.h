#pragma once
// The grid's title pill: the album name and an arrow pointing down (album list hidden) or up
// (shown). The view sizes itself to the name; a tap tells `tapCallback` the current style and
// changes nothing. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UIView.h"

class UIImageView;
class UILabel;

class UXQMPhotoTitleView : public UIView {
 public:
  // Any frame: the view sizes itself in updateTitleView. Call addTitleViewSubViews once made.
  explicit UXQMPhotoTitleView(const CGRect& frame = CGRectZero);
  // The label, the arrow and the tap recogniser; once, after the view is owned.
  void addTitleViewSubViews();

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  int64_t style() const { return style_; }
  std::shared_ptr<UILabel> titleLabel();
  std::shared_ptr<UIImageView> imageView();
  std::function<void(int64_t style)> tapCallback;

  // Shows `text` and the arrow of `style` (0 down, 1 up, others keep the arrow).
  void updateTitleView(const std::string& text, int64_t style);
  void tapTitleView();

 private:
  std::string title_;
  int64_t style_ = 0;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIImageView> imageView_;
};
