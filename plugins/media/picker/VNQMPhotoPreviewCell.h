#pragma once
// A photo page of the preview pager: a zoomable preview view at the cell's bounds, showing the
// model's edited picture when it has one and the library's otherwise. Taps and download
// progress go up through the blocks. Main thread only; made by `initWithFrame`.
#include <functional>
#include <memory>

#include "plugins/media/picker/VNQMAssetPreviewCell.h"

class VNQMPhotoPreviewView;

class VNQMPhotoPreviewCell : public VNQMAssetPreviewCell {
 public:
  using VNQMAssetPreviewCell::VNQMAssetPreviewCell;

  const std::shared_ptr<VNQMPhotoPreviewView>& previewView() const { return previewView_; }
  void setModel(std::shared_ptr<VNQMAssetModel> model) override;
  bool allowCrop() const { return allowCrop_; }
  void setAllowCrop(bool allow);
  CGRect cropRect() const { return cropRect_; }
  void setCropRect(const CGRect& rect);
  void recoverSubviews();
  std::function<void(double progress)> imageProgressUpdateBlock;

  void configSubviews() override;

 protected:
  void layoutSubviews() override;

 private:
  std::shared_ptr<VNQMPhotoPreviewView> previewView_;
  bool allowCrop_ = false;
  CGRect cropRect_;
};
