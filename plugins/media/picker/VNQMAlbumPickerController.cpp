#include "plugins/media/picker/VNQMAlbumPickerController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITableView.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"
#include "plugins/media/picker/VNQMAlbumCell.h"
#include "plugins/media/picker/VNQMAlbumModel.h"
#include "plugins/media/picker/VNQMCommonTools.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMPhotoPickerController.h"

namespace {
constexpr const char* kAlbumCellIdentifier = "QMAlbumCell";
}  // namespace

std::shared_ptr<VNQMImagePickerController> VNQMAlbumPickerController::picker() const {
  return std::dynamic_pointer_cast<VNQMImagePickerController>(navigationController());
}

void VNQMAlbumPickerController::viewDidLoad() {
  UIViewController::viewDidLoad();
  isFirstAppear_ = true;
  view()->setBackgroundColor(UIColor::whiteColor());
  auto nav = picker();
  std::weak_ptr<VNQMImagePickerController> weak = nav;
  navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithTitle(
      nav ? nav->cancelBtnTitleStr() : std::string(), UIBarButtonItemStyle::Plain, nav, [weak](UIBarButtonItem&) {
        if (auto nav = weak.lock()) nav->cancelButtonClick();
      }));
}

void VNQMAlbumPickerController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  auto nav = picker();
  if (!nav) return;
  nav->hideProgressHUD();
  if (nav->allowPickingImage()) setTitle(vnqm_localizedStringForKey("Photos"));
  else if (nav->allowPickingVideo()) setTitle(vnqm_localizedStringForKey("Videos"));
  if (isFirstAppear_ && !nav->navLeftBarButtonSettingBlock)
    navigationItem()->setBackBarButtonItem(UIBarButtonItem::initWithTitle(vnqm_localizedStringForKey("navi_back"),
                                                                           UIBarButtonItemStyle::Plain, nullptr, nullptr));
  configTableView();
}

void VNQMAlbumPickerController::configTableView() {
  auto nav = picker();
  if (!nav || !VNQMImageManager::manager()->authorizationStatusAuthorized()) return;
  if (isFirstAppear_) nav->showProgressHUD();
  const bool video = nav->allowPickingVideo(), image = nav->allowPickingImage();
  const bool withModels = !isFirstAppear_;  // the first answer lists the albums only
  std::weak_ptr<VNQMAlbumPickerController> weak = weakAs<VNQMAlbumPickerController>();
  DispatchQueue::global()->async([weak, video, image, withModels] {
    VNQMImageManager::manager()->getAllAlbums(video, image, withModels,
                                              [weak](std::vector<std::shared_ptr<VNQMAlbumModel>> albums) {
                                                DispatchQueue::main()->async([weak, albums] {
                                                  if (auto self = weak.lock()) self->showAlbums(albums);
                                                });
                                              });
  });
}

void VNQMAlbumPickerController::showAlbums(std::vector<std::shared_ptr<VNQMAlbumModel>> albums) {
  auto nav = picker();
  if (!nav) return;
  if (albums.empty()) return nav->hideProgressHUD();
  albumArr_ = std::move(albums);
  for (const auto& album : albumArr_) album->setSelectedModels(nav->selectedModels());
  nav->hideProgressHUD();
  if (isFirstAppear_) {
    isFirstAppear_ = false;
    configTableView();
  }
  if (tableView_) return tableView_->reloadData();
  tableView_ = std::make_shared<UITableView>(CGRectZero, UITableViewStyle::Plain);
  tableView_->setRowHeight(kRowHeight);
  tableView_->setTableFooterView(std::make_shared<UIView>());  // no separators below the last row
  auto self = selfAs<VNQMAlbumPickerController>();
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->registerClass(
      [] { return std::make_shared<VNQMAlbumCell>(UITableViewCellStyle::Default, kAlbumCellIdentifier); },
      kAlbumCellIdentifier);
  view()->addSubview(tableView_);
  viewDidLayoutSubviews();
}

void VNQMAlbumPickerController::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  if (!tableView_) return;
  // A translucent bar lies over the page, an opaque one above it.
  const CGSize size = view()->bounds().size;
  auto nav = navigationController();
  double top = 0, height = size.height;
  if (nav && nav->navigationBar()->isTranslucent()) {
    top = UINavigationBar::kHeight;
    if (!UIApplication::sharedApplication()->isStatusBarHidden()) top += VNQMCommonTools::qm_statusBarHeight();
    height = size.height - top;
  }
  tableView_->setFrame(CGRectMake(0, top, size.width, height));
}

int64_t VNQMAlbumPickerController::numberOfRowsInSection(UITableView&, int64_t) { return int64_t(albumArr_.size()); }

std::shared_ptr<UITableViewCell> VNQMAlbumPickerController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) {
  auto cell = std::dynamic_pointer_cast<VNQMAlbumCell>(table.dequeueReusableCellWithIdentifier(kAlbumCellIdentifier, path));
  if (!cell) return nullptr;
  if (auto nav = picker()) {
    cell->albumCellDidLayoutSubviewsBlock = [block = nav->albumCellDidLayoutSubviewsBlock](VNQMAlbumCell&, UIImageView& poster,
                                                                                         UILabel&) {
      if (block) block(poster);
    };
    cell->albumCellDidSetModelBlock = [block = nav->albumCellDidSetModelBlock](VNQMAlbumCell&, UIImageView& poster, UILabel&) {
      if (block) block(poster);
    };
    cell->selectedCountButton()->setBackgroundColor(nav->iconThemeColor());
  }
  if (path.row >= 0 && size_t(path.row) < albumArr_.size()) cell->setModel(albumArr_[size_t(path.row)]);
  cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
  return cell;
}

std::optional<Done> VNQMAlbumPickerController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& path) {
  if (path.row < 0 || size_t(path.row) >= albumArr_.size()) return done;
  auto grid = std::make_shared<VNQMPhotoPickerController>();
  grid->setColumnNumber(columnNumber_);
  grid->setModel(albumArr_[size_t(path.row)]);
  if (auto nav = picker()) nav->pushViewController(grid, true);
  table.deselectRowAtIndexPath(path, false);
  return done;
}
