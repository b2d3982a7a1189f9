/*
 * Shows one photo in the pager by passing the model's picture to a preview view that fills the
 * cell. Crop settings and resets are handed on to that view, while its taps and download progress
 * come back out through the cell's blocks. `configSubviews` has to run first, because the other
 * methods use the preview view without checking it.
 */
#include "plugins/media/picker/VNQMPhotoPreviewCell.h"

#include "platform/ui/UIImageView.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMPhotoPreviewView.h"

void VNQMPhotoPreviewCell::configSubviews() {
  previewView_ = VNQMPhotoPreviewView::initWithFrame(CGRectZero);
  // The cell owns the preview view, which stores these blocks; a strong capture would keep both
  // alive for ever.
  std::weak_ptr<VNQMPhotoPreviewCell> weak = weakAs<VNQMPhotoPreviewCell>();
  previewView_->singleTapGestureBlock = [weak] {
    auto self = weak.lock();
    if (self && self->singleTapGestureBlock) self->singleTapGestureBlock();
  };
  previewView_->imageProgressUpdateBlock = [weak](double progress) {
    auto self = weak.lock();
    if (self && self->imageProgressUpdateBlock) self->imageProgressUpdateBlock(progress);
  };
  addSubview(previewView_);
}

void VNQMPhotoPreviewCell::setModel(std::shared_ptr<VNQMAssetModel> model) {
  VNQMAssetPreviewCell::setModel(model);
  // A null model leaves the picture already on show in place.
  if (!model) return;
  if (model->editedImage) {
    // Drops what is still coming for the asset shown before, so it cannot cover the edit.
    previewView_->setAsset(nullptr);
    previewView_->imageView()->setImage(model->editedImage);
  } else {
    previewView_->setAsset(model->asset);
  }
}

void VNQMPhotoPreviewCell::setAllowCrop(bool allow) {
  allowCrop_ = allow;
  previewView_->setAllowCrop(allow);
}

void VNQMPhotoPreviewCell::setCropRect(const CGRect& rect) {
  cropRect_ = rect;
  previewView_->setCropRect(rect);
}

void VNQMPhotoPreviewCell::recoverSubviews() { previewView_->recoverSubviews(); }

void VNQMPhotoPreviewCell::layoutSubviews() {
  VNQMAssetPreviewCell::layoutSubviews();
  previewView_->setFrame(bounds());
}
