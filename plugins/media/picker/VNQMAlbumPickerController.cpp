/*
 * Lists the library's albums in a table and opens a grid for the one tapped. Each appearance
 * starts a load on a global queue, and the answer returns to the main queue, where showAlbums
 * stores it, passes in the current selection and refreshes the table. The first successful answer
 * starts a second load that includes the asset models. Settings, selection and progress display
 * come from the picker that is the navigation controller.
 */
#include "plugins/media/picker/VNQMAlbumPickerController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITableView.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"
#include "plugins/media/picker/VNQMAlbumCell.h"
#include "plugins/media/picker/VNQMAlbumModel.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMPhotoPickerController.h"

namespace {
constexpr const char* kAlbumCellIdentifier = "QMAlbumCell";
}  // namespace

// Null outside a VNQMImagePickerController, so callers test it before use.
std::shared_ptr<VNQMImagePickerController> VNQMAlbumPickerController::picker() const {
  return std::dynamic_pointer_cast<VNQMImagePickerController>(navigationController());
}

void VNQMAlbumPickerController::viewDidLoad() {
  UIViewController::viewDidLoad();
  isFirstAppear_ = true;
  view()->setBackgroundColor(UIColor::whiteColor());
  auto nav = picker();
  // Weak, so the button's handler does not keep the picker alive.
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
  // Photos win when both kinds are allowed; with neither, the title stays as it was.
  if (nav->allowPickingImage()) setTitle(vnqm_localizedStringForKey("Photos"));
  else if (nav->allowPickingVideo()) setTitle(vnqm_localizedStringForKey("Videos"));
  configTableView();
}

void VNQMAlbumPickerController::configTableView() {
  auto nav = picker();
  if (!nav || !VNQMImageManager::manager()->authorizationStatusAuthorized()) return;
  // Only the first load shows progress; later ones refresh a list that is already visible.
  if (isFirstAppear_) nav->showProgressHUD();
  // Read here on the main thread, so the queued work carries plain values and never touches the
  // picker.
  const bool video = nav->allowPickingVideo(), image = nav->allowPickingImage();
  const bool withModels = !isFirstAppear_;  // the first answer lists the albums only
  std::weak_ptr<VNQMAlbumPickerController> weak = weakAs<VNQMAlbumPickerController>();
  DispatchQueue::global()->async([weak, video, image, withModels] {
    VNQMImageManager::manager()->getAllAlbums(video, image, withModels,
                                              [weak](std::vector<std::shared_ptr<VNQMAlbumModel>> albums) {
                                                // Albums and table belong to the main thread, so the
                                                // answer hops back before using them; if the page
                                                // has gone by then, it is dropped.
                                                DispatchQueue::main()->async([weak, albums] {
                                                  if (auto self = weak.lock()) self->showAlbums(albums);
                                                });
                                              });
  });
}

void VNQMAlbumPickerController::showAlbums(std::vector<std::shared_ptr<VNQMAlbumModel>> albums) {
  auto nav = picker();
  if (!nav) return;
  // An empty answer keeps the former list and leaves isFirstAppear_ as it is, so after an empty
  // first load the next appearance counts as the first again.
  if (albums.empty()) return nav->hideProgressHUD();
  albumArr_ = std::move(albums);
  // Albums without models only store the selection; the count follows from the load that brings
  // models.
  for (const auto& album : albumArr_) album->setSelectedModels(nav->selectedModels());
  nav->hideProgressHUD();
  if (isFirstAppear_) {
    // Must be cleared before the call below, which reads it: left true, each answer would start
    // another load without models, endlessly.
    isFirstAppear_ = false;
    configTableView();
  }
  if (tableView_) return tableView_->reloadData();
  tableView_ = std::make_shared<UITableView>(CGRectZero, UITableViewStyle::Plain);
  tableView_->setRowHeight(kRowHeight);
  auto self = selfAs<VNQMAlbumPickerController>();
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->registerClass(
      [] { return std::make_shared<VNQMAlbumCell>(UITableViewCellStyle::Default, kAlbumCellIdentifier); },
      kAlbumCellIdentifier);
  view()->addSubview(tableView_);
  // The table was made with an empty frame and the page may already have been laid out, so it is
  // sized at once.
  viewDidLayoutSubviews();
}

void VNQMAlbumPickerController::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  if (!tableView_) return;
  // The picker's bar is opaque: the table fills the page under it.
  const CGSize size = view()->bounds().size;
  tableView_->setFrame(CGRectMake(0, 0, size.width, size.height));
}

int64_t VNQMAlbumPickerController::numberOfRowsInSection(UITableView&, int64_t) { return int64_t(albumArr_.size()); }

std::shared_ptr<UITableViewCell> VNQMAlbumPickerController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) {
  auto cell = std::dynamic_pointer_cast<VNQMAlbumCell>(table.dequeueReusableCellWithIdentifier(kAlbumCellIdentifier, path));
  if (!cell) return nullptr;
  if (auto nav = picker()) {
    // Captures a copy of the block rather than the picker, so cells don't hold the picker. Both
    // blocks are set before setModel, which calls the second one; a reused cell would otherwise
    // run its old one.
    cell->albumCellDidLayoutSubviewsBlock = [block = nav->albumCellDidLayoutSubviewsBlock](VNQMAlbumCell&, UIImageView& poster,
                                                                                         UILabel&) {
      if (block) block(poster);
    };
    cell->albumCellDidSetModelBlock = [block = nav->albumCellDidSetModelBlock](VNQMAlbumCell&, UIImageView& poster, UILabel&) {
      if (block) block(poster);
    };
    cell->selectedCountButton()->setBackgroundColor(nav->iconThemeColor());
  }
  // A row beyond the current albums still gets a cell, only without a new model.
  if (path.row >= 0 && size_t(path.row) < albumArr_.size()) cell->setModel(albumArr_[size_t(path.row)]);
  // Overrides the None set in the cell's constructor, as each row here leads to a grid.
  cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
  return cell;
}

std::optional<Done> VNQMAlbumPickerController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& path) {
  if (path.row < 0 || size_t(path.row) >= albumArr_.size()) return done;
  auto grid = std::make_shared<VNQMPhotoPickerController>();
  // Columns and album are set before the push, so the grid has both by the time it is shown.
  grid->setColumnNumber(columnNumber_);
  grid->setModel(albumArr_[size_t(path.row)]);
  if (auto nav = picker()) nav->pushViewController(grid, true);
  // Clears the highlight without animation, so the row is not still marked when the user comes
  // back.
  table.deselectRowAtIndexPath(path, false);
  return done;
}
