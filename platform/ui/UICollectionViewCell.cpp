/*
 * Makes the content view on first request, behind other subviews, and keeps it filling the cell.
 */
#include "platform/ui/UICollectionViewCell.h"

std::shared_ptr<UIView> UICollectionViewCell::contentView() {
  if (!contentView_) {
    contentView_ = std::make_shared<UIView>(bounds());
    insertSubview(contentView_, 0);
  }
  return contentView_;
}

void UICollectionViewCell::layoutSubviews() {
  if (contentView_) contentView_->setFrame(bounds());
}
