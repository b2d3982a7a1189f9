/*
 * Pages sideways through `models`, starting at `currentIndex`, under bars for going back,
 * selecting, editing, choosing the full image and finishing. The selection itself lives in the
 * picker, which must be the navigation controller; without it most actions do nothing. Scrolling
 * moves `currentIndex`, and `refreshNaviBarAndBottomBarState` then derives the bars again from the
 * current model and the picker's selection. Done either opens the size editor, waits for a running
 * download, or hands the result to the caller's blocks. Models, index and blocks are best set
 * before the view loads, since loading falls back to the picker's selection when `models` is
 * empty.
 */
#include "plugins/media/picker/VNQMPhotoPreviewController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/nview/VNIconFont.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"
#include "plugins/media/picker/NSStringQmExtension.h"
#include "plugins/media/picker/UIImageVNQMBundle.h"
#include "plugins/media/picker/UIViewVNLayout.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMCommonTools.h"
#include "plugins/media/picker/VNQMGifPreviewCell.h"
#include "plugins/media/picker/VNQMImageCropManager.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMPhotoPreviewCell.h"
#include "plugins/media/picker/VNQMPhotoPreviewView.h"
#include "plugins/media/picker/VNQMVideoPreviewCell.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
constexpr const char* kPhotoCell = "QMPhotoPreviewCell";
constexpr const char* kVideoCell = "QMVideoPreviewCell";
constexpr const char* kGifCell = "QMGifPreviewCell";
const UIColor kBarColor{34 / 255.0, 34 / 255.0, 34 / 255.0, 1};
const UIColor kDoneColor{3 / 255.0, 184 / 255.0, 89 / 255.0, 1};
// Done is 60 wide with its plain title and 80 once a count such as "(3)" follows it.
constexpr double kDoneWidth = 60, kDoneWidthWithCount = 80, kDoneHeight = 34, kDoneMargin = 12;
constexpr double kUnavailableAlpha = 0.4;  // the full-image button while only originals are given
constexpr double kCentredImageWidth = 27;  // a select image this narrow keeps its size

// The box is far larger than a button title needs, so the text is measured on one line without
// wrapping.
double textWidth(const std::string& text, double points) {
  return qm_calculateSizeWithAttributes(text, UIFont::systemFontOfSize(points), CGSizeMake(1e6, 1e6)).width;
}

void setCenterY(UIView& view, double y) { view.setCenter({view.center().x, y}); }
}  // namespace

// The observer was registered under this object's address, so the entry has to go before the
// address becomes invalid.
VNQMPhotoPreviewController::~VNQMPhotoPreviewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

// Null when the page is not inside a picker; callers check for that.
std::shared_ptr<VNQMImagePickerController> VNQMPhotoPreviewController::picker() const {
  return std::dynamic_pointer_cast<VNQMImagePickerController>(navigationController());
}

// Null for an index outside `models`, which includes any index while the list is empty.
std::shared_ptr<VNQMAssetModel> VNQMPhotoPreviewController::currentModel() const {
  if (currentIndex < 0 || currentIndex >= int64_t(models.size())) return nullptr;
  return models[size_t(currentIndex)];
}

// `photos_` is the live list that `select` shortens and extends, while `photosTemp_` keeps the
// list as given, so a page index still finds its photo after removals. Without a value, `select`
// leaves both the photos and the picker's asset list alone.
void VNQMPhotoPreviewController::setPhotos(std::optional<Photos> photos) {
  photos_ = std::move(photos);
  photosTemp_ = photos_.value_or(Photos{});
}

// ---- building ----

void VNQMPhotoPreviewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  VNQMImageManager::manager()->setShouldFixOrientation(true);
  auto nav = picker();
  // With no models given, the page previews the picker's selection. Models and assets are taken
  // together so that the same page index fits both lists, even after the picker's own lists
  // shrink.
  if (models.empty() && nav) {
    models = nav->selectedModels();
    assetsTemp_ = nav->selectedAssets();
  }
  // The order sets the stacking: the pages go in first, so both bars lie above them.
  configCollectionView();
  configCustomNaviBar();
  configBottomToolBar();
  view()->setClipsToBounds(true);
  std::weak_ptr<VNQMPhotoPreviewController> weak = weakAs<VNQMPhotoPreviewController>();
  // The centre holds on to this block, so it captures the controller weakly; otherwise the
  // destructor that removes the observer could never run.
  NSNotificationCenter::defaultCenter().addObserver(this, UIDeviceOrientationDidChangeNotification,
                                                    [weak](const NSNotification&) {
                                                      if (auto self = weak.lock()) self->didChangeStatusBarOrientation();
                                                    });
}

void VNQMPhotoPreviewController::configCollectionView() {
  layout_ = std::make_shared<UICollectionViewFlowLayout>();
  layout_->setScrollDirection(UICollectionViewScrollDirection::Horizontal);
  collectionView_ = std::make_shared<UICollectionView>(CGRectZero, layout_);
  collectionView_->setBackgroundColor(UIColor::blackColor());
  collectionView_->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(selfAs<VNQMPhotoPreviewController>()));
  collectionView_->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(selfAs<VNQMPhotoPreviewController>()));
  // Paging stops at multiples of the collection view's width, so `viewDidLayoutSubviews` must keep
  // that width equal to the item width.
  collectionView_->setPagingEnabled(true);
  collectionView_->setScrollsToTop(false);
  collectionView_->setShowsHorizontalScrollIndicator(false);
  collectionView_->setContentOffset(CGPointZero);
  collectionView_->registerClass([] { return VNQMAssetPreviewCell::initWithFrame<VNQMPhotoPreviewCell>(CGRectZero); },
                                 kPhotoCell);
  collectionView_->registerClass([] { return VNQMAssetPreviewCell::initWithFrame<VNQMVideoPreviewCell>(CGRectZero); },
                                 kVideoCell);
  collectionView_->registerClass([] { return VNQMAssetPreviewCell::initWithFrame<VNQMGifPreviewCell>(CGRectZero); },
                                 kGifCell);
  view()->addSubview(collectionView_);
}

void VNQMPhotoPreviewController::configCustomNaviBar() {
  auto nav = picker();
  std::weak_ptr<VNQMPhotoPreviewController> weak = weakAs<VNQMPhotoPreviewController>();
  naviBar_ = std::make_shared<UIView>();
  naviBar_->setBackgroundColor(kBarColor.colorWithAlphaComponent(0.8));

  backButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  backButton_->setTitle(std::string(kVNIconTextCodeBack), UIControlStateNormal);
  backButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  backButton_->titleLabel()->setFont(VNIconFont::sharedInstance().fontOfSize(26));
  backButton_->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->backButtonClick();
  }, UIControlEventTouchUpInside);

  selectButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  selectButton_->setImage(imageNamedFromMyBundle("new_preview_unselected"), UIControlStateNormal);
  if (nav) selectButton_->setImage(nav->photoSelImage(), UIControlStateSelected);
  selectButton_->imageView()->setClipsToBounds(true);
  selectButton_->imageView()->setContentMode(UIViewContentMode::ScaleAspectFit);
  selectButton_->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->select();
  }, UIControlEventTouchUpInside);
  // Only the starting state; every refresh sets it again for the current page.
  selectButton_->setHidden(!nav || !nav->showSelectBtn());

  indexLabel_ = std::make_shared<UILabel>();
  indexLabel_->setFont(UIFont::systemFontOfSize(14));
  indexLabel_->setTextColor(UIColor::whiteColor());
  indexLabel_->setTextAlignment(NSTextAlignmentCenter);

  naviBar_->addSubview(selectButton_);
  // Added after the select button, whose frame it shares, so the number is drawn on top of the
  // button's image.
  naviBar_->addSubview(indexLabel_);
  naviBar_->addSubview(backButton_);
  view()->addSubview(naviBar_);
}

// The confirm text from the gallery options wins when it is not empty; with no options or an empty
// text, the localized "Done" is used.
std::string VNQMPhotoPreviewController::doneTitle() const {
  const auto option = VNQMImageManager::manager()->option();
  const std::string confirm = option ? option->confirmText.value_or("") : std::string();
  return confirm.empty() ? vnqm_localizedStringForKey("Done") : confirm;
}

void VNQMPhotoPreviewController::configBottomToolBar() {
  std::weak_ptr<VNQMPhotoPreviewController> weak = weakAs<VNQMPhotoPreviewController>();
  const auto option = VNQMImageManager::manager()->option();
  toolBar_ = std::make_shared<UIView>();
  toolBar_->setBackgroundColor(kBarColor.colorWithAlphaComponent(0.9));

  const std::string edit = vnqm_localizedStringForKey("Edit");
  editButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  editButton_->setTitle(edit, UIControlStateNormal);
  editButton_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  editButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  editButton_->setBackgroundColor(UIColor::clearColor());
  // Top 3 and height 44 put the centre at 25, the line on which `viewDidLayoutSubviews` also
  // places the full-image and Done buttons.
  editButton_->setFrame(CGRectMake(10, 3, textWidth(edit, 16) + 2, 44));
  editButton_->setHidden(!option || !option->editable);
  editButton_->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->editButtonClick();
  }, UIControlEventTouchUpInside);

  const std::string full = vnqm_localizedStringForKey("Full image");
  originalPhotoButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  originalPhotoButton_->setTitle(full, UIControlStateNormal);
  originalPhotoButton_->setTitle(full, UIControlStateSelected);
  originalPhotoButton_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  originalPhotoButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  originalPhotoButton_->setTitleColor(UIColor::whiteColor(), UIControlStateSelected);
  originalPhotoButton_->setImage(imageNamedFromMyBundle("new_origin_unselected"), UIControlStateNormal);
  originalPhotoButton_->setImage(imageNamedFromMyBundle("new_origin_selected"), UIControlStateSelected);
  originalPhotoButton_->imageView()->setClipsToBounds(true);
  originalPhotoButton_->imageView()->setContentMode(UIViewContentMode::ScaleAspectFit);
  originalPhotoButton_->setSelected(isSelectOriginalPhoto);
  originalPhotoButton_->setBounds(CGRectMake(0, 0, textWidth(full, 13) + 56, 50));
  originalPhotoButton_->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->originalPhotoButtonClick();
  }, UIControlEventTouchUpInside);
  // Hidden without gallery options or with a compress mode of 0; `refreshNaviBarAndBottomBarState`
  // applies the same rule again on each page.
  originalPhotoButton_->setHidden(!option || option->compressMode == 0);

  doneButton_ = UIButton::buttonWithType(UIButtonType::Custom);
  doneButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
  doneButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  doneButton_->layer()->setCornerRadius(5);
  doneButton_->setBackgroundColor(kDoneColor);
  doneButton_->setTitle(doneTitle(), UIControlStateNormal);
  // The disabled state has its own title, so each change of the title has to set both.
  doneButton_->setTitle(doneTitle(), UIControlStateDisabled);
  // The width set here is read back by the first layout pass, which only works out the position.
  doneButton_->setBounds(CGRectMake(0, 0, kDoneWidth, kDoneHeight));
  doneButton_->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->doneButtonClick();
  }, UIControlEventTouchUpInside);

  toolBar_->addSubview(editButton_);
  toolBar_->addSubview(originalPhotoButton_);
  toolBar_->addSubview(doneButton_);
  view()->addSubview(toolBar_);
  // Called last, when both bars and all their buttons are already in the view, so the block can
  // adjust any of them.
  if (auto nav = picker(); nav && nav->photoPreviewPageUIConfigBlock) nav->photoPreviewPageUIConfigBlock(*view());
}

// ---- appearing and layout ----

void VNQMPhotoPreviewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  if (auto nav = picker()) nav->setNavigationBarHidden(true, animated);
  UIApplication::sharedApplication()->setStatusBarHidden(true);
  // The item size and the collection view's frame come from `viewDidLayoutSubviews`, so layout is
  // forced before jumping. Page 3, for example, starts at three times the view width plus gap.
  // Page 0 needs no jump.
  if (currentIndex != 0) {
    view()->layoutIfNeeded();
    collectionView_->setContentOffset({(view()->bounds().size.width + kPageGap) * double(currentIndex), 0});
  }
  // Called directly because scrolling refreshes the bars only when the index changes, and the jump
  // above lands on the index already set.
  refreshNaviBarAndBottomBarState();
}

void VNQMPhotoPreviewController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  auto nav = picker();
  if (nav) nav->setNavigationBarHidden(false, animated);
  // The status bar comes back only when the picker says it was meant to be visible.
  if (nav && nav->needShowStatusBar()) UIApplication::sharedApplication()->setStatusBarHidden(false);
  VNQMImageManager::manager()->setShouldFixOrientation(false);
}

void VNQMPhotoPreviewController::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  auto nav = picker();
  const CGSize size = view()->bounds().size;
  // The bar covers the status bar plus a normal navigation bar; its buttons are placed from the
  // bottom edge so they stay clear of the status bar.
  const double naviHeight = VNQMCommonTools::qm_statusBarHeight() + UINavigationBar::kHeight;
  naviBar_->setFrame(CGRectMake(0, 0, size.width, naviHeight));
  backButton_->setFrame(CGRectMake(0, naviHeight - 44, 44, 44));
  selectButton_->setFrame(CGRectMake(size.width - 56, naviHeight - 48, 48, 48));
  indexLabel_->setFrame(selectButton_->frame());
  // The taller bar gives room below the buttons, which keep their centre at 25 in both cases.
  const double toolBarHeight = VNQMCommonTools::qm_isIPhoneX() ? 84 : 50;
  toolBar_->setFrame(CGRectMake(0, size.height - toolBarHeight, size.width, toolBarHeight));
  const double barCentre = CGRectGetMidY(editButton_->frame());
  originalPhotoButton_->setCenter({size.width / 2, barCentre});
  const double doneWidth = doneButton_->bounds().size.width;
  // The top given here centres the button in the bar, 17 being half its height: in a bar of 84
  // that is a top of 25 and a centre of 42. The next line then moves the centre to the edit
  // button's, at 25.
  doneButton_->setFrame(CGRectMake(size.width - doneWidth - kDoneMargin, toolBarHeight / 2 - 17, doneWidth, kDoneHeight));
  setCenterY(*doneButton_, barCentre);

  layout_->setItemSize(CGSizeMake(size.width + kPageGap, size.height));
  layout_->setMinimumInteritemSpacing(0);
  layout_->setMinimumLineSpacing(0);
  // The frame starts half a gap left of the view and is one gap wider, so each resting page is
  // centred on the screen and the gap shows only during a swipe.
  collectionView_->setFrame(CGRectMake(-kPageGap / 2, 0, size.width + kPageGap, size.height));
  // The position was saved as a number of pages, so multiplying by the new page width returns to
  // the same page after a rotation: 2 pages stay 2 pages whatever the width.
  if (offsetItemCount_ > 0) collectionView_->setContentOffset({offsetItemCount_ * (size.width + kPageGap), 0});
  // Pages and overlay follow a new size or crop frame; rebuilt on every pass, the overlay's new
  // views would ask for the next pass for ever.
  const CGRect cropRect = nav ? nav->cropRect() : CGRectZero;
  if (size != laidOutSize_ || cropRect != laidOutCropRect_) {
    laidOutSize_ = size;
    laidOutCropRect_ = cropRect;
    // Cells receive the crop frame when they are built, so in crop mode they must be reloaded to
    // pick up the new one.
    if (nav && nav->allowCrop()) collectionView_->reloadData();
    configCropView();
  }
  // Runs after the page's own frames are set, so the block can override them.
  if (nav && nav->photoPreviewPageDidLayoutSubviewsBlock) nav->photoPreviewPageDidLayoutSubviewsBlock(*view());
}

// Saves the scroll position in pages for the next layout pass. Offset and item width have to
// belong to the same layout, or the quotient is not a page number. Before the first layout the
// width may be 0, and nothing is saved.
void VNQMPhotoPreviewController::didChangeStatusBarOrientation() {
  const double itemWidth = layout_->itemSize().width;
  if (itemWidth > 0) offsetItemCount_ = collectionView_->contentOffset().x / itemWidth;
}

// Rebuilds the dimmed surround and the white crop frame from the picker's current crop rectangle.
// It applies only when cropping is on and at most one image can be picked; otherwise no view is
// added.
void VNQMPhotoPreviewController::configCropView() {
  auto nav = picker();
  if (!nav || !nav->allowCrop() || nav->maxImagesCount() > 1) return;
  if (cropBgView_) cropBgView_->removeFromSuperview();
  if (cropView_) cropView_->removeFromSuperview();
  cropBgView_ = std::make_shared<UIView>(view()->bounds());
  // Neither overlay view takes touches, so taps, swipes and zooming still reach the page
  // underneath.
  cropBgView_->setUserInteractionEnabled(false);
  cropBgView_->setBackgroundColor(UIColor::clearColor());
  view()->addSubview(cropBgView_);
  VNQMImageCropManager::overlayClippingWithView(*cropBgView_, nav->cropRect(), *view(), nav->needCircleCrop());

  cropView_ = std::make_shared<UIView>(nav->cropRect());
  cropView_->setUserInteractionEnabled(false);
  cropView_->setBackgroundColor(UIColor::clearColor());
  cropView_->layer()->setBorderColor(UIColor::whiteColor());
  cropView_->layer()->setBorderWidth(1);
  if (nav->needCircleCrop()) {
    // A radius of half the width makes a circle only when the crop rectangle is square.
    cropView_->layer()->setCornerRadius(nav->cropRect().size.width / 2);
    cropView_->setClipsToBounds(true);
  }
  view()->addSubview(cropView_);
  if (nav->cropViewSettingBlock) nav->cropViewSettingBlock(*cropView_);
  // The overlay was just added on top of everything, so the bars are raised again to stay visible
  // and tappable.
  view()->bringSubviewToFront(naviBar_);
  view()->bringSubviewToFront(toolBar_);
}

// ---- bars ----

void VNQMPhotoPreviewController::refreshNaviBarAndBottomBarState() {
  auto nav = picker();
  auto model = currentModel();
  // The button is missing until the view has loaded, so an earlier call has nothing to refresh.
  if (!nav || !model || !selectButton_) return;
  auto manager = VNQMImageManager::manager();
  const auto option = manager->option();
  selectButton_->setSelected(model->isSelected);
  std::weak_ptr<UIButton> weakSelect = selectButton_;
  // The content mode depends on the image of the state just set and is chosen on a later turn of
  // the main queue. The button is held weakly, so one that has gone by then is skipped.
  DispatchQueue::main()->async([weakSelect] {
    auto button = weakSelect.lock();
    if (!button) return;
    auto image = button->currentImage();
    const bool narrow = image && image->size().width <= kCentredImageWidth;
    button->imageView()->setContentMode(narrow ? UIViewContentMode::Center : UIViewContentMode::ScaleAspectFit);
  });

  // Hidden first and shown only if the page is selected, numbering is on and its identifier is in
  // the picker's list. The number counts from 1: the third identifier, at offset 2, shows "3".
  indexLabel_->setHidden(true);
  if (model->isSelected && nav->showSelectedIndex()) {
    const auto& ids = nav->selectedAssetIds();
    auto at = std::find(ids.begin(), ids.end(), manager->getAssetIdentifier(model->asset));
    if (at != ids.end()) {
      indexLabel_->setText(std::to_string(at - ids.begin() + 1));
      indexLabel_->setHidden(false);
    }
  }
  originalPhotoButton_->setSelected(isSelectOriginalPhoto);
  const bool video = model->type == VNQMAssetModelMediaTypeVideo;
  if (!isHideNaviBar_) {
    originalPhotoButton_->setHidden(video);
    editButton_->setHidden(video);
  }
  // Has the last word on the edit button: it shows only for a plain photo while the options allow
  // editing, so gifs and videos never offer it.
  editButton_->setHidden(!(option && option->editable && model->type == VNQMAssetModelMediaTypePhoto));
  if (!option || option->compressMode == 0) originalPhotoButton_->setHidden(true);
  // Shown again here because the page before may have been an asset that cannot be selected, for
  // which the block below hides Done, select and full image.
  doneButton_->setHidden(false);
  selectButton_->setHidden(!nav->showSelectBtn());
  if (!manager->isPhotoSelectableWithAsset(model->asset)) {
    selectButton_->setHidden(true);
    originalPhotoButton_->setHidden(true);
    doneButton_->setHidden(true);
  }

  std::string title = doneTitle();
  double width = kDoneWidth;
  // Two selected models give the title "Done(2)" and the wider button; an empty selection returns
  // to the plain title and width.
  if (!nav->selectedModels().empty()) {
    title += "(" + std::to_string(nav->selectedModels().size()) + ")";
    width = kDoneWidthWithCount;
  }
  doneButton_->setTitle(title, UIControlStateNormal);
  doneButton_->setTitle(title, UIControlStateDisabled);
  const double toolBarHeight = toolBar_->bounds().size.height;
  doneButton_->setFrame(CGRectMake(view()->bounds().size.width - width - kDoneMargin, toolBarHeight / 2 - 17, width, kDoneHeight));
  setCenterY(*doneButton_, CGRectGetMidY(editButton_->frame()));
  // Only dims the button; `originalPhotoButtonClick` is what ignores the tap in this mode.
  if (manager->originImageOnly()) originalPhotoButton_->setAlpha(kUnavailableAlpha);
}

// ---- actions ----

void VNQMPhotoPreviewController::select() {
  auto nav = picker();
  auto model = currentModel();
  if (!nav || !model) return;
  // Holds a reference for the whole call, since picker methods and their callbacks could release
  // the controller midway.
  auto self = selfAs<VNQMPhotoPreviewController>();
  auto manager = VNQMImageManager::manager();
  const bool wasSelected = selectButton_->isSelected();
  const size_t index = size_t(currentIndex);
  if (wasSelected) {
    const auto id = manager->getAssetIdentifier(model->asset);
    const auto selected = nav->selectedModels();  // a copy: the list shrinks below
    for (const auto& m : selected) {
      // Matched by identifier, because the picker may hold a different model object for the same
      // asset. The loop stops after one removal.
      if (manager->getAssetIdentifier(m->asset) != id) continue;
      nav->removeSelectedModel(m);
      break;
    }
    if (photos_) {
      if (index < assetsTemp_.size()) nav->removeFirstSelectedAsset(assetsTemp_[index]);
      if (index < photosTemp_.size()) {
        // Searched for instead of indexed, because earlier removals shift the live list. With
        // photos A, B, C and A already removed, page 2 is still C, but C now sits at position 1.
        auto at = std::find(photos_->begin(), photos_->end(), photosTemp_[index]);
        if (at != photos_->end()) photos_->erase(at);
      }
    }
  } else {
    // At the limit the picker reports it and nothing changes: the model keeps its state and the
    // bars need no refresh.
    if (int64_t(nav->selectedModels().size()) >= nav->maxImagesCount()) return nav->reportPickOverMaxCount();
    nav->addSelectedModel(model);
    if (photos_) {
      if (index < assetsTemp_.size()) nav->appendSelectedAsset(assetsTemp_[index]);
      // A photo selected again goes to the end, so the list follows the order of selection and not
      // that of the pages.
      if (index < photosTemp_.size()) photos_->push_back(photosTemp_[index]);
    }
    if (model->type == VNQMAssetModelMediaTypeVideo && !nav->allowPickingMultipleVideo())
      nav->showAlertWithTitle(
          vnqm_localizedStringForKey("Select the video when in multi state, we will handle the video as a photo"));
  }
  // Set only after the picker's lists have changed, because the refresh below reads both the flag
  // and those lists.
  model->isSelected = !wasSelected;
  refreshNaviBarAndBottomBarState();
  if (model->isSelected) showOscillatoryAnimationWithLayer(selectButton_->imageView()->layer(), 0);
}

void VNQMPhotoPreviewController::originalPhotoButtonClick() {
  // When only originals are given there is nothing to switch, so the tap is ignored.
  if (VNQMImageManager::manager()->originImageOnly()) return;
  originalPhotoButton_->setSelected(!originalPhotoButton_->isSelected());
  isSelectOriginalPhoto = originalPhotoButton_->isSelected();
  // The picker is told as well, so the choice outlives this page.
  if (auto nav = picker()) nav->setIsSelectOriginalPhoto(isSelectOriginalPhoto);
}

// A tap on a page hides or shows both bars together. The flag is also read by the refresh, which
// leaves the video rule for the buttons aside while the bars are hidden.
void VNQMPhotoPreviewController::didTapPreviewCell() {
  isHideNaviBar_ = !isHideNaviBar_;
  naviBar_->setHidden(isHideNaviBar_);
  toolBar_->setHidden(isHideNaviBar_);
}

void VNQMPhotoPreviewController::doneButtonClick() {
  auto nav = picker();
  auto model = currentModel();
  if (!nav || !model) return;
  auto self = selfAs<VNQMPhotoPreviewController>();
  // A crop size in the gallery options turns Done on a photo into the size editor.
  auto option = VNQMImageManager::manager()->option();
  if (model->type == VNQMAssetModelMediaTypePhoto && option && option->hasCropSize()) return openSizeEditor(model);
  // A progress strictly between 0 and 1 means a download is running. Done waits only if this page
  // would be part of the result, that is, if it is selected or nothing is. The alert is kept so
  // that `photoCellProgress` can take it down and call Done again.
  if (progress_ > 0 && progress_ < 1 && (selectButton_->isSelected() || nav->selectedModels().empty())) {
    alertView_ = nav->showAlertWithTitle(vnqm_localizedStringForKey("Synchronizing photos from iCloud"));
    return;
  }
  // With nothing selected and no minimum, the page on show becomes the selection. With a minimum,
  // the selection stays empty.
  if (nav->selectedModels().empty() && nav->minImagesCount() <= 0) nav->addSelectedModel(model);
  // A page without a zoomable picture (a video) has nothing to cut: it finishes as outside crop mode.
  auto page = nav->allowCrop() ? std::dynamic_pointer_cast<VNQMPhotoPreviewCell>(collectionView_->cellForItemAtIndexPath(
                                     NSIndexPath::indexPathForItem(currentIndex, 0)))
                               : nullptr;
  if (page) {
    auto preview = page->previewView();
    // Cuts what lies under the crop rectangle on the screen, so the current zoom and the page's
    // view are passed along. A circular crop is made from this rectangular cut.
    auto cropped = VNQMImageCropManager::cropImageView(*preview->imageView(), nav->cropRect(),
                                                       preview->scrollView()->zoomScale(), *view());
    if (nav->needCircleCrop()) cropped = VNQMImageCropManager::circularClipImage(cropped);
    if (doneButtonClickBlockCropMode) doneButtonClickBlockCropMode(cropped, model->asset);
  } else if (doneButtonClickBlock) {
    doneButtonClickBlock(isSelectOriginalPhoto);
  }
  // Called in addition to whichever block ran above. The photos have no value if none were given
  // through `setPhotos`.
  if (doneButtonClickBlockWithPreviewType)
    doneButtonClickBlockWithPreviewType(photos_, nav->selectedAssets(), isSelectOriginalPhoto);
}

void VNQMPhotoPreviewController::backButtonClick() {
  auto nav = picker();
  if (!nav) return;
  // Popping removes the controller from the navigation stack, which may hold the last reference,
  // yet the block and the flag are still read afterwards.
  auto self = selfAs<VNQMPhotoPreviewController>();
  if (nav->viewControllers().size() > 1) {
    nav->popViewControllerAnimated(true);
    if (backButtonClickBlock) backButtonClickBlock(isSelectOriginalPhoto);
  } else {
    // As the first page of the picker there is nothing to go back to, so the whole picker closes.
    nav->dismissViewControllerAnimated(true);
  }
}

void VNQMPhotoPreviewController::photoCellProgress(double progress, const std::weak_ptr<UICollectionViewCell>& weakCell) {
  // Remembered even when no alert is up, because `doneButtonClick` reads it to decide whether to
  // wait.
  progress_ = progress;
  // Goes on only when the download is complete and an earlier Done is waiting behind the alert.
  if (progress < 1 || !alertView_) return;
  auto cell = weakCell.lock();
  const auto visible = collectionView_->visibleCells();
  // A cell that has gone or was scrolled off the screen must not finish the run on behalf of the
  // page now on show.
  if (!cell || std::find(visible.begin(), visible.end(), cell) == visible.end()) return;
  if (auto nav = picker()) nav->hideAlertView(alertView_);
  // Cleared before Done runs again, so a repeated report of 1 cannot finish twice. The progress is
  // no longer below 1, so this time Done does not stop at the download check.
  alertView_ = nullptr;
  doneButtonClick();
}

// ---- pages ----

int64_t VNQMPhotoPreviewController::numberOfItemsInSection(UICollectionView&, int64_t) { return int64_t(models.size()); }

std::shared_ptr<UICollectionViewCell> VNQMPhotoPreviewController::cellForItemAtIndexPath(UICollectionView& view,
                                                                                         const NSIndexPath& path) {
  auto nav = picker();
  const auto& model = models.at(size_t(path.item()));
  std::weak_ptr<VNQMPhotoPreviewController> weak = weakAs<VNQMPhotoPreviewController>();
  std::shared_ptr<VNQMAssetPreviewCell> cell;
  // A video or gif gets its own kind of cell only if the picker allows several videos or gifs;
  // otherwise it is shown as a photo page.
  const bool multipleVideo = nav && nav->allowPickingMultipleVideo(), gif = nav && nav->allowPickingGif();
  if (model->type == VNQMAssetModelMediaTypeVideo && multipleVideo) {
    cell = std::static_pointer_cast<VNQMAssetPreviewCell>(view.dequeueReusableCellWithReuseIdentifier(kVideoCell, path));
  } else if (model->type == VNQMAssetModelMediaTypePhotoGif && gif) {
    cell = std::static_pointer_cast<VNQMAssetPreviewCell>(view.dequeueReusableCellWithReuseIdentifier(kGifCell, path));
  } else {
    auto photo = std::static_pointer_cast<VNQMPhotoPreviewCell>(view.dequeueReusableCellWithReuseIdentifier(kPhotoCell, path));
    if (nav) {
      photo->setCropRect(nav->cropRect());
      photo->setAllowCrop(nav->allowCrop());
    }
    // The block is stored in the cell it refers to, so a strong capture would keep that cell alive
    // for ever.
    std::weak_ptr<UICollectionViewCell> weakCell = photo;
    photo->imageProgressUpdateBlock = [weak, weakCell](double progress) {
      if (auto self = weak.lock()) self->photoCellProgress(progress, weakCell);
    };
    cell = photo;
  }
  // Comes after the crop settings and the progress block, so both are in place when the picture
  // starts to load.
  cell->setModel(model);
  cell->singleTapGestureBlock = [weak] {
    if (auto self = weak.lock()) self->didTapPreviewCell();
  };
  return cell;
}

std::optional<Done> VNQMPhotoPreviewController::willDisplayCell(UICollectionView&, UICollectionViewCell& cell,
                                                                const NSIndexPath&) {
  // Photo pages are reset both on coming in and on leaving, since cells are reused for other
  // models.
  if (auto photo = dynamic_cast<VNQMPhotoPreviewCell*>(&cell)) photo->recoverSubviews();
  return Done{};
}

std::optional<Done> VNQMPhotoPreviewController::didEndDisplayingCell(UICollectionView&, UICollectionViewCell& cell,
                                                                     const NSIndexPath&) {
  if (auto photo = dynamic_cast<VNQMPhotoPreviewCell*>(&cell)) photo->recoverSubviews();
  else if (auto video = dynamic_cast<VNQMVideoPreviewCell*>(&cell)) video->pausePlayerAndShowNaviBar();
  return Done{};
}

std::optional<Done> VNQMPhotoPreviewController::scrollViewDidScroll(UIScrollView& scrollView) {
  const double pageWidth = view()->bounds().size.width + kPageGap;
  const double offset = scrollView.contentOffset().x + pageWidth / 2;
  // Half a page is added before dividing, so the index changes when a page is more than half in.
  // With pages 400 wide, an offset of 590 gives 790 / 400 and page 1, while 650 gives 850 / 400
  // and page 2.
  const auto index = int64_t(std::trunc(offset / pageWidth));
  // Bouncing past either end can give an index outside the list, which is ignored. The bars are
  // refreshed only on a real change, since this runs for every small scroll step.
  if (index >= 0 && index < int64_t(models.size()) && index != currentIndex) {
    currentIndex = index;
    refreshNaviBarAndBottomBarState();
  }
  // Posted on every scroll step, whether or not the page changed.
  NSNotificationCenter::defaultCenter().postNotificationName(kPhotoPreviewCollectionViewDidScroll);
  return Done{};
}
