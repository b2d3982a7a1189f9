/*
 * Shows the photo library as a grid of square buttons and reports the tapped item to the picker.
 * install() registers the maker that builds this screen; viewDidLoad() then makes one cell for
 * each record of an offered type, and viewDidLayoutSubviews() places the cells whenever the bounds
 * change. A tap carries the record's identifier to pick(), which looks the record up again and
 * fills in the media info. The picker is held weakly throughout, so the code that needs it locks
 * it first and copes with its being gone.
 */
#include "platform/media/UIImagePickerLibraryScreen.h"

#include <algorithm>
#include <filesystem>

#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/media/AVAssetImageGenerator.h"
#include "platform/media/AVURLAsset.h"
#include "platform/media/CMTime.h"
#include "platform/runtime/NSUUID.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIImagePickerControllerDelegate.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIScrollView.h"

namespace {
constexpr int kColumns = 4;
constexpr double kGap = 2;

bool offers(const std::vector<std::string>& types, const char* type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// A photo is its own thumbnail; a movie gives its frame at time zero, turned by the track's
// preferred transform so that a rotated recording stands upright. Null when no movie frame can be
// made.
std::shared_ptr<UIImage> thumbnail(const PhotoLibraryRecord& record) {
  if (record.mediaType == 1) return UIImage::imageWithContentsOfFile(record.file);
  auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(AVURLAsset::URLAssetWithURL(record.file));
  generator->setAppliesPreferredTrackTransform(true);
  NSError error;
  auto frame = generator->copyCGImageAtTime(kCMTimeZero, nullptr, &error);
  return frame ? UIImage::imageWithCGImage(frame) : nullptr;
}
}  // namespace

void UIImagePickerLibraryScreen::install() {
  UIImagePickerController::setLibraryScreenMaker([](const std::shared_ptr<UIImagePickerController>& picker) {
    picker->navigationBar()->setTranslucent(false);  // the grid starts under the bar
    return std::make_shared<UIImagePickerLibraryScreen>(picker);
  });
}

void UIImagePickerLibraryScreen::viewDidLoad() {
  UIViewController::viewDidLoad();
  view()->setBackgroundColor(UIColor::whiteColor());
  setTitle("Photos");
  // The button's handler lives in a screen the picker owns, so a strong reference here would keep
  // both alive in a cycle.
  std::weak_ptr<UIImagePickerController> weak = picker_;
  navigationItem()->setRightBarButtonItem(
      UIBarButtonItem::initWithTitle("Cancel", UIBarButtonItemStyle::Plain, nullptr, [weak](UIBarButtonItem&) {
        if (auto picker = weak.lock()) picker->userCancelled();
      }));
  grid_ = std::make_shared<UIScrollView>();
  view()->addSubview(grid_);
  auto picker = picker_.lock();
  // With the picker gone the list of types is empty and the grid stays without cells.
  const auto types = picker ? picker->mediaTypes() : std::vector<std::string>{};
  std::weak_ptr<UIImagePickerLibraryScreen> self = weakAs<UIImagePickerLibraryScreen>();
  for (const auto& record : SimulatedPhotoLibrary::current().records()) {
    const bool shown = (record.mediaType == 1 && offers(types, kUTTypeImage)) || (record.mediaType == 2 && offers(types, kUTTypeMovie));
    if (!shown) continue;
    auto cell = UIButton::buttonWithType(UIButtonType::Custom);
    cell->setBackgroundColor(UIColor{0.8, 0.8, 0.8, 1});
    cell->setClipsToBounds(true);
    // Without a thumbnail the cell keeps its grey background and can still be tapped.
    if (auto image = thumbnail(record)) cell->setBackgroundImage(image, UIControlStateNormal);
    // The handler keeps the identifier and a weak screen, so a cell does not hold its own screen
    // alive.
    cell->addTarget(nullptr, [self, id = record.localIdentifier](UIControl&) {
      if (auto screen = self.lock()) screen->pick(id);
    }, UIControlEventTouchUpInside);
    grid_->addSubview(cell);
    cells_.push_back(cell);
  }
}

void UIImagePickerLibraryScreen::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  // Layout can do nothing before viewDidLoad() has made the grid.
  if (!grid_) return;
  const CGRect bounds = view()->bounds();
  grid_->setFrame(bounds);
  // Three gaps lie between four columns: a width of 390 gives (390 - 6) / 4 = 96. Cell 5 is then
  // in column 1 of row 1, at (98, 98).
  const double side = (bounds.size.width - kGap * (kColumns - 1)) / kColumns;
  for (size_t i = 0; i < cells_.size(); ++i)
    cells_[i]->setFrame(CGRectMake(double(i % kColumns) * (side + kGap), double(i / kColumns) * (side + kGap), side, side));
  // Rounds up so that a part-filled last row counts: 9 cells give (9 + 3) / 4 = 3 rows, and a
  // content height of 3 * 98 = 294 with the sides above.
  const size_t rows = (cells_.size() + kColumns - 1) / kColumns;
  grid_->setContentSize(CGSizeMake(bounds.size.width, double(rows) * (side + kGap)));
}

void UIImagePickerLibraryScreen::pick(const std::string& localIdentifier) {
  auto picker = picker_.lock();
  auto record = SimulatedPhotoLibrary::current().record(localIdentifier);
  // The record may have left the library since the grid was built; the tap then does nothing.
  if (!picker || !record) return;
  auto self = selfAs<UIImagePickerLibraryScreen>();
  UIImagePickerMediaInfo info;
  if (record->mediaType == 1) {
    info.mediaType = kUTTypeImage;
    info.originalImage = UIImage::imageWithContentsOfFile(record->file);
  } else {
    // The app gets a copy of its own, as from the camera.
    info.mediaType = kUTTypeMovie;
    // The fresh UUID keeps two picks of the same movie apart, and the extension is kept so that
    // the copy's type can still be told from its name.
    const std::string copy =
        NSSandbox::tmp() + "/" + NSUUID().UUIDString() + std::filesystem::path(record->file).extension().string();
    std::error_code ec;
    std::filesystem::create_directories(NSSandbox::tmp(), ec);
    // mediaURL is set only after the copy has succeeded.
    if (std::filesystem::copy_file(record->file, copy, ec) && !ec)
      info.mediaURL = "file://" + NSStringEncoding::stringByAddingPercentEncoding(copy, "/");
  }
  picker->userPicked(info);
}
