/*
 * Shows one album as a grid and turns taps into selection, previews, video playback, cropping or
 * taking a photo. Models are fetched on a global queue when the grid first appears and handed back
 * on the main queue, where the collection view is built. The selection belongs to the picker, the
 * navigation controller around the grid; the models here carry only a mark worked out from it.
 * Blocks that run later hold the grid weakly and leave it alone once it is gone. The item count
 * and kindOfItem must agree about the camera and add cells.
 */
#include "plugins/media/picker/VNQMPhotoPickerController.h"

#include <algorithm>

#include "platform/core/nview/VNIconFont.h"
#include "platform/device/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollectionViewFlowLayout.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationItem.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"
#include "plugins/media/picker/UXQMPhotoTitleView.h"
#include "plugins/media/picker/VNQMAddCollectionViewCell.h"
#include "plugins/media/picker/VNQMAlbumModel.h"
#include "plugins/media/picker/VNQMAssetCameraCell.h"
#include "plugins/media/picker/VNQMAssetCell.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMCollectionView.h"
#include "plugins/media/picker/VNPhotoEditorFactory.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMPhotoPreviewController.h"
#include "plugins/media/picker/VNQMVideoPlayerController.h"
#include "plugins/media/picker/iOS14GalleryAdapter.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
constexpr const char* kAssetCell = "QMAssetCell";
constexpr const char* kCameraCell = "QMAssetCameraCell";
constexpr const char* kAddCell = "VNQMAddTableViewCell";
constexpr const char* kOrientationNotification = "UIApplicationDidChangeStatusBarOrientationNotification";
// PhotoKit's number for limited access; status_ is kept as a plain integer to compare with it.
constexpr int64_t kLimitedStatus = 4;

// Access levels and limited access came with iOS 14; older systems are asked for the plain status
// instead.
bool hasAccessLevels() { return Device::current().systemMajorVersion() >= 14; }

// Takes a level from 0 to 255. Dividing by 255.0 keeps the fraction that integer division would
// lose.
UIColor gray(int value) { return UIColor::colorWithRed(value / 255.0, value / 255.0, value / 255.0, 1); }
}  // namespace

// The orientation observer is registered under this pointer, so it has to go before the object
// does.
VNQMPhotoPickerController::~VNQMPhotoPickerController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

// Null when the grid is not inside a picker's navigation stack, which is why callers test the
// result before using it.
std::shared_ptr<VNQMImagePickerController> VNQMPhotoPickerController::picker() const {
  return std::dynamic_pointer_cast<VNQMImagePickerController>(navigationController());
}

bool VNQMPhotoPickerController::isLimited() const { return hasAccessLevels() && status_ == kLimitedStatus; }

bool VNQMPhotoPickerController::isCropMode() const {
  auto option = VNQMImageManager::manager()->option();
  return option && option->isCropMode();
}

// ---- loading ----

void VNQMPhotoPickerController::viewDidLoad() {
  UIViewController::viewDidLoad();
  isFirstAppear_ = true;
  // Read once at load; after that the change block below is what moves it to limited access.
  status_ = int64_t(hasAccessLevels() ? PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevel::ReadWrite)
                                      : PHPhotoLibrary::authorizationStatus());
  auto nav = picker();
  if (nav) isSelectOriginalPhoto_ = nav->isSelectOriginalPhoto();
  // Asks for one jump to the newest photo. scrollCollectionViewToBottom clears it after the jump,
  // so later calls keep the user's place.
  shouldScrollToBottom_ = true;

  const std::string name = model_ ? model_->name() : std::string();
  navigationItem()->setTitle(name);
  titleView_ = std::make_shared<UXQMPhotoTitleView>(CGRectZero);
  titleView_->addTitleViewSubViews();
  titleView_->updateTitleView(name, 0);

  // The title view and the adapter belong to this controller and store these blocks, so a strong
  // capture would form a cycle and neither would be freed.
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  if (hasAccessLevels()) {
    adapter_ = std::make_shared<iOS14GalleryAdapter>();
    adapter_->adapatar();
    std::weak_ptr<iOS14GalleryAdapter> weakAdapter = adapter_;
    adapter_->setChangeBlock([weak, weakAdapter](const PHChange&) {
      // PhotoKit may report library changes off the main thread, and the work below touches views.
      // The adapter's status is read after the switch, and changes under any access but limited
      // are ignored.
      DispatchQueue::main()->async([weak, weakAdapter] {
        auto self = weak.lock();
        auto adapter = weakAdapter.lock();
        if (!self || !adapter || adapter->status() != kLimitedStatus) return;
        self->status_ = kLimitedStatus;
        // The collection view may have been built before access became limited, without this cell
        // class. From the line above on, the grid counts an add cell, so the class must be
        // registered before a reload asks for one.
        if (self->collectionView_)
          self->collectionView_->registerClass([] { return std::make_shared<VNQMAddCollectionViewCell>(); }, kAddCell);
        self->loadLocalAssets(true);
      });
    });
  }

  titleView_->tapCallback = [weak](int64_t) {
    if (auto self = weak.lock()) self->clickTitleView();
  };
  navigationItem()->setTitleView(titleView_);
  hideAlbumTableView();
  navigationItem()->setRightBarButtonItem(nullptr);
  if (nav && nav->navLeftBarButtonSettingBlock) configLeftBarButton();

  showTakePhotoBtn_ = shouldShowCameraCell();
  NSNotificationCenter::defaultCenter().addObserver(this, kOrientationNotification, [weak](const NSNotification&) {
    if (auto self = weak.lock()) self->didChangeStatusBarOrientationNotification();
  });
  applyAppearance();
}

// Called from viewDidLoad only when the client has set its block, which is then invoked here
// without another check.
void VNQMPhotoPickerController::configLeftBarButton() {
  auto button = customButton(CGRectMake(0, 0, 44, 44));
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  button->addTarget(nullptr, [weak](UIControl&) {
    if (auto self = weak.lock()) self->navLeftBarButtonClick();
  }, UIControlEventTouchUpInside);
  // The client's block runs first, so a normal title, title colour, font or content inset it sets
  // is replaced by the lines below.
  if (auto nav = picker()) nav->navLeftBarButtonSettingBlock(*button);
  button->setTitle(std::string(" ") + kVNIconTextCodeClose, UIControlStateNormal);
  button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  button->titleLabel()->setFont(VNIconFont::sharedInstance().fontOfSize(26));
  button->titleLabel()->setTextAlignment(NSTextAlignmentLeft);
  // The negative left inset moves the icon 15 points towards the screen edge.
  button->setContentEdgeInsets(UIEdgeInsets{0, -15, 0, 0});
  navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(button));
}

// Lists the albums off the main thread. Without refresh they are only stored; with it the grid is
// also tied to its album's new version and redrawn. The picker's switches are read here, before
// the thread changes.
void VNQMPhotoPickerController::loadLocalAssets(bool refresh) {
  auto nav = picker();
  if (!nav) return;
  const bool video = nav->allowPickingVideo(), image = nav->allowPickingImage(), fetch = isFirstAppear_;
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  DispatchQueue::global()->async([weak, video, image, fetch, refresh] {
    std::vector<std::shared_ptr<VNQMAlbumModel>> albums;
    // The list is passed on right after this call, so the manager has to run its block before it
    // returns.
    VNQMImageManager::manager()->getAllAlbums(video, image, fetch, [&albums](auto found) { albums = std::move(found); });
    DispatchQueue::main()->async([weak, albums = std::move(albums), refresh] {
      if (auto self = weak.lock()) self->showAlbums(albums, refresh);
    });
  });
}

void VNQMPhotoPickerController::showAlbums(std::vector<std::shared_ptr<VNQMAlbumModel>> albums, bool refresh) {
  auto nav = picker();
  if (!nav) return;
  if (albums.empty()) {
    // Nothing is left to pick, so the selection goes too. Both lists become empty rather than
    // unset; an unset models_ would make viewWillAppear fetch again.
    nav->setSelectedAssets({});
    nav->clearSelectedModels();
    albumArr_.emplace();
    models_.emplace();
  } else {
    albumArr_ = std::move(albums);
    if (!refresh) return;
    // Photos that have left the library are dropped from the selection before the albums receive
    // it, so no album is handed one of them.
    cleanIsNotExistImage();
    for (const auto& album : *albumArr_) album->setSelectedModels(nav->selectedModels());
    for (const auto& album : *albumArr_)
      if (model_ && album->name() == model_->name()) {
        model_ = album;
        models_ = album->models();
        break;
      }
    // The models just taken over are new objects, so their selection marks have to be worked out
    // again.
    checkSelectedModels();
    cleanIsNotExistImage();
  }
  if (!refresh) return;
  if (collectionView_) collectionView_->reloadData();
  refreshBottomToolBarStatus();
}

void VNQMPhotoPickerController::cleanIsNotExistImage() {
  auto nav = picker();
  if (!nav) return;
  // A copy, because removeSelectedModel changes the picker's own list during the loop below.
  const auto selected = nav->selectedModels();
  std::vector<std::string> ids;
  for (const auto& m : selected) ids.push_back(m->asset ? m->asset->localIdentifier() : std::string());
  // A fetch by identifier returns just the assets that still exist, so a selected model with no
  // match here has gone. A model without an asset matches nothing and is removed as well.
  auto existing = PHAsset::fetchAssetsWithLocalIdentifiers(ids);
  for (const auto& m : selected) {
    bool found = false;
    for (size_t i = 0; existing && i < existing->count() && !found; ++i)
      found = m->asset && existing->objectAtIndex(i)->localIdentifier() == m->asset->localIdentifier();
    if (!found) nav->removeSelectedModel(m);
  }
}

// The camera cell belongs to the camera roll alone, and taking a kind needs picking of that kind:
// allowTakePicture with image picking off does not show it, unless video qualifies.
bool VNQMPhotoPickerController::shouldShowCameraCell() const {
  auto nav = picker();
  return nav && model_ && model_->isCameraRoll() &&
         ((nav->allowTakePicture() && nav->allowPickingImage()) || (nav->allowTakeVideo() && nav->allowPickingVideo()));
}

void VNQMPhotoPickerController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // models_ stays unset until the first fetch has come back, so returning from a preview keeps the
  // grid as it was.
  if (!models_) {
    // The picker's push may load the grid before its client has set the picker up.
    showTakePhotoBtn_ = shouldShowCameraCell();
    fetchAssetModels();
    // The albums too, so an images-only pick lists no video album.
    loadLocalAssets(false);
  }
  // The picker carries the original-photo choice between screens: it is read on each appearance
  // and written back in viewWillDisappear.
  if (auto nav = picker()) isSelectOriginalPhoto_ = nav->isSelectOriginalPhoto();
  if (originalPhotoButton_) originalPhotoButton_->setSelected(isSelectOriginalPhoto_);
}

void VNQMPhotoPickerController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  if (auto nav = picker()) nav->setIsSelectOriginalPhoto(isSelectOriginalPhoto_);
}

// Loads the album's models in the background and passes them to showFetchedModels. A newest-first
// camera roll is fetched again as a whole, which may replace the album object; other albums are
// read from the fetch result they already hold.
void VNQMPhotoPickerController::fetchAssetModels() {
  auto nav = picker();
  if (!nav || !model_) return;
  // The progress display appears only when there is nothing to show yet; showFetchedModels takes
  // it down again.
  if (isFirstAppear_ && model_->models().empty()) nav->showProgressHUD();
  const bool descendingRoll = !nav->sortAscendingByModificationDate() && model_->isCameraRoll();
  const bool video = nav->allowPickingVideo(), image = nav->allowPickingImage();
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  DispatchQueue::global()->async([weak, album = model_, descendingRoll, video, image] {
    auto shown = album;
    // The manager's blocks write to these locals by reference, so they have to run before the
    // manager's calls return.
    Models found;
    auto manager = VNQMImageManager::manager();
    if (descendingRoll) {
      manager->getCameraRollAlbum(video, image, true, [&](std::shared_ptr<VNQMAlbumModel> roll) {
        shown = roll;
        found = roll->models();
      });
    } else {
      manager->getAssetsFromFetchResult(album->result(), [&found](Models models) { found = std::move(models); });
    }
    DispatchQueue::main()->async([weak, shown, found = std::move(found)] {
      if (auto self = weak.lock()) self->showFetchedModels(shown, found);
    });
  });
}

void VNQMPhotoPickerController::showFetchedModels(std::shared_ptr<VNQMAlbumModel> album, Models models) {
  // The album and its models are set first, since the marks, the row count and the cells below are
  // all worked out from them.
  model_ = std::move(album);
  models_ = std::move(models);
  if (auto nav = picker()) nav->hideProgressHUD();
  checkSelectedModels();
  configCollectionView();
  // Hidden until scrollCollectionViewToBottom shows it again, so the user does not see the first
  // rows before the jump.
  collectionView_->setHidden(true);
  configBottomToolBar();
  view()->setNeedsLayout();
  scrollCollectionViewToBottom();
}

// ---- the collection view ----

void VNQMPhotoPickerController::configCollectionView() {
  // Each call builds a new collection view, so the old one is taken out first and the two never
  // lie on top of each other.
  if (collectionView_) collectionView_->removeFromSuperview();
  layout_ = std::make_shared<UICollectionViewFlowLayout>();
  collectionView_ = std::make_shared<VNQMCollectionView>(CGRectZero, layout_);
  auto self = selfAs<VNQMPhotoPickerController>();
  collectionView_->setDataSource(self);
  collectionView_->setDelegate(self);
  collectionView_->setContentInset(UIEdgeInsets{5, 5, 5, 5});
  const double width = view()->bounds().size.width;
  // At least one column, because the row count below divides by it.
  const int64_t columns = std::max<int64_t>(1, columnNumber_);
  const int64_t count = model_ ? model_->count() : 0;
  // Rounds up to whole rows: 9 photos and the camera cell in 4 columns give (9 + 1 + 3) / 4 = 3
  // rows.
  const int64_t rows = (count + (showTakePhotoBtn_ ? 1 : 0) + columns - 1) / columns;
  collectionView_->setContentSize(CGSizeMake(width, width * double(rows)));
  view()->addSubview(collectionView_);
  collectionView_->registerClass([] { return std::make_shared<VNQMAssetCell>(); }, kAssetCell);
  collectionView_->registerClass([] { return std::make_shared<VNQMAssetCameraCell>(); }, kCameraCell);
  if (isLimited()) collectionView_->registerClass([] { return std::make_shared<VNQMAddCollectionViewCell>(); }, kAddCell);
  applyAppearance();
}

void VNQMPhotoPickerController::scrollCollectionViewToBottom() {
  if (!collectionView_) return;
  // With no jump wanted or nothing to jump to, the view hidden by showFetchedModels is shown at
  // once.
  if (!shouldScrollToBottom_ || !models_ || models_->empty()) return collectionView_->setHidden(false);
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  DispatchQueue::main()->asyncAfter(0.01, [weak] {
    auto self = weak.lock();
    if (!self || !self->collectionView_ || !self->models_) return;
    auto nav = self->picker();
    const bool ascending = !nav || nav->sortAscendingByModificationDate();
    // With oldest first the target is the last asset or the camera cell after it: 20 photos and a
    // camera cell give 20 + 1 - 1 = 20. With newest first it is item 0.
    const int64_t item = ascending ? int64_t(self->models_->size()) + (self->showTakePhotoBtn_ ? 1 : 0) - 1 : 0;
    // Item positions have to be worked out before a scroll can aim at one.
    self->collectionView_->layoutIfNeeded();
    self->collectionView_->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0),
                                                   UICollectionViewScrollPosition::Bottom, false);
    self->shouldScrollToBottom_ = false;
    self->collectionView_->setHidden(false);
  });
}

// Cells copy this flag as they are configured. It stays up for 0.1 s so that the cells of this
// reload use the cached picture, then drops so that later ones load normally.
void VNQMPhotoPickerController::setUseCachedImageAndReloadData() {
  useCachedImage_ = true;
  if (collectionView_) collectionView_->reloadData();
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  DispatchQueue::main()->asyncAfter(0.1, [weak] {
    if (auto self = weak.lock()) self->useCachedImage_ = false;
  });
}

// Every asset keeps its cell with the camera cell and the add cell together: the add cell
// is always last, the camera cell right after the assets (ascending) or first (descending).
VNQMPhotoPickerController::ItemKind VNQMPhotoPickerController::kindOfItem(int64_t item, int64_t* modelIndex) const {
  auto nav = picker();
  const bool ascending = !nav || nav->sortAscendingByModificationDate();
  const int64_t count = models_ ? int64_t(models_->size()) : 0;
  const int64_t camera = showTakePhotoBtn_ ? 1 : 0;
  // Tested before the camera, whose test with oldest first takes any item from the asset count up.
  // With 5 assets, a camera cell and limited access, item 5 is the camera and item 6 the add cell.
  if (isLimited() && item == count + camera) return ItemKind::Add;
  if (showTakePhotoBtn_ && (ascending ? item >= count : item == 0)) return ItemKind::Camera;
  // With newest first the camera holds item 0, so item 1 shows model 0. The index is written for
  // assets alone, so callers start it at 0.
  if (modelIndex) *modelIndex = item - (!ascending && showTakePhotoBtn_ ? 1 : 0);
  return ItemKind::Asset;
}

int64_t VNQMPhotoPickerController::numberOfItemsInSection(UICollectionView&, int64_t) {
  const int64_t count = models_ ? int64_t(models_->size()) : 0;
  // Has to match kindOfItem: 5 assets with both extra cells make 7 items, numbered 0 to 6.
  return count + (showTakePhotoBtn_ ? 1 : 0) + (isLimited() ? 1 : 0);
}

std::shared_ptr<UICollectionViewCell> VNQMPhotoPickerController::cellForItemAtIndexPath(UICollectionView& view,
                                                                                      const NSIndexPath& path) {
  auto nav = picker();
  int64_t index = 0;
  switch (kindOfItem(path.item(), &index)) {
    case ItemKind::Add: {
      auto cell = view.dequeueReusableCellWithReuseIdentifier(kAddCell, path);
      cell->contentView()->setBackgroundColor(gray(56));
      return cell;
    }
    case ItemKind::Camera: {
      auto cell = std::dynamic_pointer_cast<VNQMAssetCameraCell>(view.dequeueReusableCellWithReuseIdentifier(kCameraCell, path));
      if (!cell || !nav) return cell;
      cell->imageView()->setImage(nav->takePictureImage());
      if (nav->takePictureImageName() == "takePicture80") {
        cell->imageView()->setContentMode(UIViewContentMode::Center);
        cell->imageView()->setBackgroundColor(gray(223));
      } else {
        cell->imageView()->setBackgroundColor(UIColor::colorWithWhite(1, 0.5));
      }
      return cell;
    }
    case ItemKind::Asset: break;
  }
  auto cell = std::dynamic_pointer_cast<VNQMAssetCell>(view.dequeueReusableCellWithReuseIdentifier(kAssetCell, path));
  // An index outside the current models gets the dequeued cell back without a model.
  if (!cell || !nav || !models_ || index < 0 || size_t(index) >= models_->size()) return cell;
  const auto model = (*models_)[size_t(index)];
  cell->allowPickingMultipleVideo = nav->allowPickingMultipleVideo();
  cell->photoDefImage = nav->photoDefImage();
  cell->photoSelImage = nav->photoSelImage();
  cell->useCachedImage = useCachedImage_;
  // The client's block is copied into the cell, so the cell needs no hold on the picker. This and
  // the switches are handed over before setModel, so they are in place when the model arrives.
  cell->assetCellDidSetModelBlock = [block = nav->assetCellDidSetModelBlock](VNQMAssetCell& c, auto&...) {
    if (block) block(c);
  };
  cell->assetCellDidLayoutSubviewsBlock = [block = nav->assetCellDidLayoutSubviewsBlock](VNQMAssetCell& c, auto&...) {
    if (block) block(c);
  };
  cell->allowPickingGif = nav->allowPickingGif();
  cell->setModel(model);
  if (model->isSelected && nav->showSelectedIndex()) {
    const auto& ids = nav->selectedAssetIds();
    const auto at = std::find(ids.begin(), ids.end(), VNQMImageManager::manager()->getAssetIdentifier(model->asset));
    // The number is the place in the selection counted from 1, so the third identifier gives 3. An
    // identifier missing from the list would give its size plus 1, so marks and identifiers have
    // to stay in step.
    cell->setIndex(1 + int64_t(at - ids.begin()));
  }
  // In crop mode a tap on the cell goes straight to the editor, so there is nothing to tick.
  cell->setShowSelectBtn(nav->showSelectBtn() && !isCropMode());
  cell->allowPreview = nav->allowPreview();
  // Once the maximum is reached, 9 of 9 for example, unselected cells may be covered while
  // selected ones stay clear. The layer is set both ways each time because cells are reused.
  const bool full = int64_t(nav->selectedModels().size()) >= nav->maxImagesCount();
  const bool veil = full && nav->showPhotoCannotSelectLayer() && !model->isSelected;
  cell->cannotSelectLayerButton()->setBackgroundColor(nav->cannotSelectLayerColor());
  cell->cannotSelectLayerButton()->setHidden(!veil);
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  // The cell owns both the button and the block, so a strong capture would keep the button alive
  // through its own cell.
  std::weak_ptr<UIButton> button = cell->selectPhotoButton();
  cell->didSelectPhotoBlock = [weak, model, button](bool isSelected) {
    if (auto self = weak.lock()) self->selectPhoto(model, button, isSelected);
  };
  return cell;
}

std::optional<Done> VNQMPhotoPickerController::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& path) {
  auto nav = picker();
  if (!nav) return done;
  int64_t index = 0;
  const ItemKind kind = kindOfItem(path.item(), &index);
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  // Under limited access the add cell lets the user change what the app may see.
  if (kind == ItemKind::Add) {
    // Put off to the next turn of the main queue, after the handling of this tap has finished.
    DispatchQueue::main()->async([weak] {
      if (auto self = weak.lock()) PHPhotoLibrary::sharedPhotoLibrary().presentLimitedLibraryPickerFromViewController(self);
    });
    return done;
  }
  if (kind == ItemKind::Camera) {
    takePhoto();
    return done;
  }
  if (!models_ || index < 0 || index >= int64_t(models_->size())) return done;
  // A tap in crop mode opens the crop editor, never the preview.
  if (isCropMode()) {
    goEditPhotoPage(VNQMImageManager::manager()->option(), index);
    return done;
  }
  auto model = (*models_)[size_t(index)];
  // Type 3 opens in the video player and is refused while other items are selected. When several
  // videos may be picked, it goes to the ordinary preview like the rest.
  if (model->type == 3 && !nav->allowPickingMultipleVideo()) {
    if (!nav->selectedModels().empty()) {
      nav->showAlertWithTitle(vnqm_localizedStringForKey("Can not choose both video and photo"));
      return done;
    }
    auto player = std::make_shared<VNQMVideoPlayerController>();
    player->model = model;
    nav->pushViewController(player, true);
    return done;
  }
  auto preview = std::make_shared<VNQMPhotoPreviewController>();
  // The index is already the place in models_, with the camera cell taken off by kindOfItem, so it
  // fits the list handed over next.
  preview->currentIndex = index;
  preview->models = *models_;
  pushPhotoPrevireViewController(preview);
  return done;
}

void VNQMPhotoPickerController::previewButtonClick() {
  auto nav = picker();
  if (!nav || nav->selectedModels().empty()) return;
  // Pushed without models, which marks it as a preview of something other than the grid's list; an
  // edit made there is not written into models_.
  pushPhotoPrevireViewController(std::make_shared<VNQMPhotoPreviewController>());
}

void VNQMPhotoPickerController::goEditPhotoPage(const std::shared_ptr<ZPGalleryOption>& option, int64_t index) {
  if (!models_ || index < 0 || index >= int64_t(models_->size())) return;
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  VNQMImageManager::manager()->getImageForEditingWithModel((*models_)[size_t(index)], [weak, option](std::shared_ptr<UIImage> image) {
    // The image may arrive after the user has left, so the grid, the picker and the editor are
    // each checked. The status bar is hidden only when there is an editor to push.
    auto self = weak.lock();
    auto nav = self ? self->picker() : nullptr;
    auto editor = nav ? VNPhotoEditorFactory::makeSizeEditController(image, option) : nullptr;
    if (!editor) return;
    // Stored before the push, so the unedited image is already with the manager when the editor
    // appears.
    VNQMImageManager::manager()->setOriginalEditImage(image);
    UIApplication::sharedApplication()->setStatusBarHidden(true);
    nav->pushViewController(editor, false);
  });
}

// Pushes a preview wired back to this grid: edits, the original-photo choice, done and the crop
// result all return through the blocks set here, so they are in place before the push.
void VNQMPhotoPickerController::pushPhotoPrevireViewController(const std::shared_ptr<VNQMPhotoPreviewController>& preview) {
  auto nav = picker();
  if (!nav) return;
  std::weak_ptr<VNQMPhotoPickerController> weak = weakAs<VNQMPhotoPickerController>();
  preview->isSelectOriginalPhoto = isSelectOriginalPhoto_;
  const bool ofModels = !preview->models.empty();
  preview->editPhotoImageBlock = [weak, ofModels](std::shared_ptr<VNQMAssetModel> model, int64_t index) {
    auto self = weak.lock();
    if (!self) return;
    // The index counts the preview's pages: only a preview of the grid's models writes there,
    // and never past them (the model itself already carries its edit).
    if (ofModels && self->models_ && index >= 0 && index < int64_t(self->models_->size())) (*self->models_)[size_t(index)] = model;
    DispatchQueue::main()->async([weak] {
      auto self = weak.lock();
      if (!self) return;
      if (self->collectionView_) self->collectionView_->reloadData();
      self->refreshBottomToolBarStatus();
    });
  };
  preview->backButtonClickBlock = [weak](bool original) {
    auto self = weak.lock();
    if (!self) return;
    self->isSelectOriginalPhoto_ = original;
    if (self->collectionView_) self->collectionView_->reloadData();
    self->refreshBottomToolBarStatus();
  };
  preview->doneButtonClickBlock = [weak](bool original) {
    auto self = weak.lock();
    if (!self) return;
    // Taken over before doneButtonClick, so that the grid finishes with the choice made in the
    // preview.
    self->isSelectOriginalPhoto_ = original;
    self->doneButtonClick();
  };
  preview->doneButtonClickBlockCropMode = [weak](std::shared_ptr<UIImage> cropped, std::shared_ptr<PHAsset> asset) {
    // A cropped picture skips the selection and is reported directly as a single photo with its
    // asset and no infos.
    if (auto self = weak.lock()) self->didGetAllPhotos({cropped}, {asset}, {});
  };
  nav->pushViewController(preview, true);
}

// ---- selection ----

void VNQMPhotoPickerController::selectPhoto(const std::shared_ptr<VNQMAssetModel>& model,
                                            const std::weak_ptr<UIButton>& button, bool wasSelected) {
  // Handles a tap on a cell's tick; wasSelected is the state before the tap. The picker's list,
  // the model's mark, the button and the toolbar all have to change together, so each way out
  // either updates them all or leaves them all alone.
  auto nav = picker();
  if (!nav) return;
  auto self = selfAs<VNQMPhotoPickerController>();  // the delegate may take the picker down
  auto select = button.lock();
  // A tap alters other cells only when numbers or the cover layer are shown: removing number 1 of
  // 3 renumbers the other two. Otherwise changing the tapped button is enough.
  const bool redraw = nav->showSelectedIndex() || nav->showPhotoCannotSelectLayer();
  auto manager = VNQMImageManager::manager();
  if (wasSelected) {
    if (select) select->setSelected(false);
    model->isSelected = false;
    const std::string id = manager->getAssetIdentifier(model->asset);
    const auto selected = nav->selectedModels();
    for (const auto& m : selected)
      if (manager->getAssetIdentifier(m->asset) == id) {
        nav->removeSelectedModel(m);
        break;
      }
    refreshBottomToolBarStatus();
    if (redraw) setUseCachedImageAndReloadData();
    return;
  }
  // At the maximum nothing is marked: with 9 allowed, a tenth pick is only reported.
  if (int64_t(nav->selectedModels().size()) >= nav->maxImagesCount()) return nav->reportPickOverMaxCount();
  if (select) select->setSelected(true);
  model->isSelected = true;
  // Selected before the cells are asked again, so the new number is among them.
  nav->addSelectedModel(model);
  if (redraw) {
    // Set before the reload, which configures the cell again from its model, so the request to
    // animate has to travel with the model.
    model->needOscillatoryAnimation = true;
    setUseCachedImageAndReloadData();
  }
  refreshBottomToolBarStatus();
}

// Rewrites each mark from the picker's selection, false as well as true, so marks left from an
// earlier state are cleared too.
void VNQMPhotoPickerController::checkSelectedModels() {
  auto nav = picker();
  if (!nav || !models_) return;
  std::vector<std::shared_ptr<PHAsset>> assets;
  for (const auto& m : nav->selectedModels()) assets.push_back(m->asset);
  auto manager = VNQMImageManager::manager();
  for (const auto& m : *models_) m->isSelected = manager->isAssetsArray(assets, m->asset);
}

// ---- bar buttons, settings, orientation ----

void VNQMPhotoPickerController::goSystemSetting() {
  auto app = UIApplication::sharedApplication();
  if (app->canOpenURL("app-settings:")) app->openURL("app-settings:", nlohmann::json::object(), nullptr);
}

void VNQMPhotoPickerController::cancelButtonClick() {
  if (auto nav = picker()) nav->cancelButtonClick();
}

// The custom left button cancels the whole picker; it does not go back to the album list.
void VNQMPhotoPickerController::navLeftBarButtonClick() { cancelButtonClick(); }

void VNQMPhotoPickerController::didChangeStatusBarOrientationNotification() {
  if (!collectionView_ || !layout_) return;
  const double row = layout_->itemSize().height + layout_->minimumLineSpacing();
  // Keeps the scroll position as a number of rows, which still makes sense when a rotation changes
  // the item size. An offset of 300 with 95 point items and 5 points of spacing is 3 rows. A row
  // height of 0 is skipped to avoid dividing by it.
  if (row > 0) offsetItemCount_ = collectionView_->contentOffset().y / row;
}
