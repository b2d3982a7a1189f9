#pragma once
// The album picker's full-screen pager: one asset per page, with its own bars to select or
// deselect the page's asset within the picker's limits (showing its selection number), switch
// the full-image flag, edit the photo on show in the photo editor (Edit) and finish. In crop
// mode it dims everything but the crop frame and Done cuts the picture under it; with a crop
// size in the gallery options Done opens the size editor instead. It reads and changes the settings and selection of the picker
// navigation controller it lives in, and reports through blocks only. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/UICollectionViewDataSource.h"
#include "platform/ui/UIViewController.h"
#include "plugins/media/picker/VNPhotoEditingDelegate.h"

class PHAsset;
class UIAlertController;
class UIButton;
class UICollectionView;
class UICollectionViewFlowLayout;
class UIImage;
class UILabel;
class VNQMImagePickerController;
struct VNQMAssetModel;

// An edited picture and its page; kept beside the controller for the editor hand-off.
struct VNQMEditedImageModel {
  std::shared_ptr<UIImage> image;
  int32_t index = 0;
};

class VNQMPhotoPreviewController : public UIViewController,
                                   public UICollectionViewDataSource,
                                   public UICollectionViewDelegate,
                                   public VNPhotoEditingDelegate {
 public:
  using Photos = std::vector<std::shared_ptr<UIImage>>;
  using Assets = std::vector<std::shared_ptr<PHAsset>>;
  ~VNQMPhotoPreviewController() override;

  // ---- what the pusher sets ----
  std::vector<std::shared_ptr<VNQMAssetModel>> models;  // the pages; empty: the picker's selection at load
  int64_t currentIndex = 0;
  bool isSelectOriginalPhoto = false;
  bool isCropImage = false;
  const std::optional<Photos>& photos() const { return photos_; }
  // Also keeps a copy as photosTemp.
  void setPhotos(std::optional<Photos> photos);
  const Photos& photosTemp() const { return photosTemp_; }
  const Assets& assetsTemp() const { return assetsTemp_; }

  std::function<void(std::shared_ptr<VNQMAssetModel> model, int64_t index)> editPhotoImageBlock;
  std::function<void(bool isSelectOriginalPhoto)> backButtonClickBlock;
  std::function<void(bool isSelectOriginalPhoto)> doneButtonClickBlock;
  std::function<void(std::shared_ptr<UIImage> cropped, std::shared_ptr<PHAsset> asset)> doneButtonClickBlockCropMode;
  std::function<void(std::optional<Photos> photos, Assets assets, bool isSelectOriginalPhoto)>
      doneButtonClickBlockWithPreviewType;

  // ---- state ----
  bool isHideNaviBar() const { return isHideNaviBar_; }
  // The last download progress a photo page reported.
  double progress() const { return progress_; }
  const std::shared_ptr<UIAlertController>& alertView() const { return alertView_; }
  double offsetItemCount() const { return offsetItemCount_; }

  // ---- views (null before load; the crop views only in crop mode) ----
  const std::shared_ptr<UICollectionView>& collectionView() const { return collectionView_; }
  const std::shared_ptr<UIView>& naviBar() const { return naviBar_; }
  const std::shared_ptr<UIButton>& backButton() const { return backButton_; }
  const std::shared_ptr<UIButton>& selectButton() const { return selectButton_; }
  const std::shared_ptr<UILabel>& indexLabel() const { return indexLabel_; }
  const std::shared_ptr<UIView>& toolBar() const { return toolBar_; }
  const std::shared_ptr<UIButton>& editButton() const { return editButton_; }
  const std::shared_ptr<UIButton>& originalPhotoButton() const { return originalPhotoButton_; }
  const std::shared_ptr<UIButton>& doneButton() const { return doneButton_; }
  const std::shared_ptr<UIView>& cropBgView() const { return cropBgView_; }
  const std::shared_ptr<UIView>& cropView() const { return cropView_; }

  // ---- actions ----
  void select();
  void originalPhotoButtonClick();
  void doneButtonClick();
  void backButtonClick();
  // A tap on a page: both bars hide, or come back.
  void didTapPreviewCell();
  void refreshNaviBarAndBottomBarState();
  // Edit: the full editor on the photo on show (nothing for other pages).
  void editButtonClick();
  // The editor's result: with a picture it becomes the model's edit, without one the photo on
  // show is selected; the editor is popped either way (VNQMPhotoPreviewControllerEdit.cpp).
  void updateEditPhoto(const std::shared_ptr<UIImage>& editPreviewImage, UIViewController& editor);

  // ---- VNPhotoEditingDelegate ----
  void vn_photoEditingControllerDidFinish(UIViewController& editor, const std::shared_ptr<UIImage>& editPreviewImage) override;
  void vn_photoEditingControllerDidCancel(UIViewController& editor) override;

  bool prefersStatusBarHidden() override { return true; }
  void viewDidLayoutSubviews() override;

  int64_t numberOfItemsInSection(UICollectionView&, int64_t section) override;
  std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath& path) override;
  std::optional<Done> willDisplayCell(UICollectionView&, UICollectionViewCell& cell, const NSIndexPath&) override;
  std::optional<Done> didEndDisplayingCell(UICollectionView&, UICollectionViewCell& cell, const NSIndexPath&) override;
  std::optional<Done> scrollViewDidScroll(UIScrollView& scrollView) override;

  static constexpr double kPageGap = 20;  // black between pages

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  std::shared_ptr<VNQMImagePickerController> picker() const;
  std::shared_ptr<VNQMAssetModel> currentModel() const;
  void configCollectionView();
  void configCustomNaviBar();
  void configBottomToolBar();
  void configCropView();
  std::string doneTitle() const;
  void photoCellProgress(double progress, const std::weak_ptr<UICollectionViewCell>& cell);
  void didChangeStatusBarOrientation();
  // Done with a crop size in the gallery options: the size editor on the photo on show.
  void openSizeEditor(const std::shared_ptr<VNQMAssetModel>& model);

  std::optional<Photos> photos_;
  Photos photosTemp_;
  Assets assetsTemp_;
  bool isHideNaviBar_ = false;
  double progress_ = 0;
  std::shared_ptr<UIAlertController> alertView_;
  double offsetItemCount_ = 0;
  CGSize laidOutSize_;  // the view's size and crop frame at the last page rebuild
  CGRect laidOutCropRect_;

  std::shared_ptr<UICollectionViewFlowLayout> layout_;
  std::shared_ptr<UICollectionView> collectionView_;
  std::shared_ptr<UIView> naviBar_, toolBar_, cropBgView_, cropView_;
  std::shared_ptr<UIButton> backButton_, selectButton_, editButton_, originalPhotoButton_, doneButton_;
  std::shared_ptr<UILabel> indexLabel_;
};
