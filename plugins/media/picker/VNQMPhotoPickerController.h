#pragma once
// The photo grid of one album inside the picker's navigation controller: square thumbnails
// in columns, a select button on each cell with numbers in the order of selection and a veil
// once the selection is full, the tool bar (Preview, full image, Done), the album title that
// drops down an album table, and under limited access an add cell, a notice and a reload on
// every library change. The picker's settings and selection are read and changed through
// its navigation controller. Queries run on global queues; every change to the grid's
// fields and views is made on the main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UICollectionView.h"
#include "platform/ui/UIImagePickerControllerDelegate.h"
#include "platform/ui/UITableViewDataSource.h"
#include "platform/ui/UIViewController.h"

class UIButton;
class UICollectionViewFlowLayout;
class UITableView;
class UXQMPhotoTitleView;
class VNQMAlbumModel;
class UIImagePickerController;
class VNQMCollectionView;
class VNQMPhotoPreviewController;
struct ZPGalleryOption;
class VNQMImagePickerController;
class iOS14GalleryAdapter;
struct PHImageResultInfo;
class PHAsset;
class UIImage;
struct VNQMAssetModel;

class VNQMPhotoPickerController : public UIViewController,
                                  public UICollectionViewDataSource,
                                  public UICollectionViewDelegate,
                                  public UITableViewDataSource,
                                  public UITableViewDelegate,
                                  public UIImagePickerControllerDelegate {
 public:
  using Models = std::vector<std::shared_ptr<VNQMAssetModel>>;
  ~VNQMPhotoPickerController() override;

  // ---- set before the grid is shown ----
  const std::shared_ptr<VNQMAlbumModel>& model() const { return model_; }
  void setModel(std::shared_ptr<VNQMAlbumModel> model) { model_ = std::move(model); }
  int64_t columnNumber() const { return columnNumber_; }
  void setColumnNumber(int64_t columns) { columnNumber_ = columns; }
  bool isFirstAppear() const { return isFirstAppear_; }
  void setIsFirstAppear(bool first) { isFirstAppear_ = first; }
  const std::string& doneButtonTitle() const { return doneButtonTitle_; }
  void setDoneButtonTitle(std::string title) { doneButtonTitle_ = std::move(title); }

  // ---- state ----
  // Absent until first fetched.
  const std::optional<Models>& models() const { return models_; }
  const std::optional<std::vector<std::shared_ptr<VNQMAlbumModel>>>& albumArr() const { return albumArr_; }
  int64_t status() const { return status_; }
  bool isSelectOriginalPhoto() const { return isSelectOriginalPhoto_; }
  bool useCachedImage() const { return useCachedImage_; }
  bool showTakePhotoBtn() const { return showTakePhotoBtn_; }
  // Limited access on a system with access levels.
  bool isLimited() const;
  std::shared_ptr<VNQMCollectionView> collectionView() const { return collectionView_; }
  std::shared_ptr<UIView> bottomToolBar() const { return bottomToolBar_; }
  std::shared_ptr<UIButton> previewButton() const { return previewButton_; }
  std::shared_ptr<UIButton> originalPhotoButton() const { return originalPhotoButton_; }
  std::shared_ptr<UIButton> doneButton() const { return doneButton_; }
  std::shared_ptr<UXQMPhotoTitleView> titleView() const { return titleView_; }
  std::shared_ptr<UITableView> popTableView() const { return popTableView_; }

  // ---- operations ----
  // The album list again; with `refresh` the grid follows it.
  void loadLocalAssets(bool refresh);
  // Re-marks `models` from the picker's selection.
  void checkSelectedModels();
  void refreshBottomToolBarStatus();
  void scrollCollectionViewToBottom();
  // Cells draw the thumbnail their model holds for 0.1 s.
  void setUseCachedImageAndReloadData();
  void clickTitleView();
  void showAlbumTableView();
  void hideAlbumTableView();
  void updatePopTableViewByStyle(int64_t style);
  void goSystemSetting();
  void cancelButtonClick();
  void navLeftBarButtonClick();
  void didChangeStatusBarOrientationNotification();

  // ---- collection view ----
  int64_t numberOfItemsInSection(UICollectionView& view, int64_t section) override;
  std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override;
  std::optional<Done> didSelectItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override;
  // ---- album table ----
  int64_t numberOfRowsInSection(UITableView& table, int64_t section) override;
  std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override;
  std::optional<Done> didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& path) override;

  bool prefersStatusBarHidden() override { return false; }
  int64_t preferredStatusBarStyle() override { return 1; }
  void traitCollectionDidChange() override;
  void viewDidLayoutSubviews() override;

  // What an item index shows: an asset (with its model index), the camera cell or the add cell.
  enum class ItemKind { Asset, Camera, Add };
  ItemKind kindOfItem(int64_t item, int64_t* modelIndex = nullptr) const;

  // ---- leading out of the grid ----
  void previewButtonClick();
  void pushPhotoPrevireViewController(const std::shared_ptr<VNQMPhotoPreviewController>& preview);
  // Crop mode: the size editor on the model's photo (its edit, or the library's full data),
  // pushed onto the picker; it reports to the gallery's crop callbacks, not to the grid.
  void goEditPhotoPage(const std::shared_ptr<ZPGalleryOption>& option, int64_t index);
  // The camera cell: the system camera, its capture saved to the library and selected.
  void takePhoto();
  std::optional<Done> imagePickerController(UIImagePickerController& camera, const UIImagePickerMediaInfo& info) override;
  std::optional<Done> imagePickerControllerDidCancel(UIImagePickerController& camera) override;

  // ---- Done ----
  // Gathers the selection (downloads, edited photos saved as new assets, scaled to the
  // picker's photoWidth) and reports it to the picker's delegate and blocks.
  void doneButtonClick();
  void didGetAllPhotos(std::vector<std::shared_ptr<UIImage>> photos, std::vector<std::shared_ptr<PHAsset>> assets,
                       std::vector<PHImageResultInfo> infoArr);
  void callDelegateMethodWithPhotos(const std::vector<std::shared_ptr<UIImage>>& photos,
                                    const std::vector<std::shared_ptr<PHAsset>>& assets,
                                    const std::vector<PHImageResultInfo>& infoArr);

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  std::shared_ptr<VNQMImagePickerController> picker() const;
  bool isCropMode() const;
  bool shouldShowCameraCell() const;
  void configLeftBarButton();
  void fetchAssetModels();
  void showFetchedModels(std::shared_ptr<VNQMAlbumModel> album, Models models);
  void showAlbums(std::vector<std::shared_ptr<VNQMAlbumModel>> albums, bool refresh);
  void configCollectionView();
  void configBottomToolBar();
  void configLimitNotice(UIView& bar);
  void applyAppearance();
  void selectPhoto(const std::shared_ptr<VNQMAssetModel>& model, const std::weak_ptr<UIButton>& button, bool wasSelected);
  void cleanIsNotExistImage();
  void pushImagePickerController();
  void reloadPhotoArrayWithMediaType(const std::string& mediaType);
  // Tool-bar height: 84 with a home indicator, else 50; 70 more under limited access.
  double toolBarHeight() const;
  void layoutDoneButton();
  void callPageBlock(bool layout);
  static std::shared_ptr<UIButton> customButton(const CGRect& frame);

  // set before the grid is shown
  std::shared_ptr<VNQMAlbumModel> model_;
  int64_t columnNumber_ = 4;
  bool isFirstAppear_ = false;
  std::string doneButtonTitle_;
  // main thread
  std::optional<Models> models_;
  std::optional<std::vector<std::shared_ptr<VNQMAlbumModel>>> albumArr_;
  bool isSelectOriginalPhoto_ = false;
  bool useCachedImage_ = false;
  int64_t status_ = 0;
  bool shouldScrollToBottom_ = false;
  bool showTakePhotoBtn_ = false;
  double offsetItemCount_ = 0;
  std::shared_ptr<iOS14GalleryAdapter> adapter_;
  std::shared_ptr<VNQMCollectionView> collectionView_;
  std::shared_ptr<UICollectionViewFlowLayout> layout_;
  std::shared_ptr<UXQMPhotoTitleView> titleView_;
  std::shared_ptr<UITableView> popTableView_;
  std::shared_ptr<UIView> blackContainer_, emptyContainer_;
  std::shared_ptr<UIView> bottomToolBar_, divideLine_;
  std::shared_ptr<UIButton> previewButton_, originalPhotoButton_, doneButton_;
  std::shared_ptr<UIImagePickerController> imagePickerVc_;  // the camera, made on first use
};
