#pragma once
// The base of the preview pager's pages: a black cell holding its asset model and the block a
// single tap on the page runs. It listens to the pager's scroll notification for as long as it
// lives. Main thread only; made through `initWithFrame` so that subclasses build their parts.
#include <functional>
#include <memory>

#include "platform/ui/UICollectionViewCell.h"

struct VNQMAssetModel;

// Posted by the preview pager on every scroll, with no object.
inline constexpr const char* kPhotoPreviewCollectionViewDidScroll = "photoPreviewCollectionViewDidScroll";

class VNQMAssetPreviewCell : public UICollectionViewCell {
 public:
  using UICollectionViewCell::UICollectionViewCell;
  ~VNQMAssetPreviewCell() override;

  // Made, set up (`configSubviews`) and observing the pager's scrolls.
  template <class Cell>
  static std::shared_ptr<Cell> initWithFrame(const CGRect& frame) {
    auto cell = std::make_shared<Cell>(frame);
    cell->setUp();
    return cell;
  }

  const std::shared_ptr<VNQMAssetModel>& model() const { return model_; }
  virtual void setModel(std::shared_ptr<VNQMAssetModel> model) { model_ = std::move(model); }
  std::function<void()> singleTapGestureBlock;

  virtual void configSubviews() {}
  virtual void photoPreviewCollectionViewDidScroll() {}

 private:
  void setUp();

  std::shared_ptr<VNQMAssetModel> model_;
};
