// What leads out of the grid: Done with its limits, vanished assets, downloads, edits and the
// two report routes; the video page; the camera cell's capture.
#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/device/SimulatedCameras.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIWindow.h"
#include "plugins/media/picker/VNQMAssetCell.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMCollectionView.h"
#include "plugins/media/picker/VNQMGifPhotoPreviewController.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMImagePickerControllerDelegate.h"
#include "plugins/media/picker/VNQMPhotoPickerController.h"
#include "plugins/media/picker/VNQMVideoPlayerController.h"

namespace {

// Every report, as "photos N" or "video", with what came with it.
struct Recorder : VNQMImagePickerControllerDelegate {
  std::vector<std::string> reports;
  std::vector<std::shared_ptr<UIImage>> photos;
  std::vector<std::shared_ptr<PHAsset>> assets;
  std::optional<Done> imagePickerController(VNQMImagePickerController&, const std::vector<std::shared_ptr<UIImage>>& p,
                                            const std::vector<std::shared_ptr<PHAsset>>& a, bool,
                                            const std::vector<PHImageResultInfo>&) override {
    // N counts the assets rather than the pictures, so a run that returns assets only still shows
    // how many it covered.
    reports.push_back("photos " + std::to_string(a.size()));
    photos = p;
    assets = a;
    return done;
  }
  std::optional<Done> imagePickerController(VNQMImagePickerController&, const std::shared_ptr<UIImage>& cover,
                                            const std::shared_ptr<PHAsset>& asset, bool) override {
    reports.push_back("video");
    // The single cover and asset are wrapped in lists so that the tests can read every route the
    // same way, through index 0.
    photos = {cover};
    assets = {asset};
    return done;
  }
  std::optional<Done> imagePickerController(VNQMImagePickerController&, const std::shared_ptr<UIImage>& image,
                                            const std::shared_ptr<PHAsset>& asset) override {
    reports.push_back("gif");
    photos = {image};
    assets = {asset};
    return done;
  }
};

class VNQMPhotoPickerFlowsTest : public UIKitFixture {
 protected:
  // The library, the cameras and the image manager are process-wide, so a test would otherwise
  // inherit records, permissions or options from the one before. The library is reset first and
  // only then given its folder and permission. The plain root controller is there for `grid` to
  // present the picker from.
  void SetUp() override {
    UIKitFixture::SetUp();
    Device::current().setProfile(DeviceProfile::phoneWithoutNotch());
    lib().reset();
    lib().setFolder(dir_.file("library"));
    lib().setPermission(PhotoLibraryPermission::Authorized);
    SimulatedCameras::current().reset();
    VNQMImageManager::manager()->setOption(nullptr);
    window()->setRootViewController(std::make_shared<UIViewController>());
  }
  void TearDown() override {
    lib().reset();
    SimulatedCameras::current().reset();
    UIKitFixture::TearDown();
  }
  static SimulatedPhotoLibrary& lib() { return SimulatedPhotoLibrary::current(); }
  // The extension of `name` decides whether a clip, a gif or a jpg is written. The file is then
  // turned into a record and added to the library, and the identifier the library gave it is
  // returned. A `date` of 0 keeps the date the import chose, and `cloud` marks the record as one
  // whose picture must be downloaded first.
  std::string add(const std::string& name, int width, int height, double date = 0, bool cloud = false) {
    const auto path = dir_.file(name);
    if (name.ends_with(".mp4")) EXPECT_TRUE(VNTestMedia::writeClip(path, width, height, 10, 5, false));
    else if (name.ends_with(".gif")) EXPECT_TRUE(VNTestMedia::writePicture(path, width, height, "gif"));
    else EXPECT_TRUE(VNTestMedia::writePicture(path, width, height, "jpg"));
    auto record = PhotoLibraryImport::recordForFile(path, {}, false).value();
    if (date > 0) record.creationDate = date;
    record.cloudOnly = cloud;
    return lib().add(record);
  }
  // `set` runs before the picker is presented, so its options are already in place when the grid
  // is built. Auto dismissal is off so that the picker, its pages and its alerts can still be
  // examined after a report. The result is null when the top page is not the grid.
  std::shared_ptr<VNQMPhotoPickerController> grid(int64_t max, std::function<void(VNQMImagePickerController&)> set = {}) {
    picker_ = VNQMImagePickerController::initWithMaxImagesCount(max, 4, recorder_);
    picker_->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
    picker_->setAutoDismiss(false);
    if (set) set(*picker_);
    window()->rootViewController()->presentViewController(picker_, false);
    settle();
    return std::dynamic_pointer_cast<VNQMPhotoPickerController>(picker_->topViewController());
  }
  // One drain can start work that waits on a timer, and that work can start more, so draining and
  // moving the clock alternate three times. The last drain runs whatever the final advance made
  // due.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      runUntilIdle();
      advance(1);
    }
    runUntilIdle();
  }
  // Taps the select button of each item in the order given, which becomes the order of the
  // selection. Layout comes before every lookup because a collection view hands out cells only for
  // items it has laid out. A failed ASSERT here leaves this helper, not the calling test.
  void select(VNQMPhotoPickerController& g, std::initializer_list<int64_t> items) {
    for (auto item : items) {
      g.collectionView()->layoutIfNeeded();
      auto cell = std::dynamic_pointer_cast<VNQMAssetCell>(g.collectionView()->cellForItemAtIndexPath({0, item}));
      ASSERT_TRUE(cell) << item;
      cell->selectPhotoButtonClick();
      settle();
    }
  }
  // Walks up the chain of presented controllers from the picker and returns the title of the first
  // alert it meets, or an empty string when there is none.
  std::string alertTitle() const {
    for (auto vc = picker_->presentedViewController(); vc; vc = vc->presentedViewController())
      if (auto alert = std::dynamic_pointer_cast<UIAlertController>(vc)) return alert->title().value_or("");
    return "";
  }
  TempDir dir_;
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
  std::shared_ptr<VNQMImagePickerController> picker_;
};

TEST_F(VNQMPhotoPickerFlowsTest, DoneReportsTheSelectionInItsOrderScaledToThePhotoWidth) {
  add("a.jpg", 2000, 1000);
  const auto b = add("b.jpg", 400, 300);
  const auto c = add("c.jpg", 900, 900);
  auto g = grid(9);
  // Taps c, then a, then b, so the report should hold c at 0, a at 1 and b at 2.
  select(*g, {2, 0, 1});
  g->doneButtonClick();
  settle();
  ASSERT_EQ(recorder_->reports, std::vector<std::string>{"photos 3"});
  std::vector<std::string> ids;
  for (const auto& a : recorder_->assets) ids.push_back(a->localIdentifier());
  EXPECT_EQ(ids[0], c);
  EXPECT_EQ(ids[2], b);
  // Index 1 is a.jpg: 2000 by 1000 brought down to a width of 828 is a factor of 0.414, which
  // gives a height of 414.
  EXPECT_EQ(recorder_->photos[1]->size(), CGSizeMake(828, 414));  // wider than 828: scaled
  EXPECT_EQ(recorder_->photos[2]->size(), CGSizeMake(400, 300));  // narrower: kept
}

TEST_F(VNQMPhotoPickerFlowsTest, TooFewVanishedAndAssetsOnly) {
  add("a.jpg", 40, 30);
  const auto gone = add("b.jpg", 40, 30);
  // Two photos against a minimum of three: Done has to answer with the alert and report nothing.
  auto g = grid(9, [](VNQMImagePickerController& p) { p.setMinImagesCount(3); });
  select(*g, {0, 1});
  g->doneButtonClick();
  settle();
  EXPECT_EQ(alertTitle(), "Select a minimum of 3 photos");
  EXPECT_TRUE(recorder_->reports.empty());
  // Takes the alert down, so that the second half starts from the bare grid with the same two
  // photos selected.
  picker_->dismissViewControllerAnimated(false);
  settle();
  picker_->setMinImagesCount(0);
  picker_->setOnlyReturnAsset(true);
  // The asset is deleted while still selected; the settle that follows lets the library's change
  // reach the picker before Done is tapped again.
  lib().remove(gone);
  settle();
  g->doneButtonClick();
  settle();
  ASSERT_EQ(recorder_->reports, std::vector<std::string>{"photos 1"});  // the vanished one left the selection
  EXPECT_TRUE(recorder_->photos.empty());                              // no image was asked for
}

TEST_F(VNQMPhotoPickerFlowsTest, AnEditedPhotoIsReportedWithTheAssetItsSaveMade) {
  add("a.jpg", 40, 30);
  add("later.jpg", 40, 30, 4102444800);  // dated after anything saved now
  auto g = grid(9);
  select(*g, {0});
  auto edited = UIImage::imageWithContentsOfFile(dir_.file("later.jpg"));
  // Stands in for a finished edit: the model carries the new picture while its asset is still the
  // unedited a.jpg.
  picker_->selectedModels()[0]->editedImage = edited;
  const auto before = lib().records().size();
  g->doneButtonClick();
  settle();
  ASSERT_EQ(recorder_->reports, std::vector<std::string>{"photos 1"});
  // Saving the edit adds exactly one record; the unedited asset stays in the library.
  ASSERT_EQ(lib().records().size(), before + 1);
  const std::string made = recorder_->assets[0]->localIdentifier();
  EXPECT_NE(made, lib().records().back().localIdentifier);  // not simply the newest
  // Compares pointers, so the report must carry the very image object that was set on the model,
  // not a reloaded copy.
  EXPECT_EQ(recorder_->photos[0], edited);
  auto record = lib().record(made);
  ASSERT_TRUE(record);
  EXPECT_NE(record->file, dir_.file("later.jpg"));
}

TEST_F(VNQMPhotoPickerFlowsTest, AnEditedPhotoWhoseSaveFailsIsLeftOutAndTheRunFinishes) {
  add("a.jpg", 40, 30);
  add("b.jpg", 50, 30);
  auto g = grid(9);
  select(*g, {0, 1});
  // Only the first of the two photos carries an edit, so it is the only one that needs a save.
  picker_->selectedModels()[0]->editedImage = UIImage::imageWithContentsOfFile(dir_.file("b.jpg"));
  // Nowhere to put a new asset: its save fails.
  ASSERT_TRUE(VNTestMedia::writePicture(dir_.file("blocker"), 4, 4, "jpg"));
  // `blocker` is a regular file, so no folder can exist beneath it.
  lib().setFolder(dir_.file("blocker") + "/library");
  g->doneButtonClick();
  settle();
  ASSERT_EQ(recorder_->reports, std::vector<std::string>{"photos 1"});
  EXPECT_EQ(recorder_->photos[0]->size().width, 50);
}

TEST_F(VNQMPhotoPickerFlowsTest, VideosOnlyWithOneItemReportThroughTheVideoRouteAndTheVideoPageOnce) {
  const auto clip = add("clip.mp4", 64, 48);
  auto g = grid(1, [](VNQMImagePickerController& p) {
    p.setAllowPickingImage(false);
    p.setAllowPickingMultipleVideo(false);
  });
  // Calls the delegate method directly, as a tap on the only cell would. With images and multiple
  // videos both off, the tap opens the video page instead of selecting.
  g->didSelectItemAtIndexPath(*g->collectionView(), {0, 0});
  settle();
  auto page = std::dynamic_pointer_cast<VNQMVideoPlayerController>(picker_->topViewController());
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->doneButton());
  EXPECT_TRUE(page->doneButton()->isEnabled());  // the cover has arrived
  // Two taps with no settling between them must still give one report; the button is found
  // disabled afterwards.
  page->doneButtonClick();
  page->doneButtonClick();
  settle();
  EXPECT_FALSE(page->doneButton()->isEnabled());
  ASSERT_EQ(recorder_->reports, std::vector<std::string>{"video"});
  EXPECT_EQ(recorder_->assets[0]->localIdentifier(), clip);
  EXPECT_TRUE(recorder_->photos[0]);
}

TEST_F(VNQMPhotoPickerFlowsTest, TheCameraCellsCaptureIsSavedSelectedAndWithOneItemDone) {
  add("a.jpg", 40, 30);
  SimulatedCameras::current().setPermission(CameraPermission::Authorized);
  ASSERT_TRUE(VNTestMedia::writePicture(dir_.file("shot.jpg"), 60, 30, "jpg"));
  auto g = grid(1, [](VNQMImagePickerController& p) { p.setAllowTakePicture(true); });
  // The camera cell follows the library's single photo, so it is item 1 and the tap below goes
  // there.
  ASSERT_EQ(g->kindOfItem(1), VNQMPhotoPickerController::ItemKind::Camera);
  g->didSelectItemAtIndexPath(*g->collectionView(), {0, 1});
  settle();
  // The settle before this lets the camera page open, since a simulated shot needs a running
  // capture to act on.
  EXPECT_TRUE(SimulatedCameras::current().act({CameraAction::Kind::Photo, dir_.file("shot.jpg")}));
  settle();
  // The imported a.jpg plus the captured shot.
  EXPECT_EQ(lib().records().size(), 2u);
  // Nobody tapped Done: with a limit of one, the capture fills the selection and is reported
  // straight away.
  ASSERT_EQ(recorder_->reports, std::vector<std::string>{"photos 1"});
  EXPECT_EQ(recorder_->assets[0]->localIdentifier(), lib().records().back().localIdentifier);
  EXPECT_EQ(recorder_->photos[0]->size(), CGSizeMake(60, 30));
}

TEST_F(VNQMPhotoPickerFlowsTest, TheGifPageReportsThePictureOnShowWithItsAsset) {
  const auto gif = add("moving.gif", 20, 20);
  auto g = grid(9);
  ASSERT_TRUE(g);
  auto page = std::make_shared<VNQMGifPhotoPreviewController>();
  page->model = g->collectionView() ? VNQMAssetModel::modelWithAsset(PHAsset::fetchAssetsWithLocalIdentifiers({gif})->objectAtIndex(0), 2)
                                    : nullptr;
  // The page is pushed by hand with a model built from the fetched asset, so the test covers the
  // page's own report and not the way to it from the grid.
  picker_->pushViewController(page, false);
  settle();
  page->view()->layoutIfNeeded();
  page->doneButtonClick();
  settle();
  ASSERT_EQ(recorder_->reports, std::vector<std::string>{"gif"});
  EXPECT_EQ(recorder_->assets[0]->localIdentifier(), gif);
  EXPECT_TRUE(recorder_->photos[0]);
  EXPECT_EQ(page->toolBar()->frame().size.height, 44);
}

TEST_F(VNQMPhotoPickerFlowsTest, ACloudPhotoShowsTheICloudAlertUntilEveryPhotoIsIn) {
  add("a.jpg", 40, 30);
  add("b.jpg", 50, 30, 0, true);
  auto g = grid(9);
  // Selected without the cell's own download of the picture.
  g->collectionView()->layoutIfNeeded();
  for (int64_t item : {0, 1}) {
    auto cell = std::dynamic_pointer_cast<VNQMAssetCell>(g->collectionView()->cellForItemAtIndexPath({0, item}));
    ASSERT_TRUE(cell && cell->model());
    picker_->addSelectedModel(cell->model());
  }
  g->doneButtonClick();
  std::string shown;
  // Small steps are used because `settle` could run past the download and miss the alert. The
  // first title seen is kept, and the loop ends with the report or after 40 steps of 0.1.
  for (int step = 0; step < 40 && recorder_->reports.empty(); ++step) {
    runUntilIdle();
    if (shown.empty()) shown = alertTitle();
    advance(0.1);
  }
  settle();
  EXPECT_EQ(shown, "Synchronizing photos from iCloud");
  ASSERT_EQ(recorder_->reports, std::vector<std::string>{"photos 2"});
  // Index 1 is the cloud photo, so its picture must have been downloaded before the report went
  // out.
  EXPECT_TRUE(recorder_->photos[1]);
  EXPECT_EQ(alertTitle(), "");  // taken down once all were in
}
}  // namespace
