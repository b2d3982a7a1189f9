#pragma once
// A cell of the photo grid: the asset's thumbnail (answers for an asset the cell no longer
// shows are dropped), the selection mark and number, the GIF and video badges with the
// length, the download progress of a selected cloud photo, and the veil over assets that can
// no longer be chosen. Its parts are made on first use. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/media/PHImageManager.h"
#include "platform/ui/UICollectionViewCell.h"

class UIButton;
class UIImage;
class UIImageView;
class UILabel;
class VNQMProgressView;
struct VNQMAssetModel;

class VNQMAssetCell : public UICollectionViewCell {
 public:
  using Block = std::function<void(VNQMAssetCell&, UIImageView& image, UIImageView& select, UILabel& index, UIView& bottom,
                                   UILabel& time, UIImageView& videoIcon)>;
  using UICollectionViewCell::UICollectionViewCell;

  const std::shared_ptr<VNQMAssetModel>& model() const { return model_; }
  void setModel(std::shared_ptr<VNQMAssetModel> model);
  int64_t index() const { return index_; }
  void setIndex(int64_t index);
  uint64_t type() const { return type_; }
  // The badges and the selection control by asset type.
  void setType(uint64_t type);
  bool showSelectBtn() const { return showSelectBtn_; }
  // Parts hidden for another reason stay hidden.
  void setShowSelectBtn(bool show);
  bool allowPickingGif = false, allowPickingMultipleVideo = false, allowPreview = true, useCachedImage = false;
  std::shared_ptr<UIImage> photoSelImage, photoDefImage;
  const std::string& representedAssetIdentifier() const { return representedAssetIdentifier_; }
  PHImageRequestID imageRequestID() const { return imageRequestID_; }
  PHImageRequestID bigImageRequestID() const { return bigImageRequestID_; }
  // Told whether the control was selected at the tap; the grid decides.
  std::function<void(bool isSelected)> didSelectPhotoBlock;
  Block assetCellDidSetModelBlock, assetCellDidLayoutSubviewsBlock;

  void selectPhotoButtonClick();
  void requestBigImage();
  void cancelBigImageRequest();
  void hideProgressView();
  // "0:05", "1:00", "60:00": no hour field.
  static std::string getNewTimeFromDurationSecond(int64_t seconds);

  std::shared_ptr<UIImageView> imageView();
  std::shared_ptr<UIImageView> selectImageView();
  std::shared_ptr<UILabel> indexLabel();
  std::shared_ptr<UIView> bottomView();
  std::shared_ptr<UILabel> timeLength();
  std::shared_ptr<UIImageView> videoImgView();
  std::shared_ptr<UIButton> selectPhotoButton();
  std::shared_ptr<UIButton> cannotSelectLayerButton();
  std::shared_ptr<VNQMProgressView> progressView();

 protected:
  void layoutSubviews() override;

 private:
  void callBlock(const Block& block);
  void showSlowMotionLength();

  std::shared_ptr<VNQMAssetModel> model_;
  int64_t index_ = 0;
  uint64_t type_ = 0;
  bool showSelectBtn_ = true;
  std::string representedAssetIdentifier_;
  PHImageRequestID imageRequestID_ = 0;
  PHImageRequestID bigImageRequestID_ = 0;
  // the parts: the views hold them, the cell points at them
  std::weak_ptr<UIImageView> imageView_, selectImageView_, videoImgView_;
  std::weak_ptr<UILabel> indexLabel_, timeLength_;
  std::weak_ptr<UIView> bottomView_;
  std::weak_ptr<UIButton> selectPhotoButton_, cannotSelectLayerButton_;
  std::shared_ptr<VNQMProgressView> progressView_;
};
