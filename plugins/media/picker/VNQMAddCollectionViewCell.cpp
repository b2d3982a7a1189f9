/*
 * Shows a fixed-size icon in the middle of the cell, creating it at the first layout or earlier if
 * someone asks for it.
 */
#include "plugins/media/picker/VNQMAddCollectionViewCell.h"

#include "platform/ui/UIImageView.h"
#include "plugins/media/picker/UIImageVNQMBundle.h"

std::shared_ptr<UIImageView> VNQMAddCollectionViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<UIImageView>();
    imageView_->setImage(imageNamedFromMyBundle("limit_add_icon"));
    contentView()->addSubview(imageView_);
  }
  return imageView_;
}

void VNQMAddCollectionViewCell::layoutSubviews() {
  UICollectionViewCell::layoutSubviews();
  const CGRect bounds = contentView()->bounds();
  // 12 is half the icon's side: a content view 100 wide puts it at x 38.
  imageView()->setFrame(CGRectMake(CGRectGetMidX(bounds) - 12, CGRectGetMidY(bounds) - 12, 24, 24));
}
