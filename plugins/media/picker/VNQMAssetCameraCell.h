#pragma once
// The photo grid's take-a-photo tile: the picker's camera image filling the cell over
// half-white. Main thread only.
#include <memory>

#include "platform/ui/UICollectionViewCell.h"

class UIImageView;

class VNQMAssetCameraCell : public UICollectionViewCell {
 public:
  explicit VNQMAssetCameraCell(const CGRect& frame = CGRectZero);
  std::shared_ptr<UIImageView> imageView();

 protected:
  void layoutSubviews() override;

 private:
  std::shared_ptr<UIImageView> imageView_;
};
