#pragma once
// The album picker's navigation controller: every setting of the picker with its default,
// clamps and couplings (some mirrored into the image manager and the picker configuration),
// the selection all its screens share, the result delegate and blocks, the access tip with
// its polling, the processing overlay and alerts. Its root is the album list; when the
// library is authorised at creation the camera-roll grid is pushed over it. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/PHImageManager.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UINavigationController.h"

class NSTimer;
class PHAsset;
class UIAlertController;
class UIButton;
class UIImage;
class UILabel;
class VNQMAlbumPickerController;
class VNQMImagePickerControllerDelegate;
class VNQMPhotoPickerController;
class VNQMProgressOverlay;
struct VNQMAssetModel;

class VNQMImagePickerController : public UINavigationController {
 public:
  VNQMImagePickerController();
  ~VNQMImagePickerController() override;

  using PhotosHandle = std::function<void(std::vector<std::shared_ptr<UIImage>> photos,
                                          std::vector<std::shared_ptr<PHAsset>> assets, bool isSelectOriginalPhoto)>;
  using PhotosWithInfosHandle =
      std::function<void(std::vector<std::shared_ptr<UIImage>> photos, std::vector<std::shared_ptr<PHAsset>> assets,
                         bool isSelectOriginalPhoto, std::vector<PHImageResultInfo> infos)>;
  using VideoHandle = std::function<void(std::shared_ptr<UIImage> coverImage, std::shared_ptr<PHAsset> asset)>;
  using GifHandle = std::function<void(std::shared_ptr<UIImage> animatedImage, std::shared_ptr<PHAsset> asset)>;
  using ViewBlock = std::function<void(UIView&)>;

  // `init`: 9 and no delegate; a count of 0 or less is 9; columns are clamped to 2...6.
  static std::shared_ptr<VNQMImagePickerController> init();
  static std::shared_ptr<VNQMImagePickerController> initWithMaxImagesCount(
      int64_t maxImagesCount, std::shared_ptr<VNQMImagePickerControllerDelegate> delegate);
  static std::shared_ptr<VNQMImagePickerController> initWithMaxImagesCount(
      int64_t maxImagesCount, int64_t columnNumber, std::shared_ptr<VNQMImagePickerControllerDelegate> delegate,
      bool pushPhotoPickerVc = true);
  // A photo preview of the given assets as the root; Done dismisses the picker and reports
  // through didFinishPickingPhotosHandle.
  static std::shared_ptr<VNQMImagePickerController> initWithSelectedAssets(std::vector<std::shared_ptr<PHAsset>> assets,
                                                                           std::vector<std::shared_ptr<UIImage>> photos,
                                                                           int64_t index);
  // A one-photo preview in crop mode as the root; Done dismisses the picker and hands the
  // completion (may be empty) the picture under the crop frame.
  using CropCompletion = std::function<void(std::shared_ptr<UIImage> cropped, std::shared_ptr<PHAsset> asset)>;
  static std::shared_ptr<VNQMImagePickerController> initCropTypeWithAsset(std::shared_ptr<PHAsset> asset,
                                                                          std::shared_ptr<UIImage> photo,
                                                                          CropCompletion completion);
  // The preview's selection of given assets: selectedAssets changed alone, the models kept.
  void appendSelectedAsset(std::shared_ptr<PHAsset> asset);
  void removeFirstSelectedAsset(const std::shared_ptr<PHAsset>& asset);

  // ---- limits and selection ----
  int64_t maxImagesCount() const { return maxImagesCount_; }
  // 1 or more also turns showSelectBtn on and allowCrop off.
  void setMaxImagesCount(int64_t count);
  int64_t minImagesCount() const { return minImagesCount_; }
  void setMinImagesCount(int64_t count) { minImagesCount_ = count; }
  bool alwaysEnableDoneBtn() const { return alwaysEnableDoneBtn_; }
  void setAlwaysEnableDoneBtn(bool on) { alwaysEnableDoneBtn_ = on; }
  int64_t columnNumber() const { return columnNumber_; }
  // Clamped to 2...6; also the album list's and the image manager's.
  void setColumnNumber(int64_t columns);
  const std::vector<std::shared_ptr<PHAsset>>& selectedAssets() const { return selectedAssets_; }
  // Rebuilds the selected models and identifiers, in order.
  void setSelectedAssets(std::vector<std::shared_ptr<PHAsset>> assets);
  const std::vector<std::shared_ptr<VNQMAssetModel>>& selectedModels() const { return selectedModels_; }
  const std::vector<std::string>& selectedAssetIds() const { return selectedAssetIds_; }
  void addSelectedModel(const std::shared_ptr<VNQMAssetModel>& model);
  void removeSelectedModel(const std::shared_ptr<VNQMAssetModel>& model);
  // Emptied by the grid when the library holds no album.
  void clearSelectedModels();
  bool isSelectOriginalPhoto() const { return isSelectOriginalPhoto_; }
  void setIsSelectOriginalPhoto(bool original) { isSelectOriginalPhoto_ = original; }
  bool showSelectBtn() const { return showSelectBtn_; }
  // NO is ignored while more than one item may be picked.
  void setShowSelectBtn(bool show);
  bool allowCrop() const { return allowCrop_; }
  // YES holds only while at most one item may be picked, and turns original photos and GIFs off.
  void setAllowCrop(bool allow);
  CGRect cropRect() const { return cropRect_; }
  // Also the portrait rectangle; the landscape one is derived from it.
  void setCropRect(const CGRect& rect);
  CGRect cropRectPortrait() const { return cropRectPortrait_; }
  CGRect cropRectLandscape() const { return cropRectLandscape_; }
  bool needCircleCrop() const { return needCircleCrop_; }
  void setNeedCircleCrop(bool circle) { needCircleCrop_ = circle; }
  double circleCropRadius() const { return circleCropRadius_; }
  // Sets cropRect to the square of the radius around the view's centre.
  void setCircleCropRadius(double radius);
  double timeout() const { return timeout_; }
  void setTimeout(double seconds);  // clamped to 5...60
  double photoWidth() const { return photoWidth_; }
  void setPhotoWidth(double width);  // mirrored to the image manager
  double photoPreviewMaxWidth() const { return photoPreviewMaxWidth_; }
  void setPhotoPreviewMaxWidth(double width);  // clamped to 500...800, mirrored
  int64_t minPhotoWidthSelectable() const { return minPhotoWidthSelectable_; }
  void setMinPhotoWidthSelectable(int64_t pixels);
  int64_t minPhotoHeightSelectable() const { return minPhotoHeightSelectable_; }
  void setMinPhotoHeightSelectable(int64_t pixels);
  bool hideWhenCanNotSelect() const { return hideWhenCanNotSelect_; }
  void setHideWhenCanNotSelect(bool hide);
  bool sortAscendingByModificationDate() const { return sortAscendingByModificationDate_; }
  void setSortAscendingByModificationDate(bool ascending);

  // ---- media kinds and behaviour ----
  bool allowPickingImage() const { return allowPickingImage_; }
  void setAllowPickingImage(bool allow);  // NO also turns allowTakePicture off; mirrored
  bool allowPickingVideo() const { return allowPickingVideo_; }
  void setAllowPickingVideo(bool allow);  // NO also turns allowTakeVideo off; mirrored
  bool allowPickingGif() const { return allowPickingGif_; }
  void setAllowPickingGif(bool allow) { allowPickingGif_ = allow; }
  bool allowPickingMultipleVideo() const { return allowPickingMultipleVideo_; }
  void setAllowPickingMultipleVideo(bool allow) { allowPickingMultipleVideo_ = allow; }
  bool allowPickingOriginalPhoto() const { return allowPickingOriginalPhoto_; }
  void setAllowPickingOriginalPhoto(bool allow) { allowPickingOriginalPhoto_ = allow; }
  bool allowTakePicture() const { return allowTakePicture_; }
  void setAllowTakePicture(bool allow) { allowTakePicture_ = allow; }
  bool allowTakeVideo() const { return allowTakeVideo_; }
  void setAllowTakeVideo(bool allow) { allowTakeVideo_ = allow; }
  double videoMaximumDuration() const { return videoMaximumDuration_; }
  void setVideoMaximumDuration(double seconds) { videoMaximumDuration_ = seconds; }
  bool allowPreview() const { return allowPreview_; }
  void setAllowPreview(bool allow) { allowPreview_ = allow; }
  bool autoDismiss() const { return autoDismiss_; }
  void setAutoDismiss(bool dismiss) { autoDismiss_ = dismiss; }
  bool onlyReturnAsset() const { return onlyReturnAsset_; }
  void setOnlyReturnAsset(bool only) { onlyReturnAsset_ = only; }
  bool showSelectedIndex() const { return showSelectedIndex_; }
  // YES also makes photoSelImage the theme circle; mirrored.
  void setShowSelectedIndex(bool show);
  bool showPhotoCannotSelectLayer() const { return showPhotoCannotSelectLayer_; }
  void setShowPhotoCannotSelectLayer(bool show);  // mirrored
  UIColor cannotSelectLayerColor() const { return cannotSelectLayerColor_; }
  void setCannotSelectLayerColor(UIColor color) { cannotSelectLayerColor_ = color; }
  const std::optional<std::string>& preferredLanguage() const { return preferredLanguage_; }
  // Mirrored, then the button titles are looked up again.
  void setPreferredLanguage(std::optional<std::string> language);
  bool isStatusBarDefault() const { return isStatusBarDefault_; }
  void setIsStatusBarDefault(bool isDefault);  // style 0 when YES, 1 when NO
  int64_t statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(int64_t style) { statusBarStyle_ = style; }
  bool needShowStatusBar() const { return needShowStatusBar_; }
  void setNeedShowStatusBar(bool show) { needShowStatusBar_ = show; }

  // ---- appearance, titles and images ----
  std::optional<UIColor> naviBgColor() const { return naviBgColor_; }
  void setNaviBgColor(std::optional<UIColor> color);
  UIColor naviTitleColor() const { return naviTitleColor_; }
  void setNaviTitleColor(UIColor color);
  UIFont naviTitleFont() const { return naviTitleFont_; }
  void setNaviTitleFont(UIFont font);
  // The normal-state title of the bar button items inside pickers.
  UIColor barItemTextColor() const { return barItemTextColor_; }
  void setBarItemTextColor(UIColor color);
  UIFont barItemTextFont() const { return barItemTextFont_; }
  void setBarItemTextFont(UIFont font);
  UIColor oKButtonTitleColorNormal() const { return oKButtonTitleColorNormal_; }
  void setOKButtonTitleColorNormal(UIColor color) { oKButtonTitleColorNormal_ = color; }
  UIColor oKButtonTitleColorDisabled() const { return oKButtonTitleColorDisabled_; }
  void setOKButtonTitleColorDisabled(UIColor color) { oKButtonTitleColorDisabled_ = color; }
  UIColor iconThemeColor() const { return iconThemeColor_; }
  // Runs the default images again.
  void setIconThemeColor(UIColor color);
  const std::string& doneBtnTitleStr() const { return doneBtnTitleStr_; }
  void setDoneBtnTitleStr(std::string title) { doneBtnTitleStr_ = std::move(title); }
  const std::string& cancelBtnTitleStr() const { return cancelBtnTitleStr_; }
  void setCancelBtnTitleStr(std::string title) { cancelBtnTitleStr_ = std::move(title); }
  const std::string& previewBtnTitleStr() const { return previewBtnTitleStr_; }
  void setPreviewBtnTitleStr(std::string title) { previewBtnTitleStr_ = std::move(title); }
  const std::string& fullImageBtnTitleStr() const { return fullImageBtnTitleStr_; }
  void setFullImageBtnTitleStr(std::string title) { fullImageBtnTitleStr_ = std::move(title); }
  const std::string& settingBtnTitleStr() const { return settingBtnTitleStr_; }
  void setSettingBtnTitleStr(std::string title) { settingBtnTitleStr_ = std::move(title); }
  const std::string& processHintStr() const { return processHintStr_; }
  void setProcessHintStr(std::string text) { processHintStr_ = std::move(text); }
  // Each name setter loads the picker bundle's image of that name into the matching image.
  const std::string& takePictureImageName() const { return takePictureImageName_; }
  void setTakePictureImageName(std::string name);
  std::shared_ptr<UIImage> takePictureImage() const { return takePictureImage_; }
  const std::string& photoSelImageName() const { return photoSelImageName_; }
  void setPhotoSelImageName(std::string name);
  std::shared_ptr<UIImage> photoSelImage() const { return photoSelImage_; }
  const std::string& photoDefImageName() const { return photoDefImageName_; }
  void setPhotoDefImageName(std::string name);
  std::shared_ptr<UIImage> photoDefImage() const { return photoDefImage_; }
  std::shared_ptr<UIImage> photoNumberIconImage() const { return photoNumberIconImage_; }
  void setPhotoPreviewOriginDefImageName(std::string name);
  std::shared_ptr<UIImage> photoPreviewOriginDefImage() const { return photoPreviewOriginDefImage_; }
  void setPhotoOriginDefImageName(std::string name);
  std::shared_ptr<UIImage> photoOriginDefImage() const { return photoOriginDefImage_; }
  void setPhotoOriginSelImageName(std::string name);
  std::shared_ptr<UIImage> photoOriginSelImage() const { return photoOriginSelImage_; }

  // ---- customisation blocks (empty: not set) ----
  std::function<void(UIButton&)> navLeftBarButtonSettingBlock;  // an empty block by default
  std::function<void(UIViewController&)> uiImagePickerControllerSettingBlock;
  ViewBlock photoPickerPageUIConfigBlock, photoPreviewPageUIConfigBlock, videoPreviewPageUIConfigBlock,
      gifPreviewPageUIConfigBlock;
  ViewBlock photoPickerPageDidLayoutSubviewsBlock, photoPreviewPageDidLayoutSubviewsBlock,
      videoPreviewPageDidLayoutSubviewsBlock, gifPreviewPageDidLayoutSubviewsBlock;
  ViewBlock assetCellDidSetModelBlock, assetCellDidLayoutSubviewsBlock;
  ViewBlock albumCellDidSetModelBlock, albumCellDidLayoutSubviewsBlock;
  ViewBlock cropViewSettingBlock;

  // ---- results ----
  std::shared_ptr<VNQMImagePickerControllerDelegate> pickerDelegate() const { return pickerDelegate_.lock(); }
  // Also the image manager's.
  void setPickerDelegate(std::weak_ptr<VNQMImagePickerControllerDelegate> delegate);
  PhotosHandle didFinishPickingPhotosHandle;
  PhotosWithInfosHandle didFinishPickingPhotosWithInfosHandle;
  std::function<void()> imagePickerControllerDidCancelHandle;
  VideoHandle didFinishPickingVideoHandle;
  GifHandle didFinishPickingGifImageHandle;
  // The reports in their order: the delegate's operations it answers, then the blocks set.
  void reportPhotos(const std::vector<std::shared_ptr<UIImage>>& photos, const std::vector<std::shared_ptr<PHAsset>>& assets,
                    bool isSelectOriginalPhoto, const std::vector<PHImageResultInfo>& infos);
  void reportVideo(const std::shared_ptr<UIImage>& coverImage, const std::shared_ptr<PHAsset>& asset,
                   bool isSelectOriginalPhoto);
  void reportGif(const std::shared_ptr<UIImage>& animatedImage, const std::shared_ptr<PHAsset>& asset);
  // The user tried to pick beyond maxImagesCount.
  void reportPickOverMaxCount();

  // ---- shared widgets ----
  std::shared_ptr<UIAlertController> showAlertWithTitle(const std::string& title);
  void hideAlertView(const std::shared_ptr<UIAlertController>& alert);
  void showProgressHUD();
  // With `timeout`, a task after `timeout` seconds that holds the picker weakly and acts on
  // nothing: callers hide the overlay themselves.
  void showProgressHUD(bool timeout);
  void hideProgressHUD();
  // Null until the first show.
  VNQMProgressOverlay* progressOverlay() const { return overlay_.get(); }
  // Cancel: dismissed first when autoDismiss, then the delegate and the block are told.
  void cancelButtonClick();
  // A rounded rectangle filled with the colour (iconThemeColor when none), at the screen's scale.
  std::shared_ptr<UIImage> createImageWithColor(std::optional<UIColor> color, CGSize size, double radius) const;
  // Pushed controllers get no automatic scroll-view insets.
  void pushViewController(std::shared_ptr<UIViewController> vc, bool animated);
  // The crop rectangle for the new size: landscape when wider than high.
  void viewWillTransitionToSize(CGSize size) override;
  // The older rotation callback: portrait (1, 2) or landscape (3, 4) crop rectangle.
  void willAnimateRotationToInterfaceOrientation(int64_t orientation, double duration) override;

  // The access tip while the library is not authorised (null otherwise).
  const std::shared_ptr<UILabel>& tipLabel() const { return tipLabel_; }
  const std::shared_ptr<UIButton>& settingBtn() const { return settingBtn_; }
  const std::shared_ptr<VNQMPhotoPickerController>& photoPickerVc() const { return photoPickerVc_; }
  std::shared_ptr<VNQMAlbumPickerController> albumPickerVc() const;
  static constexpr double kAuthorizationPollSeconds = 0.2;

  bool shouldAutorotate() override { return false; }
  int64_t preferredStatusBarStyle() override { return statusBarStyle_; }
  void viewDidLayoutSubviews() override;

 protected:
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

 private:
  void setUp(int64_t maxImagesCount, int64_t columnNumber, std::weak_ptr<VNQMImagePickerControllerDelegate> delegate,
             bool pushPhotoPickerVc);
  void configDefaultSetting();
  void configDefaultImageName();
  void configDefaultBtnTitle();
  void configNaviTitleAppearance();
  void configBarButtonItemAppearance();
  void pushPhotoPickerVc();
  void showAuthorizationTip();
  void observeAuthrizationStatusChange();
  void settingBtnClick();
  void reportCancel();

  // limits and selection
  int64_t maxImagesCount_ = 9;
  int64_t minImagesCount_ = 0;
  bool alwaysEnableDoneBtn_ = false;
  int64_t columnNumber_ = 4;
  std::vector<std::shared_ptr<PHAsset>> selectedAssets_;
  std::vector<std::shared_ptr<VNQMAssetModel>> selectedModels_;
  std::vector<std::string> selectedAssetIds_;
  bool isSelectOriginalPhoto_ = false;
  bool showSelectBtn_ = true;
  bool allowCrop_ = false;
  CGRect cropRect_, cropRectPortrait_, cropRectLandscape_;
  bool needCircleCrop_ = false;
  double circleCropRadius_ = 0;
  double timeout_ = 15;
  double photoWidth_ = 828;
  double photoPreviewMaxWidth_ = 600;
  int64_t minPhotoWidthSelectable_ = 0, minPhotoHeightSelectable_ = 0;
  bool hideWhenCanNotSelect_ = false;
  bool sortAscendingByModificationDate_ = true;
  // media kinds and behaviour
  bool allowPickingImage_ = true, allowPickingVideo_ = true, allowPickingGif_ = false;
  bool allowPickingMultipleVideo_ = false, allowPickingOriginalPhoto_ = true;
  bool allowTakePicture_ = true, allowTakeVideo_ = true;
  double videoMaximumDuration_ = 600;
  bool allowPreview_ = true, autoDismiss_ = true, onlyReturnAsset_ = false;
  bool showSelectedIndex_ = false, showPhotoCannotSelectLayer_ = false;
  UIColor cannotSelectLayerColor_ = UIColor::colorWithWhite(1, 0.8);
  std::optional<std::string> preferredLanguage_;
  bool isStatusBarDefault_ = false;
  int64_t statusBarStyle_ = 1;
  bool needShowStatusBar_ = true;
  // appearance
  std::optional<UIColor> naviBgColor_;
  UIColor naviTitleColor_ = UIColor::whiteColor();
  UIFont naviTitleFont_ = UIFont::systemFontOfSize(17);
  UIColor barItemTextColor_ = UIColor::whiteColor();
  UIFont barItemTextFont_ = UIFont::systemFontOfSize(15);
  UIColor oKButtonTitleColorNormal_ = UIColor::whiteColor();
  UIColor oKButtonTitleColorDisabled_ = UIColor::lightGrayColor();
  UIColor iconThemeColor_{31 / 255.0, 185 / 255.0, 34 / 255.0, 1};
  std::string doneBtnTitleStr_, cancelBtnTitleStr_, previewBtnTitleStr_, fullImageBtnTitleStr_, settingBtnTitleStr_,
      processHintStr_;
  std::string takePictureImageName_, photoSelImageName_, photoDefImageName_;
  std::shared_ptr<UIImage> takePictureImage_, photoSelImage_, photoDefImage_, photoNumberIconImage_;
  std::shared_ptr<UIImage> photoPreviewOriginDefImage_, photoOriginDefImage_, photoOriginSelImage_;
  // results
  std::weak_ptr<VNQMImagePickerControllerDelegate> pickerDelegate_;
  // widgets
  std::shared_ptr<NSTimer> timer_;
  std::shared_ptr<UILabel> tipLabel_;
  std::shared_ptr<UIButton> settingBtn_;
  bool pushPhotoPickerVcFlag_ = true;
  bool didPushPhotoPickerVc_ = false;
  std::unique_ptr<VNQMProgressOverlay> overlay_;
  std::shared_ptr<VNQMPhotoPickerController> photoPickerVc_;
};
