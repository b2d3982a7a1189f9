/*
 * Builds its one image view on first request and fits it to the cell's bounds at each layout pass.
 */
#include "plugins/media/picker/VNQMAssetCameraCell.h"

#include "platform/ui/UIImageView.h"

VNQMAssetCameraCell::VNQMAssetCameraCell(const CGRect& frame) : UICollectionViewCell(frame) {
  setBackgroundColor(UIColor::whiteColor());
  // An aspect-fill picture can reach past its view, so the cell cuts it off.
  setClipsToBounds(true);
}

std::shared_ptr<UIImageView> VNQMAssetCameraCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<UIImageView>();
    imageView_->setBackgroundColor(UIColor::colorWithWhite(1, 0.5));
    imageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    addSubview(imageView_);
  }
  return imageView_;
}

void VNQMAssetCameraCell::layoutSubviews() {
  UICollectionViewCell::layoutSubviews();
  imageView()->setFrame(bounds());
}
