#pragma once
// A main-bar cell of the edit toolbar: one button filling the content view, tagged with the
// item's tool bit and selected as the item is. A tap goes to the delegate, and the button's
// selected state after that call is remembered in the item. The owner sets the images.
// Main thread only; owned by its collection view.
#include <memory>

#include "platform/ui/UICollectionViewCell.h"

class HXToolCollectionItem;
class HXToolCollectionViewCellDelegate;
class UIButton;

class HXToolCollectionViewCell : public UICollectionViewCell {
 public:
  static constexpr const char* identifier() { return "HXToolCollectionViewCell"; }
  // init, initWithFrame: (the cell must be shared to hold its button).
  static std::shared_ptr<HXToolCollectionViewCell> initWithFrame(const CGRect& frame = CGRectZero);
  explicit HXToolCollectionViewCell(const CGRect& frame) : UICollectionViewCell(frame) {}

  std::shared_ptr<HXToolCollectionItem> item() const { return item_; }
  void setItem(const std::shared_ptr<HXToolCollectionItem>& item);
  std::shared_ptr<UIButton> hx_button() const { return button_.lock(); }
  std::shared_ptr<HXToolCollectionViewCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HXToolCollectionViewCellDelegate>& d) { delegate_ = d; }

  void hx_buttonClick(UIButton& button);

 protected:
  void layoutSubviews() override;

 private:
  void customInit();

  std::shared_ptr<HXToolCollectionItem> item_;
  std::weak_ptr<UIButton> button_;
  std::weak_ptr<HXToolCollectionViewCellDelegate> delegate_;
};
