/*
 * Runs the picker's navigation: it opens on the album list, a preview or a crop screen, keeps the
 * selection and settings, and reports the outcome to a delegate and to handlers. With photo access
 * the photo grid is pushed once the camera roll album arrives; without it a tip is shown and the
 * status is polled. Many setters also write to the shared image manager or picker configuration,
 * so the last picker configured decides those values. The initialisers apply the defaults last, so
 * a caller's own settings belong after them.
 */
#include "plugins/media/picker/VNQMImagePickerController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSTimer.h"
#include "platform/device/Device.h"
#include "platform/graphics/CGContext.h"
#include "platform/ui/UIAlertAction.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIScreen.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"
#include "plugins/media/picker/UIImageVNQMBundle.h"
#include "plugins/media/picker/VNQMAlbumPickerController.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMCommonTools.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerConfig.h"
#include "plugins/media/picker/VNQMImagePickerControllerDelegate.h"
#include "plugins/media/picker/VNQMPhotoPickerController.h"
#include "plugins/media/picker/VNQMPhotoPreviewController.h"
#include "plugins/media/picker/VNQMProgressOverlay.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
constexpr const char* kSettingsURL = "app-settings:";  // the app's page in the system settings

// Replaces the first "%@" and leaves later ones alone; a format without one comes back unchanged.
std::string formatted(const std::string& format, const std::string& value) {
  std::string text = format;
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}
}  // namespace

VNQMImagePickerController::VNQMImagePickerController() = default;
VNQMImagePickerController::~VNQMImagePickerController() {
  // The timer's block holds the picker weakly, so a pending poll does not keep the picker alive
  // and has to be stopped here.
  if (timer_) timer_->invalidate();
}

std::shared_ptr<VNQMImagePickerController> VNQMImagePickerController::init() { return initWithMaxImagesCount(9, nullptr); }

// The short form uses four columns and goes straight on to the photo grid.
std::shared_ptr<VNQMImagePickerController> VNQMImagePickerController::initWithMaxImagesCount(
    int64_t maxImagesCount, std::shared_ptr<VNQMImagePickerControllerDelegate> delegate) {
  return initWithMaxImagesCount(maxImagesCount, 4, std::move(delegate), true);
}

std::shared_ptr<VNQMImagePickerController> VNQMImagePickerController::initWithMaxImagesCount(
    int64_t maxImagesCount, int64_t columnNumber, std::shared_ptr<VNQMImagePickerControllerDelegate> delegate,
    bool pushPhotoPickerVc) {
  auto picker = std::make_shared<VNQMImagePickerController>();
  // Kept out of the constructor because setUp hands out weak references to the picker, which need
  // a shared owner to exist first.
  picker->setUp(maxImagesCount, columnNumber, delegate, pushPhotoPickerVc);
  return picker;
}

// Opens directly on a preview of photos already chosen. It does not go through setUp, so there is
// no album list, no permission check and no delegate, and the result goes to
// didFinishPickingPhotosHandle.
std::shared_ptr<VNQMImagePickerController> VNQMImagePickerController::initWithSelectedAssets(
    std::vector<std::shared_ptr<PHAsset>> assets, std::vector<std::shared_ptr<UIImage>> photos, int64_t index) {
  auto picker = std::make_shared<VNQMImagePickerController>();
  auto preview = std::make_shared<VNQMPhotoPreviewController>();
  preview->setPhotos(std::move(photos));
  preview->currentIndex = index;
  // The picker owns the preview and the preview owns this block, so a strong reference would form
  // a cycle and neither would be freed.
  std::weak_ptr<VNQMImagePickerController> weak = picker;
  preview->doneButtonClickBlockWithPreviewType = [weak](std::optional<VNQMPhotoPreviewController::Photos> photos,
                                                        VNQMPhotoPreviewController::Assets assets, bool original) {
    auto self = weak.lock();
    if (!self) return;
    self->dismissViewControllerAnimated(true);
    if (self->didFinishPickingPhotosHandle)
      self->didFinishPickingPhotosHandle(photos.value_or(VNQMPhotoPreviewController::Photos{}), std::move(assets), original);
  };
  picker->setSelectedAssets(std::move(assets));  // before the preview loads: its pages
  picker->setViewControllers({preview}, false);
  picker->configDefaultSetting();
  return picker;
}

std::shared_ptr<VNQMImagePickerController> VNQMImagePickerController::initCropTypeWithAsset(
    std::shared_ptr<PHAsset> asset, std::shared_ptr<UIImage> photo, CropCompletion completion) {
  auto picker = std::make_shared<VNQMImagePickerController>();
  // The count comes before setAllowCrop, because setMaxImagesCount turns cropping off for a count
  // of 1 or more.
  picker->setMaxImagesCount(1);
  picker->setAllowCrop(true);
  picker->setSelectedAssets({std::move(asset)});
  auto preview = std::make_shared<VNQMPhotoPreviewController>();
  preview->setPhotos(VNQMPhotoPreviewController::Photos{std::move(photo)});
  preview->isCropImage = true;
  preview->currentIndex = 0;
  std::weak_ptr<VNQMImagePickerController> weak = picker;
  // Unlike the preview of several photos, the completion is called even when the picker has
  // already gone; just the dismissal depends on it.
  preview->doneButtonClickBlockCropMode = [weak, completion](std::shared_ptr<UIImage> cropped, std::shared_ptr<PHAsset> asset) {
    if (auto self = weak.lock()) self->dismissViewControllerAnimated(true);
    if (completion) completion(std::move(cropped), std::move(asset));
  };
  picker->setViewControllers({preview}, false);
  picker->configDefaultSetting();
  return picker;
}

// Sets up the full picker. The order matters: the album list has to be the root before
// setColumnNumber looks for it, and the settings have to stand before the first album query at the
// end.
void VNQMImagePickerController::setUp(int64_t maxImagesCount, int64_t columnNumber,
                                      std::weak_ptr<VNQMImagePickerControllerDelegate> delegate, bool push) {
  pushPhotoPickerVcFlag_ = push;
  auto albums = std::make_shared<VNQMAlbumPickerController>();
  albums->setIsFirstAppear(true);
  // The raw number goes in here; setColumnNumber below replaces it with the limited one, so a
  // request for 8 ends as 6.
  albums->setColumnNumber(columnNumber);
  setViewControllers({albums}, false);
  // Zero or a negative count falls back to 9.
  setMaxImagesCount(maxImagesCount > 0 ? maxImagesCount : 9);
  setPickerDelegate(std::move(delegate));
  setSelectedAssets({});
  allowPickingOriginalPhoto_ = true;
  setAllowPickingVideo(true);
  setAllowPickingImage(true);
  allowTakePicture_ = allowTakeVideo_ = true;
  videoMaximumDuration_ = 600;
  setSortAscendingByModificationDate(true);
  autoDismiss_ = true;
  setColumnNumber(columnNumber);
  configDefaultSetting();
  navLeftBarButtonSettingBlock = [](UIButton&) {};
  // Without access the grid is not lost: the poll started by the tip pushes it once access is
  // granted.
  if (VNQMImageManager::manager()->authorizationStatusAuthorized()) pushPhotoPickerVc();
  else showAuthorizationTip();
}

// ---- settings ----

void VNQMImagePickerController::setMaxImagesCount(int64_t count) {
  // A count of 1 or more shows the select button and switches cropping off, so setShowSelectBtn
  // and setAllowCrop have to be called afterwards. A count below 1 is stored as given and leaves
  // both flags alone.
  maxImagesCount_ = count;
  if (count >= 1) {
    showSelectBtn_ = true;
    allowCrop_ = false;
  }
}

void VNQMImagePickerController::setColumnNumber(int64_t columns) {
  // Limits the columns to 2 to 6: 1 becomes 2 and 9 becomes 6. The album list and the manager
  // receive the limited value.
  columnNumber_ = std::clamp<int64_t>(columns, 2, 6);
  if (auto albums = albumPickerVc()) albums->setColumnNumber(columnNumber_);
  VNQMImageManager::manager()->setColumnNumber(columnNumber_);
}

// Replaces the whole selection and rebuilds a model and an identifier for each asset, in the same
// order. An empty list clears all three lists.
void VNQMImagePickerController::setSelectedAssets(std::vector<std::shared_ptr<PHAsset>> assets) {
  selectedAssets_ = std::move(assets);
  selectedModels_.clear();
  selectedAssetIds_.clear();
  auto manager = VNQMImageManager::manager();
  for (const auto& asset : selectedAssets_) {
    auto model = VNQMAssetModel::modelWithAsset(asset, manager->getAssetType(asset));
    model->isSelected = true;
    addSelectedModel(model);
  }
}

// Adds to the model and identifier lists together, so that they stay parallel. The asset list is
// not touched; callers extend it through appendSelectedAsset.
void VNQMImagePickerController::addSelectedModel(const std::shared_ptr<VNQMAssetModel>& given) {
  const auto model = given;  // `given` may be an element of the list that grows below
  if (!model) return;
  selectedModels_.push_back(model);
  selectedAssetIds_.push_back(VNQMImageManager::manager()->getAssetIdentifier(model->asset));
}

void VNQMImagePickerController::removeSelectedModel(const std::shared_ptr<VNQMAssetModel>& given) {
  const auto model = given;  // `given` may be an element of the list that shifts below
  if (!model) return;
  // The model is matched by pointer and the identifier below by value; each equal entry goes, so
  // an asset added twice leaves no second copy of its identifier.
  selectedModels_.erase(std::remove(selectedModels_.begin(), selectedModels_.end(), model), selectedModels_.end());
  const auto id = VNQMImageManager::manager()->getAssetIdentifier(model->asset);
  selectedAssetIds_.erase(std::remove(selectedAssetIds_.begin(), selectedAssetIds_.end(), id), selectedAssetIds_.end());
}

void VNQMImagePickerController::appendSelectedAsset(std::shared_ptr<PHAsset> asset) {
  selectedAssets_.push_back(std::move(asset));
}

void VNQMImagePickerController::removeFirstSelectedAsset(const std::shared_ptr<PHAsset>& given) {
  const auto asset = given;  // `given` may be an element of the list that shifts below
  // Takes out the first match by pointer and leaves later duplicates in place; an asset that is
  // not in the list changes nothing.
  auto at = std::find(selectedAssets_.begin(), selectedAssets_.end(), asset);
  if (at != selectedAssets_.end()) selectedAssets_.erase(at);
}

// Leaves the asset list as it was, unlike setSelectedAssets with an empty list.
void VNQMImagePickerController::clearSelectedModels() {
  selectedModels_.clear();
  selectedAssetIds_.clear();
}

void VNQMImagePickerController::setShowSelectBtn(bool show) {
  // With more than one photo allowed, a request to hide the button is ignored: at a maximum of 9
  // it keeps its current state.
  if (!show && maxImagesCount_ > 1) return;
  showSelectBtn_ = show;
}

void VNQMImagePickerController::setAllowCrop(bool allow) {
  // Cropping works on a single photo, so a maximum above 1 forces it off whatever was asked.
  allowCrop_ = maxImagesCount_ > 1 ? false : allow;
  if (allowCrop_) {
    // Cropping excludes original photos and GIFs. Switching it off later does not switch these two
    // back on.
    allowPickingOriginalPhoto_ = false;
    allowPickingGif_ = false;
  }
}

void VNQMImagePickerController::setCropRect(const CGRect& rect) {
  cropRect_ = rect;
  cropRectPortrait_ = rect;
  const double side = rect.size.width;
  const double height = view()->bounds().size.height;
  // Derives the landscape rectangle from the portrait one, so the view should have its portrait
  // size at this point. For a 390 x 844 view and a portrait rectangle at (65, 292) with side 260,
  // x becomes (844 - 260) / 2 = 292 and y becomes 65. The result is a square built from the width,
  // even if the given rectangle is not one.
  cropRectLandscape_ = CGRectMake((height - side) / 2, rect.origin.x, side, side);
}

void VNQMImagePickerController::setCircleCropRadius(double radius) {
  circleCropRadius_ = radius;
  const CGSize size = view()->bounds().size;
  // Centres the square that encloses the circle: radius 100 in a 390 x 844 view gives (95, 322)
  // with side 200. Going through setCropRect updates the landscape rectangle too.
  setCropRect(CGRectMake(size.width / 2 - radius, size.height / 2 - radius, radius * 2, radius * 2));
}

// Limited to 5 to 60 seconds: 3 becomes 5 and 120 becomes 60.
void VNQMImagePickerController::setTimeout(double seconds) { timeout_ = std::clamp(seconds, 5.0, 60.0); }

void VNQMImagePickerController::setPhotoWidth(double width) {
  photoWidth_ = width;
  VNQMImageManager::manager()->setPhotoWidth(width);
}

void VNQMImagePickerController::setPhotoPreviewMaxWidth(double width) {
  // The manager is given the limited value, not the requested one, so that both agree: 1000
  // becomes 800 in both places.
  photoPreviewMaxWidth_ = std::clamp(width, 500.0, 800.0);
  VNQMImageManager::manager()->setPhotoPreviewMaxWidth(photoPreviewMaxWidth_);
}

void VNQMImagePickerController::setMinPhotoWidthSelectable(int64_t pixels) {
  minPhotoWidthSelectable_ = pixels;
  VNQMImageManager::manager()->setMinPhotoWidthSelectable(pixels);
}

void VNQMImagePickerController::setMinPhotoHeightSelectable(int64_t pixels) {
  minPhotoHeightSelectable_ = pixels;
  VNQMImageManager::manager()->setMinPhotoHeightSelectable(pixels);
}

// As with the minimum sizes above, the value is kept here and copied to the manager, so changing
// the field alone would leave the manager with the old one.
void VNQMImagePickerController::setHideWhenCanNotSelect(bool hide) {
  hideWhenCanNotSelect_ = hide;
  VNQMImageManager::manager()->setHideWhenCanNotSelect(hide);
}

void VNQMImagePickerController::setSortAscendingByModificationDate(bool ascending) {
  sortAscendingByModificationDate_ = ascending;
  VNQMImageManager::manager()->setSortAscendingByModificationDate(ascending);
}

void VNQMImagePickerController::setAllowPickingImage(bool allow) {
  allowPickingImage_ = allow;
  VNQMImagePickerConfig::sharedInstance().setAllowPickingImage(allow);
  // Taking a picture makes no sense when images cannot be picked. Allowing images again does not
  // bring the camera back; allowTakePicture_ has to be set separately.
  if (!allow) allowTakePicture_ = false;
}

void VNQMImagePickerController::setAllowPickingVideo(bool allow) {
  allowPickingVideo_ = allow;
  VNQMImagePickerConfig::sharedInstance().setAllowPickingVideo(allow);
  // The same one-way link as for images: refusing videos also stops recording, and allowing them
  // again does not restore it.
  if (!allow) allowTakeVideo_ = false;
}

void VNQMImagePickerController::setShowSelectedIndex(bool show) {
  showSelectedIndex_ = show;
  // The number is drawn over a plain disc in place of the tick image. setIconThemeColor reloads
  // the named image over this one, so the theme colour has to be set first. Switching the index
  // off keeps the disc until an image name is set again.
  if (show) photoSelImage_ = createImageWithColor(std::nullopt, CGSizeMake(48, 48), 24);
  VNQMImagePickerConfig::sharedInstance().setShowSelectedIndex(show);
}

void VNQMImagePickerController::setShowPhotoCannotSelectLayer(bool show) {
  showPhotoCannotSelectLayer_ = show;
  VNQMImagePickerConfig::sharedInstance().setShowPhotoCannotSelectLayer(show);
}

void VNQMImagePickerController::setPreferredLanguage(std::optional<std::string> language) {
  preferredLanguage_ = language;
  // The shared configuration changes folder before the titles are fetched again, so that the
  // lookup below runs under the new language.
  VNQMImagePickerConfig::sharedInstance().setPreferredLanguage(std::move(language));
  configDefaultBtnTitle();
}

void VNQMImagePickerController::setIsStatusBarDefault(bool isDefault) {
  isStatusBarDefault_ = isDefault;
  statusBarStyle_ = isDefault ? 0 : 1;
}

void VNQMImagePickerController::setNaviBgColor(std::optional<UIColor> color) {
  naviBgColor_ = color;
  // Without a colour the bar keeps its present tint; viewDidLoad then supplies the dark default.
  if (color) navigationBar()->setBarTintColor(*color);
}

void VNQMImagePickerController::setNaviTitleColor(UIColor color) {
  naviTitleColor_ = color;
  configNaviTitleAppearance();
}

void VNQMImagePickerController::setNaviTitleFont(UIFont font) {
  naviTitleFont_ = font;
  configNaviTitleAppearance();
}

void VNQMImagePickerController::configNaviTitleAppearance() {
  // Colour and font go in together because the call sets the whole attribute set; sending one
  // alone would drop the other.
  navigationBar()->setTitleTextAttributes({naviTitleColor_, naviTitleFont_});
}

void VNQMImagePickerController::setBarItemTextColor(UIColor color) {
  barItemTextColor_ = color;
  configBarButtonItemAppearance();
}

void VNQMImagePickerController::setBarItemTextFont(UIFont font) {
  barItemTextFont_ = font;
  configBarButtonItemAppearance();
}

void VNQMImagePickerController::configBarButtonItemAppearance() {
  // The appearance applies to bar items inside pickers of this class, not to this instance alone,
  // so a later picker's colour and font also hold for the next ones.
  UIBarButtonItem::appearanceWhenContainedInInstancesOfClasses<VNQMImagePickerController>().setTitleTextAttributes(
      {barItemTextColor_, barItemTextFont_}, UIControlStateNormal);
  // Appearance settings reach items when they enter a window, so a bar already loaded has to be
  // refreshed by hand.
  if (isViewLoaded()) updateNavigationBar();
}

void VNQMImagePickerController::setIconThemeColor(UIColor color) {
  iconThemeColor_ = color;
  // Reloads the whole default image set, because the number badge is drawn in the theme colour.
  // Image names chosen earlier are replaced, so set the colour before them.
  configDefaultImageName();
}

void VNQMImagePickerController::setTakePictureImageName(std::string name) {
  takePictureImageName_ = std::move(name);
  takePictureImage_ = imageNamedFromMyBundle(takePictureImageName_);
}

void VNQMImagePickerController::setPhotoSelImageName(std::string name) {
  photoSelImageName_ = std::move(name);
  photoSelImage_ = imageNamedFromMyBundle(photoSelImageName_);
}

void VNQMImagePickerController::setPhotoDefImageName(std::string name) {
  photoDefImageName_ = std::move(name);
  photoDefImage_ = imageNamedFromMyBundle(photoDefImageName_);
}

void VNQMImagePickerController::setPhotoPreviewOriginDefImageName(std::string name) {
  photoPreviewOriginDefImage_ = imageNamedFromMyBundle(name);
}

void VNQMImagePickerController::setPhotoOriginDefImageName(std::string name) {
  photoOriginDefImage_ = imageNamedFromMyBundle(name);
}

void VNQMImagePickerController::setPhotoOriginSelImageName(std::string name) {
  photoOriginSelImage_ = imageNamedFromMyBundle(name);
}

// Puts the defaults in place for each of the initialisers. It overwrites the timeout, widths,
// colours, fonts, images, titles and crop rectangle without looking at earlier values.
void VNQMImagePickerController::configDefaultSetting() {
  setTimeout(15);
  setPhotoWidth(828);
  setPhotoPreviewMaxWidth(600);
  setNaviTitleColor(UIColor::whiteColor());
  setNaviTitleFont(UIFont::systemFontOfSize(17));
  setBarItemTextFont(UIFont::systemFontOfSize(15));
  setBarItemTextColor(UIColor::whiteColor());
  allowPreview_ = true;
  statusBarStyle_ = 1;
  cannotSelectLayerColor_ = UIColor::colorWithWhite(1, 0.8);
  setIconThemeColor(UIColor{31 / 255.0, 185 / 255.0, 34 / 255.0, 1});
  configDefaultBtnTitle();
  const CGSize size = view()->bounds().size;
  // Two thirds of the shorter side, centred: a 390 x 844 view gives side 260 at (65, 292).
  const double side = std::min(size.width, size.height) / 3 * 2;
  setCropRect(CGRectMake((size.width - side) / 2, (size.height - side) / 2, side, side));
}

void VNQMImagePickerController::configDefaultImageName() {
  setTakePictureImageName("takePicture80");
  setPhotoSelImageName("photo_sel_photoPickerVc");
  setPhotoDefImageName("new_origin_unselected");
  // A 48-point square with corner radius 24 is a full circle, drawn in the current theme colour.
  photoNumberIconImage_ = createImageWithColor(std::nullopt, CGSizeMake(48, 48), 24);
  setPhotoPreviewOriginDefImageName("preview_original_def");
  setPhotoOriginDefImageName("new_origin_unselected");
  setPhotoOriginSelImageName("new_origin_selected");
}

void VNQMImagePickerController::configDefaultBtnTitle() {
  const auto option = VNQMImageManager::manager()->option();
  // The confirm text of the current option wins over the localized "Done"; a missing option, a
  // missing text and an empty text all lead to the localized one.
  const std::string confirm = option ? option->confirmText.value_or("") : std::string();
  doneBtnTitleStr_ = confirm.empty() ? vnqm_localizedStringForKey("Done") : confirm;
  cancelBtnTitleStr_ = vnqm_localizedStringForKey("Cancel");
  previewBtnTitleStr_ = vnqm_localizedStringForKey("Preview");
  fullImageBtnTitleStr_ = vnqm_localizedStringForKey("Full image");
  settingBtnTitleStr_ = vnqm_localizedStringForKey("Setting");
  processHintStr_ = vnqm_localizedStringForKey("Processing...");
}

void VNQMImagePickerController::setPickerDelegate(std::weak_ptr<VNQMImagePickerControllerDelegate> delegate) {
  // Held weakly here and passed on weakly to the manager, so neither keeps the delegate alive.
  pickerDelegate_ = delegate;
  VNQMImageManager::manager()->setPickerDelegate(std::move(delegate));
}

// ---- screens ----

std::shared_ptr<VNQMAlbumPickerController> VNQMImagePickerController::albumPickerVc() const {
  // The root is the album list just for pickers built by setUp. Those that open on a preview fail
  // the cast and give null, which callers have to test.
  return viewControllers().empty() ? nullptr : std::dynamic_pointer_cast<VNQMAlbumPickerController>(viewControllers().front());
}

void VNQMImagePickerController::viewDidLoad() {
  UINavigationController::viewDidLoad();
  auto application = UIApplication::sharedApplication();
  // Read before the bar is touched, so it records the state the app had when the picker loaded.
  needShowStatusBar_ = !application->isStatusBarHidden();
  view()->setBackgroundColor(UIColor::whiteColor());
  const UIColor barColor{34 / 255.0, 34 / 255.0, 34 / 255.0, 1};
  auto bar = navigationBar();
  bar->setBarStyle(UIBarStyle::Black);
  bar->setTranslucent(false);
  bar->setBarTintColor(naviBgColor_.value_or(barColor));
  bar->setTintColor(UIColor::whiteColor());
  // The app's own back image; the picker bundle draws one for apps without it.
  auto back = UIImage::imageNamed("navi_back");
  if (!back) back = imageNamedFromMyBundle("navi_back");
  bar->setBackIndicatorImage(back);
  bar->setBackIndicatorTransitionMaskImage(back);
  // Set at load time, so a colour assigned before the view loads is overwritten here.
  oKButtonTitleColorNormal_ = UIColor::whiteColor();
  oKButtonTitleColorDisabled_ = UIColor::lightGrayColor();
  setAutomaticallyAdjustsScrollViewInsets(false);
  if (needShowStatusBar_) application->setStatusBarHidden(false);
  // The flag lives in the shared manager, so loading a picker clears what an earlier one left
  // there. A caller who wants upright images sets it after the view has loaded.
  VNQMImageManager::manager()->setShouldFixOrientation(false);
  // From iOS 15 a bar takes its background at the scroll edge from its own appearance and is
  // transparent without one. Giving both states the same appearance keeps the bar from changing as
  // the content scrolls.
  if (Device::current().systemMajorVersion() >= 15) {
    UINavigationBarAppearance appearance;
    appearance.backgroundColor = barColor;
    bar->setStandardAppearance(appearance);
    bar->setScrollEdgeAppearance(appearance);
  }
}

void VNQMImagePickerController::viewWillDisappear(bool animated) {
  UINavigationController::viewWillDisappear(animated);
  // An overlay left showing would still be there when the view came back.
  hideProgressHUD();
}

void VNQMImagePickerController::viewDidLayoutSubviews() {
  UINavigationController::viewDidLayoutSubviews();
  // The overlay is made on first use, so it may not exist yet; once it does, it has to follow
  // rotation and resizing.
  if (overlay_) overlay_->layoutIn(view()->bounds());
}

void VNQMImagePickerController::pushViewController(std::shared_ptr<UIViewController> vc, bool animated) {
  if (vc) vc->setAutomaticallyAdjustsScrollViewInsets(false);
  UINavigationController::pushViewController(std::move(vc), animated);
}

void VNQMImagePickerController::pushPhotoPickerVc() {
  // Stays false until the album has arrived and the grid is on the stack.
  didPushPhotoPickerVc_ = false;
  // With the flag off, the album list remains the first screen.
  if (!pushPhotoPickerVcFlag_) return;
  auto grid = std::make_shared<VNQMPhotoPickerController>();
  grid->setIsFirstAppear(true);
  grid->setColumnNumber(columnNumber_);
  photoPickerVc_ = grid;
  std::weak_ptr<VNQMImagePickerController> weak = weakAs<VNQMImagePickerController>();
  // The grid is pushed in the answer, not here, so that it has its album when it appears. The
  // block holds the grid strongly to keep it until then and the picker weakly, so an answer after
  // the picker has gone pushes nothing.
  VNQMImageManager::manager()->getCameraRollAlbum(allowPickingVideo_, allowPickingImage_, false,
                                                  [weak, grid](std::shared_ptr<VNQMAlbumModel> album) {
                                                    auto self = weak.lock();
                                                    if (!self) return;
                                                    grid->setModel(std::move(album));
                                                    self->pushViewController(grid, true);
                                                    self->didPushPhotoPickerVc_ = true;
                                                  });
}

// Shows the text and the settings button in place of the grid. Both views are kept in fields so
// that the poll can remove them when access is granted.
void VNQMImagePickerController::showAuthorizationTip() {
  const CGSize size = view()->bounds().size;
  tipLabel_ = std::make_shared<UILabel>(CGRectMake(8, 120, size.width - 16, 60));
  tipLabel_->setTextAlignment(NSTextAlignmentCenter);
  tipLabel_->setNumberOfLines(0);
  tipLabel_->setFont(UIFont::systemFontOfSize(16));
  tipLabel_->setTextColor(UIColor::blackColor());
  const auto info = VNQMCommonTools::qm_getInfoDictionary();
  std::string appName;
  // The display name is preferred, then the bundle name. If neither is a string, the name stays
  // empty and the placeholder simply disappears from the text.
  if (info.contains("CFBundleDisplayName") && info["CFBundleDisplayName"].is_string())
    appName = info["CFBundleDisplayName"].get<std::string>();
  else if (info.contains("CFBundleName") && info["CFBundleName"].is_string())
    appName = info["CFBundleName"].get<std::string>();
  tipLabel_->setText(formatted(
      vnqm_localizedStringForKey("Allow %@ to access your album in \"Settings -> Privacy -> Photos\""), appName));
  view()->addSubview(tipLabel_);

  settingBtn_ = UIButton::buttonWithType(UIButtonType::System);
  settingBtn_->setTitle(settingBtnTitleStr_, UIControlStateNormal);
  settingBtn_->setFrame(CGRectMake(0, 180, size.width, 44));
  settingBtn_->titleLabel()->setFont(UIFont::systemFontOfSize(18));
  std::weak_ptr<VNQMImagePickerController> weak = weakAs<VNQMImagePickerController>();
  // The picker owns the button, so its action holds the picker weakly to avoid a cycle.
  settingBtn_->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->settingBtnClick();
  }, UIControlEventTouchUpInside);
  view()->addSubview(settingBtn_);

  // Polls just while the status reads 0. With another value the tip stays up and no timer starts.
  if (VNQMImageManager::authorizationStatus() == 0)
    timer_ = NSTimer::scheduledTimerWithTimeInterval(kAuthorizationPollSeconds, false, [weak](NSTimer&) {
      if (auto self = weak.lock()) self->observeAuthrizationStatusChange();
    });
}

void VNQMImagePickerController::settingBtnClick() {
  UIApplication::sharedApplication()->openURL(kSettingsURL, nlohmann::json::object(), nullptr);
}

// One step of the poll. Each timer fires once and this method schedules the next, so at most one
// is pending and the chain ends as soon as the status leaves 0.
void VNQMImagePickerController::observeAuthrizationStatusChange() {
  if (timer_) timer_->invalidate();
  timer_ = nullptr;
  std::weak_ptr<VNQMImagePickerController> weak = weakAs<VNQMImagePickerController>();
  if (VNQMImageManager::authorizationStatus() == 0)
    timer_ = NSTimer::scheduledTimerWithTimeInterval(kAuthorizationPollSeconds, false, [weak](NSTimer&) {
      if (auto self = weak.lock()) self->observeAuthrizationStatusChange();
    });
  // A refusal ends here with the tip still on screen; what follows runs for granted access.
  if (!VNQMImageManager::manager()->authorizationStatusAuthorized()) return;
  if (tipLabel_) tipLabel_->removeFromSuperview();
  if (settingBtn_) settingBtn_->removeFromSuperview();
  tipLabel_ = nullptr;
  settingBtn_ = nullptr;
  pushPhotoPickerVc();
  // The grid is pushed when its album arrives, so the album list may still be the visible screen
  // and needs its table now that it can read albums.
  if (auto albums = std::dynamic_pointer_cast<VNQMAlbumPickerController>(visibleViewController())) albums->configTableView();
}

void VNQMImagePickerController::willAnimateRotationToInterfaceOrientation(int64_t orientation, double duration) {
  UINavigationController::willAnimateRotationToInterfaceOrientation(orientation, duration);
  // 1 and 2 select the portrait rectangle, 3 and 4 the landscape one; another value keeps the
  // current rectangle.
  if (orientation == 1 || orientation == 2) cropRect_ = cropRectPortrait_;
  else if (orientation == 3 || orientation == 4) cropRect_ = cropRectLandscape_;
}

void VNQMImagePickerController::viewWillTransitionToSize(CGSize size) {
  UINavigationController::viewWillTransitionToSize(size);
  // Decides by shape: 844 x 390 takes the landscape rectangle, while a square size counts as
  // portrait.
  cropRect_ = size.width > size.height ? cropRectLandscape_ : cropRectPortrait_;
}

// ---- widgets ----

std::shared_ptr<UIAlertController> VNQMImagePickerController::showAlertWithTitle(const std::string& title) {
  auto alert = UIAlertController::alertControllerWithTitle(title, std::nullopt, UIAlertControllerStyle::Alert);
  alert->addAction(UIAlertAction::actionWithTitle(vnqm_localizedStringForKey("OK"), UIAlertActionStyle::Default, nullptr));
  presentViewController(alert, true);
  // Returned so that the caller can close it later through hideAlertView.
  return alert;
}

void VNQMImagePickerController::hideAlertView(const std::shared_ptr<UIAlertController>& alert) {
  if (alert) alert->dismissViewControllerAnimated(true);
}

void VNQMImagePickerController::showProgressHUD() { showProgressHUD(true); }

void VNQMImagePickerController::showProgressHUD(bool timeout) {
  // Made once and reused. The hint text is read at that moment, so a language has to be chosen
  // before the first show for it to appear in the overlay.
  if (!overlay_) overlay_ = std::make_unique<VNQMProgressOverlay>(processHintStr_);
  // Laid out on each show, because the bounds may have changed while it was hidden.
  overlay_->layoutIn(view()->bounds());
  overlay_->show();
  if (!timeout) return;
  // Acts on nothing when it runs: the callers hide the overlay themselves.
  std::weak_ptr<VNQMImagePickerController> weak = weakAs<VNQMImagePickerController>();
  DispatchQueue::main()->asyncAfter(timeout_, [weak] { (void)weak.lock(); });
}

void VNQMImagePickerController::hideProgressHUD() {
  if (overlay_) overlay_->hide();
}

void VNQMImagePickerController::cancelButtonClick() {
  // Without automatic dismissal the cancel is reported at once and closing the picker is left to
  // the receiver. Otherwise the report waits until the dismissal has finished, so the receiver can
  // present something new.
  if (!autoDismiss_) return reportCancel();
  std::weak_ptr<VNQMImagePickerController> weak = weakAs<VNQMImagePickerController>();
  dismissViewControllerAnimated(true, [weak] {
    if (auto self = weak.lock()) self->reportCancel();
  });
}

void VNQMImagePickerController::reportCancel() {
  auto self = selfAs<VNQMImagePickerController>();  // a report may let the picker go
  // The delegate is told before the handler, and both are told if both are set.
  if (auto delegate = pickerDelegate()) delegate->qm_imagePickerControllerDidCancel(*this);
  if (imagePickerControllerDidCancelHandle) imagePickerControllerDidCancelHandle();
}

void VNQMImagePickerController::reportPhotos(const std::vector<std::shared_ptr<UIImage>>& photos,
                                             const std::vector<std::shared_ptr<PHAsset>>& assets,
                                             bool isSelectOriginalPhoto, const std::vector<PHImageResultInfo>& infos) {
  auto self = selfAs<VNQMImagePickerController>();
  if (auto delegate = pickerDelegate()) {
    // The delegate receives both forms, first without and then with the infos, and the two
    // handlers below follow the same pattern. A receiver that acts on both forms handles the same
    // pick twice.
    delegate->imagePickerController(*this, photos, assets, isSelectOriginalPhoto);
    delegate->imagePickerController(*this, photos, assets, isSelectOriginalPhoto, infos);
  }
  if (didFinishPickingPhotosHandle) didFinishPickingPhotosHandle(photos, assets, isSelectOriginalPhoto);
  if (didFinishPickingPhotosWithInfosHandle) didFinishPickingPhotosWithInfosHandle(photos, assets, isSelectOriginalPhoto, infos);
}

void VNQMImagePickerController::reportVideo(const std::shared_ptr<UIImage>& coverImage, const std::shared_ptr<PHAsset>& asset,
                                            bool isSelectOriginalPhoto) {
  auto self = selfAs<VNQMImagePickerController>();
  if (auto delegate = pickerDelegate()) delegate->imagePickerController(*this, coverImage, asset, isSelectOriginalPhoto);
  // The handler is not given the original-photo choice; that reaches the delegate alone.
  if (didFinishPickingVideoHandle) didFinishPickingVideoHandle(coverImage, asset);
}

void VNQMImagePickerController::reportGif(const std::shared_ptr<UIImage>& animatedImage, const std::shared_ptr<PHAsset>& asset) {
  auto self = selfAs<VNQMImagePickerController>();
  if (auto delegate = pickerDelegate()) delegate->imagePickerController(*this, animatedImage, asset);
  if (didFinishPickingGifImageHandle) didFinishPickingGifImageHandle(animatedImage, asset);
}

void VNQMImagePickerController::reportPickOverMaxCount() {
  // Goes to the delegate alone; there is no handler for it here.
  if (auto delegate = pickerDelegate()) delegate->qm_imagePickerControllerPickOverMaxCount(*this);
}

std::shared_ptr<UIImage> VNQMImagePickerController::createImageWithColor(std::optional<UIColor> color, CGSize size,
                                                                         double radius) const {
  // Without a colour the theme colour at the time of the call is used. The image is a finished
  // bitmap, so it has to be drawn again after the theme changes.
  const UIColor fill = color.value_or(iconThemeColor_);
  const double scale = UIScreen::mainScreen().scale();
  CGContext context(size, scale);
  context.fillRect(CGRectMake(0, 0, size.width, size.height), CGColor{fill.red, fill.green, fill.blue, fill.alpha}, radius);
  // The image carries the same scale as the context, so its size stays in points: at scale 3, 48 x
  // 48 points are 144 x 144 pixels and still measure 48 on screen.
  return UIImage::imageWithCGImage(context.makeImage(), scale, UIImageOrientation::Up);
}
