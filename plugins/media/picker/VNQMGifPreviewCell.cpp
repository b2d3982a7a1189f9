/*
 * Wraps one preview view as a pager page, passing the model and the cell's size down to it and its
 * taps up to the pager's block.
 */
#include "plugins/media/picker/VNQMGifPreviewCell.h"

#include "plugins/media/picker/VNQMPhotoPreviewView.h"

void VNQMGifPreviewCell::configSubviews() { configPreviewView(); }

void VNQMGifPreviewCell::configPreviewView() {
  // `setModel` and `layoutSubviews` use this view without a test, so it has to exist before either
  // runs.
  previewView_ = VNQMPhotoPreviewView::initWithFrame(CGRectZero);
  std::weak_ptr<VNQMGifPreviewCell> weak = weakAs<VNQMGifPreviewCell>();
  previewView_->singleTapGestureBlock = [weak] {
    if (auto self = weak.lock()) self->signleTapAction();
  };
  addSubview(previewView_);
}

void VNQMGifPreviewCell::setModel(std::shared_ptr<VNQMAssetModel> model) {
  VNQMAssetPreviewCell::setModel(model);
  previewView_->setModel(std::move(model));
}

void VNQMGifPreviewCell::signleTapAction() {
  // Looked up at tap time, so the block may be set or replaced after the cell is built.
  if (singleTapGestureBlock) singleTapGestureBlock();
}

void VNQMGifPreviewCell::layoutSubviews() {
  VNQMAssetPreviewCell::layoutSubviews();
  previewView_->setFrame(bounds());
}
