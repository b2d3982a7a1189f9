/*
 * Sets up a collection cell around one picture view and empties it before reuse.
 */
#include "editor/photo/stickers/HXStickerCollectionViewCell.h"

#include "platform/ui/UIImageView.h"

std::shared_ptr<HXStickerCollectionViewCell> HXStickerCollectionViewCell::initWithFrame(const CGRect& frame) {
  auto cell = std::make_shared<HXStickerCollectionViewCell>(frame);
  // Done after construction, so a cell built with make_shared alone has no picture view.
  cell->customInit();
  return cell;
}

void HXStickerCollectionViewCell::customInit() {
  auto image = std::make_shared<UIImageView>();
  image->setContentMode(UIViewContentMode::ScaleAspectFit);
  contentView()->addSubview(image);
  // Held weakly: the content view owns the picture view, and hx_imageView() turns null once it is
  // gone.
  hx_imageView_ = image;
}

void HXStickerCollectionViewCell::layoutSubviews() {
  UICollectionViewCell::layoutSubviews();
  const CGRect b = contentView()->bounds();
  if (auto image = hx_imageView()) image->setFrame(CGRectMake(0, 0, b.size.width, b.size.height));
}

void HXStickerCollectionViewCell::prepareForReuse() {
  UICollectionViewCell::prepareForReuse();
  if (auto image = hx_imageView()) image->setImage(nullptr);
  hx_tagStr_.reset();
}
