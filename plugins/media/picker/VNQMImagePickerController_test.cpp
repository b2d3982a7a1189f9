// The album picker presented in-process over the app window: settings, selection, reports,
// the two start states, the album list, its cells and the title pill.
#include "plugins/media/picker/VNQMImagePickerController.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/device/URLOpener.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIWindow.h"
#include "plugins/media/picker/UIImageVNQMBundle.h"
#include "plugins/media/picker/UXQMPhotoTitleView.h"
#include "plugins/media/picker/VNQMAlbumCell.h"
#include "plugins/media/picker/VNQMAlbumModel.h"
#include "plugins/media/picker/VNQMAlbumPickerController.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerConfig.h"
#include "plugins/media/picker/VNQMImagePickerControllerDelegate.h"
#include "plugins/media/picker/VNQMPhotoPickerController.h"
#include "plugins/media/picker/VNQMProgressOverlay.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {

// Each case starts from the same state: a 375 x 667 phone, an authorised library in a temporary
// folder, no gallery option and a bare root controller to present from. The frames expected in the
// cases are worked out from that screen size.
class VNQMImagePickerControllerTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    auto profile = DeviceProfile::phone();
    profile.screenWidth = 375, profile.screenHeight = 667;
    Device::current().setProfile(profile);
    lib().reset();
    lib().setFolder(dir_.file("library"));
    lib().setPermission(PhotoLibraryPermission::Authorized);
    URLOpener::shared().reset();
    // The image manager is shared by the whole process, so an option left by another case would
    // change button titles or turn crop mode on here. TearDown clears it again for the same
    // reason.
    VNQMImageManager::manager()->setOption(nullptr);
    window()->setRootViewController(std::make_shared<UIViewController>());
  }
  void TearDown() override {
    VNQMImageManager::manager()->setOption(nullptr);
    lib().reset();
    UIKitFixture::TearDown();
  }
  static SimulatedPhotoLibrary& lib() { return SimulatedPhotoLibrary::current(); }
  // Writes a new 40 x 30 JPEG, adds it to the library and returns the asset fetched back by its
  // identifier. The counter gives each call its own file, p1.jpg, then p2.jpg.
  std::shared_ptr<PHAsset> photo(const std::vector<std::string>& albums = {}) {
    const auto path = dir_.file("p" + std::to_string(++n_) + ".jpg");
    // EXPECT and not ASSERT, because a fatal assertion returns void and cannot stand in a function
    // that returns a value.
    EXPECT_TRUE(VNTestMedia::writePicture(path, 40, 30, "jpg"));
    auto record = PhotoLibraryImport::recordForFile(path, {}, false);
    return PHAsset::fetchAssetsWithLocalIdentifiers({lib().add(record.value(), albums)})->firstObject();
  }
  // The picker presented over the window's root, past its transitions.
  void present(const std::shared_ptr<VNQMImagePickerController>& picker) {
    window()->rootViewController()->presentViewController(picker, false);
    runUntilIdle();
    // The clock has to move as well as the queue: the grid, for one, scrolls and unhides itself in
    // a block delayed by 0.01 s. The second drain runs whatever those delayed blocks queued.
    advance(1);
    runUntilIdle();
  }
  TempDir dir_;
  int n_ = 0;
};

// One picker goes through the whole case, so the order of the steps matters: cropping is refused
// while five photos may be picked and accepted once the maximum is 1.
TEST_F(VNQMImagePickerControllerTest, SettingsKeepTheirDefaultsClampsAndCouplings) {
  auto picker = VNQMImagePickerController::init();
  EXPECT_EQ(picker->maxImagesCount(), 9);
  EXPECT_EQ(picker->columnNumber(), 4);
  EXPECT_FALSE(picker->pickerDelegate());
  // A maximum of 0 falls back to the default of 9.
  EXPECT_EQ(VNQMImagePickerController::initWithMaxImagesCount(0, nullptr)->maxImagesCount(), 9);

  // Columns are held between 2 and 6: 1 becomes 2, and 7 below becomes 6. The album list and the
  // image manager are read back too, since the setter has to reach them as well as the picker.
  picker->setColumnNumber(1);
  EXPECT_EQ(picker->columnNumber(), 2);
  EXPECT_EQ(picker->albumPickerVc()->columnNumber(), 2);
  EXPECT_EQ(VNQMImageManager::manager()->columnNumber(), 2);
  picker->setColumnNumber(7);
  EXPECT_EQ(picker->columnNumber(), 6);
  EXPECT_EQ(VNQMImageManager::manager()->columnNumber(), 6);

  struct Clamp {
    double in, timeout, previewMax;
  };
  // Each input goes to both setters and the rows reach both limits of each: 3 comes out as a
  // timeout of 5 and a width of 500, 1000 as 60 and 800.
  for (const Clamp& c : {Clamp{3, 5, 500}, Clamp{100, 60, 500}, Clamp{300, 60, 500}, Clamp{1000, 60, 800}}) {
    picker->setTimeout(c.in);
    picker->setPhotoPreviewMaxWidth(c.in);
    EXPECT_EQ(picker->timeout(), c.timeout) << c.in;
    EXPECT_EQ(picker->photoPreviewMaxWidth(), c.previewMax) << c.in;
    EXPECT_EQ(VNQMImageManager::manager()->photoPreviewMaxWidth(), c.previewMax) << c.in;
  }

  picker->setMaxImagesCount(5);
  picker->setAllowCrop(true);
  EXPECT_FALSE(picker->allowCrop());
  picker->setShowSelectBtn(false);
  EXPECT_TRUE(picker->showSelectBtn());  // more than one may be picked
  picker->setMaxImagesCount(1);
  // GIF picking is switched on just before cropping, so the false read below shows that cropping
  // switched it off.
  picker->setAllowPickingGif(true);
  picker->setAllowCrop(true);
  EXPECT_TRUE(picker->allowCrop());
  EXPECT_FALSE(picker->allowPickingOriginalPhoto());
  EXPECT_FALSE(picker->allowPickingGif());
  picker->setShowSelectBtn(false);
  EXPECT_FALSE(picker->showSelectBtn());

  // Turning image picking off takes the camera with it, and turning it on again does not bring the
  // camera back. A client that wants both has to ask for the camera again afterwards.
  picker->setAllowPickingImage(false);
  EXPECT_FALSE(picker->allowTakePicture());
  EXPECT_FALSE(VNQMImagePickerConfig::sharedInstance().allowPickingImage());
  picker->setAllowPickingImage(true);
  EXPECT_FALSE(picker->allowTakePicture());
  EXPECT_TRUE(VNQMImagePickerConfig::sharedInstance().allowPickingImage());

  // The default crop square: two thirds of the shorter side, centred on the 375 x 667 view.
  const CGRect crop = picker->cropRect();
  // Two thirds of 375 is 250, so the left edge is (375 - 250) / 2 = 62.5 and the top is (667 -
  // 250) / 2 = 208.5.
  EXPECT_DOUBLE_EQ(crop.origin.x, 62.5);
  EXPECT_DOUBLE_EQ(crop.origin.y, 208.5);
  EXPECT_DOUBLE_EQ(crop.size.width, 250);
  EXPECT_DOUBLE_EQ(crop.size.height, 250);
  // The landscape square has the same side of 250, as the shorter side is still 375; only the two
  // offsets trade places.
  EXPECT_DOUBLE_EQ(picker->cropRectLandscape().origin.x, (667 - 250) / 2.0);
  EXPECT_DOUBLE_EQ(picker->cropRectLandscape().origin.y, 62.5);
  // Which of the two squares cropRect returns follows the size the view is moving to, so the
  // change is made both ways.
  picker->viewWillTransitionToSize(CGSizeMake(667, 375));
  EXPECT_EQ(picker->cropRect(), picker->cropRectLandscape());
  picker->viewWillTransitionToSize(CGSizeMake(375, 667));
  EXPECT_EQ(picker->cropRect(), picker->cropRectPortrait());
  // A radius of 100 gives a 200 point square about the same centre: 375 / 2 - 100 = 87.5 and 667 /
  // 2 - 100 = 233.5.
  picker->setCircleCropRadius(100);
  EXPECT_EQ(picker->cropRect(), CGRectMake(87.5, 233.5, 200, 200));

  picker->setIsStatusBarDefault(true);
  EXPECT_EQ(picker->preferredStatusBarStyle(), 0);
  EXPECT_FALSE(picker->shouldAutorotate());
}

// An empty confirm text counts as no text and gives "Done". The image half checks which picture
// wins as the selected index is shown and the theme colour is then changed.
TEST_F(VNQMImagePickerControllerTest, TitlesAndImagesFollowTheOptionAndTheTheme) {
  auto option = std::make_shared<ZPGalleryOption>();
  option->confirmText = "";
  VNQMImageManager::manager()->setOption(option);
  EXPECT_EQ(VNQMImagePickerController::init()->doneBtnTitleStr(), "Done");
  // The manager holds this same object, so editing it is enough and setOption is not called again.
  option->confirmText = "Send";
  auto picker = VNQMImagePickerController::init();
  EXPECT_EQ(picker->doneBtnTitleStr(), "Send");
  EXPECT_EQ(picker->cancelBtnTitleStr(), "Cancel");

  const auto bundled = imageNamedFromMyBundle("photo_sel_photoPickerVc");
  ASSERT_TRUE(bundled);
  EXPECT_EQ(picker->photoSelImage()->CGImage()->pixels(), bundled->CGImage()->pixels());
  picker->setShowSelectedIndex(true);
  auto circle = picker->photoSelImage();
  EXPECT_EQ(circle->size().width, 48);
  // The sample point comes from the CGImage's own width and height, which are in pixels, whereas
  // size() is in points. Channel 1 is green and channel 3 is alpha.
  auto centre = circle->CGImage()->pixelAt(circle->CGImage()->width() / 2, circle->CGImage()->height() / 2);
  EXPECT_EQ(centre[1], 185);  // the theme green
  EXPECT_EQ(circle->CGImage()->pixelAt(1, 1)[3], 0);  // round: the corner is clear
  // The selected index is still shown at this point, yet setting the colour puts the bundled
  // picture back; the new colour is seen in the number icon.
  picker->setIconThemeColor(UIColor{1, 0, 0, 1});
  EXPECT_EQ(picker->photoSelImage()->CGImage()->pixels(), bundled->CGImage()->pixels());  // the bundle's again
  auto number = picker->photoNumberIconImage()->CGImage();
  EXPECT_EQ(number->pixelAt(number->width() / 2, number->height() / 2)[0], 255);  // rebuilt in red
}

// The picker keeps two lists, the selected models and their identifiers, and the grid finds a
// cell's number by its place in the second. Setting, removing and clearing therefore have to
// change both alike.
TEST_F(VNQMImagePickerControllerTest, SelectionKeepsModelsAndIdentifiersInStep) {
  auto a = photo(), b = photo(), c = photo();
  auto picker = VNQMImagePickerController::init();
  picker->setSelectedAssets({a, b, c});
  ASSERT_EQ(picker->selectedModels().size(), 3u);
  EXPECT_EQ(picker->selectedAssetIds(), (std::vector<std::string>{a->localIdentifier(), b->localIdentifier(),
                                                                  c->localIdentifier()}));
  EXPECT_TRUE(picker->selectedModels()[1]->isSelected);
  EXPECT_EQ(picker->selectedModels()[1]->asset, b);
  // With a gone, b moves from the second place to the first, so the number the grid would draw on
  // it drops from 2 to 1.
  picker->removeSelectedModel(picker->selectedModels()[0]);
  EXPECT_EQ(picker->selectedAssetIds(), (std::vector<std::string>{b->localIdentifier(), c->localIdentifier()}));
  picker->setSelectedAssets({});
  EXPECT_TRUE(picker->selectedModels().empty());
  EXPECT_TRUE(picker->selectedAssetIds().empty());
}

// Answers only some of the operations, logging what it is told.
class PartialDelegate : public VNQMImagePickerControllerDelegate {
 public:
  explicit PartialDelegate(std::vector<std::string>& log) : log_(log) {}
  // Returning done tells the picker that this report was answered. Of the photo, video and GIF
  // reports this class overrides just the photo one, so the others stay with the base class and
  // log nothing.
  std::optional<Done> imagePickerController(VNQMImagePickerController&, const std::vector<std::shared_ptr<UIImage>>& photos,
                                            const std::vector<std::shared_ptr<PHAsset>>&, bool original,
                                            const std::vector<PHImageResultInfo>&) override {
    log_.push_back("delegate photos with infos " + std::to_string(photos.size()) + (original ? " original" : ""));
    return done;
  }
  std::optional<Done> qm_imagePickerControllerDidCancel(VNQMImagePickerController& picker) override {
    // A presenting controller that is still there means the cancel came before the dismissal; none
    // means it came after. The case below relies on this to tell the two orders apart.
    log_.push_back(std::string("delegate cancel, ") + (picker.presentingViewController() ? "on screen" : "dismissed"));
    return done;
  }

 private:
  // Borrowed from the test, which declares its log before the delegate so that the log outlives
  // it.
  std::vector<std::string>& log_;
};

// Fixes the order of reports, the delegate first, then the plain photo block, then the block with
// infos, and the moment at which a cancel is reported relative to the dismissal.
TEST_F(VNQMImagePickerControllerTest, ReportsGoToWhatTheDelegateAnswersThenTheBlocks) {
  std::vector<std::string> log;
  auto delegate = std::make_shared<PartialDelegate>(log);
  auto picker = VNQMImagePickerController::initWithMaxImagesCount(9, delegate);
  picker->didFinishPickingPhotosHandle = [&](auto photos, auto, bool) { log.push_back("block photos " + std::to_string(photos.size())); };
  picker->didFinishPickingPhotosWithInfosHandle = [&](auto, auto, bool, auto infos) {
    log.push_back("block photos with infos " + std::to_string(infos.size()));
  };
  picker->imagePickerControllerDidCancelHandle = [&] { log.push_back("block cancel"); };
  // Null images and empty infos will do, since the log records counts alone: two photos and two
  // infos.
  picker->reportPhotos({nullptr, nullptr}, {}, true, {{}, {}});
  picker->reportVideo(nullptr, nullptr, false);  // nobody listens: nothing happens
  EXPECT_EQ(log, (std::vector<std::string>{"delegate photos with infos 2 original", "block photos 2",
                                           "block photos with infos 2"}));
  log.clear();

  present(picker);
  // Without automatic dismissal the cancel is reported at once and the picker stays up, which lets
  // the same picker be cancelled a second time below.
  picker->setAutoDismiss(false);
  picker->cancelButtonClick();
  EXPECT_EQ(log, (std::vector<std::string>{"delegate cancel, on screen", "block cancel"}));
  log.clear();
  // With automatic dismissal the report waits until the picker is down, so the log is still empty
  // right after the click and fills once the queue and the clock have run.
  picker->setAutoDismiss(true);
  picker->cancelButtonClick();
  EXPECT_TRUE(log.empty());  // after the dismissal
  runUntilIdle();
  advance(1);
  runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"delegate cancel, dismissed", "block cancel"}));
}

// With access already granted the picker pushes the grid itself, leaving two controllers on the
// stack: the album list below and the grid on top. The single photo added here is the count of 1
// that the grid's album shows.
TEST_F(VNQMImagePickerControllerTest, AuthorisedStartPushesTheCameraRollGridOverTheAlbumList) {
  photo();
  auto picker = VNQMImagePickerController::init();
  present(picker);
  ASSERT_EQ(picker->viewControllers().size(), 2u);
  auto grid = std::dynamic_pointer_cast<VNQMPhotoPickerController>(picker->topViewController());
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid, picker->photoPickerVc());
  ASSERT_TRUE(grid->model());
  EXPECT_EQ(grid->model()->count(), 1);
  // The grid sets this flag as it loads and does not clear it on appearing. The album list
  // differs: its own flag is false once it has been shown.
  EXPECT_TRUE(grid->isFirstAppear());
  EXPECT_EQ(grid->columnNumber(), 4);
  EXPECT_FALSE(picker->tipLabel());
}

// Runs the same start twice, once ending in a grant and once in a refusal. While no answer has
// come the tip and the settings button stand in for the grid.
TEST_F(VNQMImagePickerControllerTest, UndeterminedStartShowsTheTipAndPollsUntilTheAnswer) {
  for (bool grant : {true, false}) {
    SCOPED_TRACE(grant);
    photo();
    // The status is set before the picker is made, because the tip and the button are expected
    // straight after init, before anything is presented.
    lib().setPermission(PhotoLibraryPermission::NotDetermined);
    lib().setPromptAnswer(PhotoLibraryPermission::NotDetermined);  // the user has not answered yet
    auto picker = VNQMImagePickerController::init();
    ASSERT_TRUE(picker->tipLabel());
    EXPECT_NE(picker->tipLabel()->text().find("to access your album"), std::string::npos);
    EXPECT_EQ(picker->tipLabel()->frame(), CGRectMake(8, 120, 375 - 16, 60));
    ASSERT_TRUE(picker->settingBtn());
    // The button starts where the tip ends: 120 + 60 = 180.
    EXPECT_EQ(picker->settingBtn()->frame(), CGRectMake(0, 180, 375, 44));
    present(picker);
    EXPECT_EQ(picker->viewControllers().size(), 1u);
    // Two steps rather than one, so that a poll which gave up after its first unanswered check
    // would be caught when the answer arrives below.
    advance(0.2);
    advance(0.2);
    EXPECT_EQ(picker->viewControllers().size(), 1u);  // still waiting, still polling
    lib().setPermission(grant ? PhotoLibraryPermission::Authorized : PhotoLibraryPermission::Denied);
    advance(0.2);
    runUntilIdle();
    advance(1);
    runUntilIdle();
    EXPECT_EQ(picker->viewControllers().size(), grant ? 2u : 1u);
    EXPECT_EQ(bool(picker->tipLabel()), !grant);
    if (!grant) {
      EXPECT_TRUE(picker->tipLabel()->superview());
      URLOpener::shared().setCanOpenScheme("app-settings", true);
      picker->settingBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
      EXPECT_EQ(URLOpener::shared().openedURLs(), std::vector<std::string>{"app-settings:"});
    }
    // The picker is taken down and the library reset so the second pass can present from a free
    // root and starts without the first pass's photo.
    picker->dismissViewControllerAnimated(false);
    runUntilIdle();
    advance(1);
    lib().reset();
  }
}

TEST_F(VNQMImagePickerControllerTest, TheAlbumListLoadsAlbumsThenTheirModels) {
  // One photo sits in "Trips" and the other in no named album, so at least the camera roll and
  // "Trips" are listed.
  auto a = photo({"Trips"});
  photo();
  // The last argument false starts the picker at the album list instead of pushing the grid over
  // it.
  auto picker = VNQMImagePickerController::initWithMaxImagesCount(9, 4, nullptr, false);
  picker->setSelectedAssets({a});
  present(picker);
  auto albums = picker->albumPickerVc();
  ASSERT_TRUE(albums);
  EXPECT_EQ(albums->title(), "Photos");
  EXPECT_FALSE(albums->isFirstAppear());
  ASSERT_TRUE(albums->tableView());
  EXPECT_EQ(albums->tableView()->rowHeight(), 70);
  EXPECT_EQ(albums->tableView()->frame(), albums->view()->bounds());
  ASSERT_GE(albums->albumArr().size(), 2u);
  for (const auto& album : albums->albumArr()) EXPECT_FALSE(album->models().empty()) << album->name();
  auto cell = std::dynamic_pointer_cast<VNQMAlbumCell>(albums->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  // Compared through titleText, so the exact wording of a row is fixed in one place,
  // AlbumRowsReadNameAndCount.
  EXPECT_EQ(cell->titleLabel()->text(), VNQMAlbumCell::titleText(*albums->albumArr()[0]));
  EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);
  EXPECT_EQ(cell->posterImageView()->frame(), CGRectMake(0, 0, 50, 50));
  EXPECT_TRUE(cell->posterImageView()->image());
  // The selection counts in the album holding the selected photo.
  for (const auto& album : albums->albumArr())
    if (album->name() == "Trips") {
      EXPECT_EQ(album->selectedCount(), 1u);
    }

  // Calls the table's delegate method directly in place of a touch.
  albums->didSelectRowAtIndexPath(*albums->tableView(), {0, 0});
  runUntilIdle();
  advance(1);
  auto grid = std::dynamic_pointer_cast<VNQMPhotoPickerController>(picker->topViewController());
  ASSERT_TRUE(grid);
  // Same object, not merely the same name: the grid keeps the album it was given unless it has to
  // fetch a newest-first camera roll again.
  EXPECT_EQ(grid->model(), albums->albumArr()[0]);

  auto videosOnly = VNQMImagePickerController::initWithMaxImagesCount(9, 4, nullptr, false);
  videosOnly->setAllowPickingImage(false);
  // The first picker has to be down before the second is presented from the same root controller.
  picker->dismissViewControllerAnimated(false);
  runUntilIdle();
  advance(1);
  present(videosOnly);
  EXPECT_EQ(videosOnly->albumPickerVc()->title(), "Videos");
}

TEST_F(VNQMImagePickerControllerTest, AlbumRowsReadNameAndCount) {
  VNQMAlbumModel album;
  album.setName("Trips");
  album.setCount(12);
  // Name and count are joined by two spaces.
  EXPECT_EQ(VNQMAlbumCell::titleText(album), "Trips  (12)");
}

// The pill is laid out from left to right: 10 points, the label, 10 points, a 24 point image and
// 10 points more. Its width is therefore the label's width plus 54.
TEST_F(VNQMImagePickerControllerTest, TheTitlePillSizesItselfAndReportsTaps) {
  auto pill = std::make_shared<UXQMPhotoTitleView>(CGRectMake(0, 0, 10, 10));
  pill->addTitleViewSubViews();
  pill->updateTitleView("Trips", 1);
  const CGRect label = pill->titleLabel()->frame();
  EXPECT_EQ(label.origin.x, 10);
  // Bounds instead of an exact width, since the width of the text depends on the font's metrics.
  EXPECT_GT(label.size.width, 20);
  EXPECT_LT(label.size.width, 100);
  EXPECT_DOUBLE_EQ(pill->imageView()->frame().origin.x, label.origin.x + label.size.width + 10);
  EXPECT_DOUBLE_EQ(pill->imageView()->center().y, pill->titleLabel()->center().y);
  EXPECT_DOUBLE_EQ(pill->frame().size.width, pill->imageView()->frame().origin.x + 24 + 10);
  EXPECT_EQ(pill->frame().size.height, 30);
  pill->updateTitleView(std::string(200, 'W'), 0);
  EXPECT_EQ(pill->titleLabel()->frame().size.width, 375 - 100);  // a long name is cut to 275 points
  std::vector<int64_t> taps;
  pill->tapCallback = [&](int64_t style) { taps.push_back(style); };
  // The long name above was set with style 0, so the 1 reported by the tap shows that the callback
  // gets the style of the latest update.
  pill->updateTitleView("Trips", 1);
  pill->tapTitleView();
  EXPECT_EQ(taps, std::vector<int64_t>{1});
  EXPECT_EQ(pill->style(), 1);  // a tap changes nothing itself
}

TEST_F(VNQMImagePickerControllerTest, TheProgressOverlayUsesThePickersText) {
  auto picker = VNQMImagePickerController::init();
  picker->setProcessHintStr("Working");  // the overlay takes the text when it is first made
  present(picker);
  picker->showProgressHUD();
  ASSERT_TRUE(picker->progressOverlay());
  EXPECT_EQ(picker->progressOverlay()->label()->text(), "Working");
  EXPECT_EQ(picker->progressOverlay()->button()->superview(), window());
  // 60 seconds is the longest timeout the setter accepts, so whatever timeout applies has run out
  // by now.
  advance(60);  // the timeout acts on nothing
  EXPECT_EQ(picker->progressOverlay()->button()->superview(), window());
  picker->hideProgressHUD();
  // Hiding takes the button off the window but keeps the overlay object, which is still read here.
  EXPECT_FALSE(picker->progressOverlay()->button()->superview());
}

}  // namespace
