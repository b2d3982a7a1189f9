#pragma once
// The drop area for deleting a sticker by dragging it there: black at half opacity with the
// remove picture and text, red with the highlighted ones while selected. Main thread only;
// owned by the sticker layer, which shows it during a drag.
#include <memory>

#include "platform/ui/UIView.h"

class UIImageView;
class UILabel;

class HXMovingRemoveView : public UIView {
 public:
  // init and initWithFrame: (the view must be shared to hold its subviews).
  static std::shared_ptr<HXMovingRemoveView> initWithFrame(const CGRect& frame = CGRectZero);
  explicit HXMovingRemoveView(const CGRect& frame) : UIView(frame) {}

  bool isSelected() const { return selected_; }
  // The same state again changes nothing.
  void setSelected(bool selected);
  std::shared_ptr<UIView> contentView() const { return contentView_.lock(); }
  std::shared_ptr<UILabel> label() const { return label_.lock(); }
  std::shared_ptr<UIImageView> imageView() const { return imageView_.lock(); }
  UIColor normailColor() const { return normailColor_; }
  void setNormailColor(UIColor c) { normailColor_ = c; }
  UIColor selectedColor() const { return selectedColor_; }
  void setSelectedColor(UIColor c) { selectedColor_ = c; }

 protected:
  void layoutSubviews() override;

 private:
  void customInit();

  bool selected_ = false;
  std::weak_ptr<UIView> contentView_;
  std::weak_ptr<UILabel> label_;
  std::weak_ptr<UIImageView> imageView_;
  UIColor normailColor_;
  UIColor selectedColor_;
};
