#pragma once
// An animated-GIF page of the preview pager: a preview view at the cell's bounds showing the
// still first, then the animation. Main thread only; made by `initWithFrame`.
#include <memory>

#include "plugins/media/picker/VNQMAssetPreviewCell.h"

class VNQMPhotoPreviewView;

class VNQMGifPreviewCell : public VNQMAssetPreviewCell {
 public:
  using VNQMAssetPreviewCell::VNQMAssetPreviewCell;

  const std::shared_ptr<VNQMPhotoPreviewView>& previewView() const { return previewView_; }
  void setModel(std::shared_ptr<VNQMAssetModel> model) override;
  void configSubviews() override;
  void configPreviewView();
  void signleTapAction();

 protected:
  void layoutSubviews() override;

 private:
  std::shared_ptr<VNQMPhotoPreviewView> previewView_;
};
