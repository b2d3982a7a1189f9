/*
 * Passes taps on a toolbar cell to its delegate and keeps button and item in step. setItem copies
 * tag and selection to the button; hx_buttonClick copies the selection back after the delegate's
 * call.
 */
#include "editor/photo/bars/HXToolCollectionViewCell.h"

#include "editor/photo/bars/HXToolCollectionItem.h"
#include "editor/photo/bars/HXToolCollectionViewCellDelegate.h"
#include "platform/ui/UIButton.h"

std::shared_ptr<HXToolCollectionViewCell> HXToolCollectionViewCell::initWithFrame(const CGRect& frame) {
  auto cell = std::make_shared<HXToolCollectionViewCell>(frame);
  cell->customInit();
  return cell;
}

void HXToolCollectionViewCell::customInit() {
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  std::weak_ptr<HXToolCollectionViewCell> weak = weakAs<HXToolCollectionViewCell>();
  // Weak, because the cell's content view holds the button and a strong capture would close a
  // cycle.
  button->addTarget(nullptr, [weak](UIControl& sender) {
    if (auto self = weak.lock()) self->hx_buttonClick(static_cast<UIButton&>(sender));
  }, UIControlEventTouchUpInside);
  contentView()->addSubview(button);
  button_ = button;
}

void HXToolCollectionViewCell::layoutSubviews() {
  UICollectionViewCell::layoutSubviews();
  if (auto button = hx_button()) button->setFrame(CGRectMake(0, 0, contentView()->bounds().size.width,
                                                             contentView()->bounds().size.height));
}

void HXToolCollectionViewCell::setItem(const std::shared_ptr<HXToolCollectionItem>& item) {
  item_ = item;
  auto button = hx_button();
  // A null item leaves the button with its previous tag and selection.
  if (!item || !button) return;
  button->setTag(item->tag());
  button->setSelected(item->isSelected());
}

void HXToolCollectionViewCell::hx_buttonClick(UIButton& button) {
  // Keeps the cell alive should the delegate drop it during the call, as item_ is used afterwards.
  auto self = selfAs<HXToolCollectionViewCell>();
  if (auto d = delegate()) d->hx_edit_toolBar_buttonClick(*this);
  if (item_) item_->setSelected(button.isSelected());
}
