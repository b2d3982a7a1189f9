#pragma once
// The grid's extra last cell while access is limited: the picker's "limit_add_icon", 24
// points square, centred on the content view. Main thread only.
#include <memory>

#include "platform/ui/UICollectionViewCell.h"

class UIImageView;

class VNQMAddCollectionViewCell : public UICollectionViewCell {
 public:
  using UICollectionViewCell::UICollectionViewCell;
  // Made, with its image, on first use.
  std::shared_ptr<UIImageView> imageView();
  void awakeFromNib() {}

 protected:
  void layoutSubviews() override;

 private:
  std::shared_ptr<UIImageView> imageView_;
};
