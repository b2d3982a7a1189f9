// The photo preview pager inside a picker presented in-process: paging, selection with its
// limits and numbers, the full-image flag, the iCloud wait, and the crop-type entry.
#include "plugins/media/picker/VNQMPhotoPreviewController.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/AVPlayer.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewRenderer.h"
#include "plugins/media/picker/VNPhotoEditorFactory.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMImagePickerControllerDelegate.h"
#include "plugins/media/picker/VNQMPreviewTestLibrary.h"
#include "plugins/media/picker/VNQMVideoPreviewCell.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {

// Counts how often the picker reports a pick beyond its limit, which lets a test tell one report
// from none or several.
class OverMaxDelegate : public VNQMImagePickerControllerDelegate {
 public:
  std::optional<Done> qm_imagePickerControllerPickOverMaxCount(VNQMImagePickerController&) override {
    ++overMax;
    return Done{};
  }
  int overMax = 0;
};

// A 375 x 667 phone without a home indicator: pages are 395 wide.
class VNQMPhotoPreviewControllerTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    auto profile = DeviceProfile::phone();
    profile.screenWidth = 375, profile.screenHeight = 667;
    // The screen size is set before any controller exists, because the page width and offsets the
    // tests expect are worked out from 375 x 667.
    Device::current().setProfile(profile);
    library_ = std::make_unique<VNQMPreviewTestLibrary>();
    option_ = std::make_shared<ZPGalleryOption>();
    // With mode 2 the full-image button is shown; the test that needs it hidden switches to 0.
    option_->compressMode = 2;
    // The image manager is shared by all tests, so both settings made here are put back in
    // TearDown; otherwise one test's option would leak into the next.
    VNQMImageManager::manager()->setOption(option_);
    VNQMImageManager::manager()->setOriginImageOnly(false);
    window()->setRootViewController(std::make_shared<UIViewController>());
  }
  void TearDown() override {
    VNQMImageManager::manager()->setOption(nullptr);
    VNQMImageManager::manager()->setOriginImageOnly(false);
    // The controllers are let go before the library that supplied their assets, and the base
    // fixture is torn down last.
    preview_ = nullptr;
    picker_ = nullptr;
    library_ = nullptr;
    UIKitFixture::TearDown();
  }
  // The one-second step is longer than the half-second wait before an edited page's editor is
  // popped, and the second run drains whatever the timers queued.
  static void settle() {
    runUntilIdle();
    advance(1);
    runUntilIdle();
  }
  void present(const std::shared_ptr<VNQMImagePickerController>& picker) {
    picker_ = picker;
    picker->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
    window()->rootViewController()->presentViewController(picker, false);
    settle();
  }
  // The grid's way in: the pages pushed onto a picker allowing `max` items.
  void push(std::vector<std::shared_ptr<VNQMAssetModel>> models, int64_t index = 0, int64_t max = 9,
            bool wait = true) {
    present(VNQMImagePickerController::initWithMaxImagesCount(max, delegate_));
    preview_ = std::make_shared<VNQMPhotoPreviewController>();
    // The pages and the starting index go in before the push, because the preview reads them when
    // its view loads and falls back to the picker's selection if the pages are empty.
    preview_->models = std::move(models);
    preview_->currentIndex = index;
    picker_->pushViewController(preview_, false);
    runUntilIdle();
    // Passing false leaves the clock where it is, so a test can catch a download halfway.
    if (wait) settle();
  }
  std::vector<std::shared_ptr<VNQMAssetModel>> photos(int n) {
    std::vector<std::shared_ptr<VNQMAssetModel>> all;
    for (int i = 0; i < n; ++i) all.push_back(library_->photo(40, 30));
    return all;
  }
  // The screen as PNG under VEXO_SNAPSHOT_DIR when set, to look at.
  static void lookAt(const std::string& name) {
    if (const char* dir = std::getenv("VEXO_SNAPSHOT_DIR")) UIViewRenderer::writeScreenPNG(std::string(dir) + "/" + name);
  }
  // Sets the offset directly instead of simulating a drag; the resulting scroll callback is what
  // moves currentIndex. The clock does not advance.
  void scrollTo(double x) {
    preview_->collectionView()->setContentOffset({x, 0});
    runUntilIdle();
  }
  std::unique_ptr<VNQMPreviewTestLibrary> library_;
  std::shared_ptr<ZPGalleryOption> option_;
  std::shared_ptr<OverMaxDelegate> delegate_ = std::make_shared<OverMaxDelegate>();
  std::shared_ptr<VNQMImagePickerController> picker_;
  std::shared_ptr<VNQMPhotoPreviewController> preview_;
};

TEST_F(VNQMPhotoPreviewControllerTest, PagesFollowTheOffsetAndNeverLeaveTheEnds) {
  push(photos(3), 1);
  auto pager = preview_->collectionView();
  // A page is the screen plus the gap, 375 + 20 = 395, and half the gap hangs over each side,
  // hence the x of -10.
  EXPECT_EQ(pager->frame(), CGRectMake(-10, 0, 395, 667));
  EXPECT_DOUBLE_EQ(pager->contentOffset().x, 395);  // the page on show at appearance
  EXPECT_EQ(preview_->currentIndex, 1);
  int posted = 0;
  // Added after the push, so the scroll that brings up the first page is not counted. The block
  // holds a reference to a local, so the observer has to be removed before the test returns.
  NSNotificationCenter::defaultCenter().addObserver(this, kPhotoPreviewCollectionViewDidScroll,
                                                    [&](const NSNotification&) { ++posted; });
  // The page changes at the halfway point: 592 / 395 is just under 1.5 and stays on page 1, while
  // 593 / 395 is just over and gives 2. The offset 1090 would round to 3 but is held at the last
  // page, 2, and -600 would round to -2 but is held at 0.
  const std::pair<double, int64_t> cases[] = {
      {395 + 197, 1}, {395 + 198, 2}, {2 * 395 + 300, 2}, {3 * 395, 2}, {-150, 0}, {-600, 0}, {100, 0}};
  int scrolls = 0;
  for (const auto& [x, page] : cases) {
    scrollTo(x);
    ++scrolls;
    EXPECT_EQ(preview_->currentIndex, page) << x;
  }
  // Consecutive offsets in the table all differ, so each step is a real scroll and has to post
  // exactly once.
  EXPECT_EQ(posted, scrolls);
  NSNotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(VNQMPhotoPreviewControllerTest, ATapOnAPageHidesBothBarsAndTheNextBringsThemBack) {
  push(photos(2), 0);
  for (bool hidden : {true, false}) {
    // The middle of the 375 x 667 screen, clear of both bars. The second that passes afterwards
    // keeps the next tap from counting as a double tap.
    Device::current().touchscreen().tap({187, 333});
    advance(1);
    runUntilIdle();
    EXPECT_EQ(preview_->isHideNaviBar(), hidden);
    EXPECT_EQ(preview_->naviBar()->isHidden(), hidden);
    EXPECT_EQ(preview_->toolBar()->isHidden(), hidden);
  }
}

TEST_F(VNQMPhotoPreviewControllerTest, ATurnOfThePhoneKeepsThePageOnShow) {
  push(photos(3), 2);
  NSNotificationCenter::defaultCenter().postNotificationName(UIDeviceOrientationDidChangeNotification);
  // The turn stores the position in pages, 790 / 395 = 2, so it can be restored whatever the new
  // page width is.
  EXPECT_DOUBLE_EQ(preview_->offsetItemCount(), 2);
  // Throwing the offset back to 0 ensures that the 790 checked below can only come from the layout
  // pass restoring the stored page.
  preview_->collectionView()->setContentOffset({0, 0});
  preview_->view()->setNeedsLayout();
  preview_->view()->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(preview_->collectionView()->contentOffset().x, 2 * 395);
}

TEST_F(VNQMPhotoPreviewControllerTest, PagingAwayPausesAPlayingVideoAndBringsBackItsPlayImage) {
  auto video = library_->video();
  // Built by hand rather than with push(), because the video flag has to be on the picker before
  // the preview is pushed.
  present(VNQMImagePickerController::initWithMaxImagesCount(9, delegate_));
  picker_->setAllowPickingMultipleVideo(true);
  preview_ = std::make_shared<VNQMPhotoPreviewController>();
  preview_->models = {video, library_->photo(40, 30)};
  picker_->pushViewController(preview_, false);
  settle();
  // The collection view is asked for the cell on screen, and the cast fails unless the page got
  // the video kind of cell.
  auto cell = std::dynamic_pointer_cast<VNQMVideoPreviewCell>(
      preview_->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0)));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(cell->player());
  lookAt("preview-video.png");
  cell->playButtonClick();
  EXPECT_TRUE(preview_->isHideNaviBar());  // playing hides the bars
  EXPECT_TRUE(preview_->naviBar()->isHidden());
  // A scroll of 50 is about an eighth of a page, so currentIndex stays 0: the scroll itself pauses
  // the video and brings the bars back, not a change of page.
  scrollTo(50);
  EXPECT_EQ(cell->player()->rate(), 0);
  EXPECT_TRUE(cell->playButton()->imageForState(UIControlStateNormal));
  EXPECT_FALSE(preview_->isHideNaviBar());
  EXPECT_FALSE(preview_->toolBar()->isHidden());
}

TEST_F(VNQMPhotoPreviewControllerTest, TheNinthOfNineSelectsTheTenthIsReportedAndNumbersFollow) {
  push(photos(10), 0, 9);
  picker_->setShowSelectedIndex(true);
  for (int64_t i = 0; i < 10; ++i) {
    scrollTo(395.0 * double(i));
    // select() acts on the page at currentIndex, so a wrong page here would make every later count
    // meaningless.
    ASSERT_EQ(preview_->currentIndex, i);
    preview_->select();
  }
  EXPECT_EQ(picker_->selectedModels().size(), 9u);
  // The first nine passes fill the limit of 9. The tenth finds it full, so it is reported once and
  // adds nothing.
  EXPECT_EQ(delegate_->overMax, 1);
  EXPECT_FALSE(preview_->selectButton()->isSelected());
  EXPECT_FALSE(preview_->models[9]->isSelected);
  EXPECT_EQ(preview_->doneButton()->titleForState(UIControlStateNormal), "Done(9)");
  EXPECT_EQ(preview_->doneButton()->frame().size.width, 80);

  scrollTo(395.0 * 2);
  // A number is the asset's place in the selection plus one: page 2 was picked third, so it shows
  // 3.
  EXPECT_EQ(preview_->indexLabel()->text(), "3");
  scrollTo(0);
  preview_->select();  // the first one deselected
  EXPECT_TRUE(preview_->indexLabel()->isHidden());
  scrollTo(395.0 * 2);
  // With the first pick gone, page 2 moves from place 2 to place 1 in the selection, so its number
  // falls from 3 to 2.
  EXPECT_EQ(preview_->indexLabel()->text(), "2");
  EXPECT_FALSE(preview_->indexLabel()->isHidden());
}

TEST_F(VNQMPhotoPreviewControllerTest, TheFullImageButtonFollowsTheCompressModeAndOriginalsOnly) {
  // Set before the push so that the mode already applies when the bars are built; the explicit
  // refresh below must not bring the button back.
  option_->compressMode = 0;
  push(photos(1));
  EXPECT_TRUE(preview_->originalPhotoButton()->isHidden());
  preview_->refreshNaviBarAndBottomBarState();
  EXPECT_TRUE(preview_->originalPhotoButton()->isHidden());

  option_->compressMode = 2;
  VNQMImageManager::manager()->setOriginImageOnly(true);
  preview_->refreshNaviBarAndBottomBarState();
  EXPECT_FALSE(preview_->originalPhotoButton()->isHidden());
  // Originals-only keeps the button in sight but dimmed, and the click that follows must change
  // neither the button nor the flag.
  EXPECT_DOUBLE_EQ(preview_->originalPhotoButton()->alpha(), 0.4);
  preview_->originalPhotoButtonClick();
  EXPECT_FALSE(preview_->originalPhotoButton()->isSelected());
  EXPECT_FALSE(preview_->isSelectOriginalPhoto);

  VNQMImageManager::manager()->setOriginImageOnly(false);
  // No refresh comes between lifting the restriction and this click, so the click has to read the
  // manager's setting itself rather than rely on how the button was last drawn.
  preview_->originalPhotoButtonClick();
  EXPECT_TRUE(preview_->isSelectOriginalPhoto);
  // The flag is kept in two places, and a click has to update both the preview and the picker.
  EXPECT_TRUE(picker_->isSelectOriginalPhoto());
}

TEST_F(VNQMPhotoPreviewControllerTest, DoneWithNothingSelectedSelectsThePageAndReportsInOrder) {
  // Starting on the second page shows that Done picks the page on show and not simply the first
  // one.
  push(photos(2), 1);
  // Both blocks write to one list, so the comparison checks their order as well as that each ran
  // once. The photos are absent because only the pages were given, never setPhotos().
  std::vector<std::string> calls;
  preview_->doneButtonClickBlock = [&](bool original) { calls.push_back(original ? "done full" : "done"); };
  preview_->doneButtonClickBlockWithPreviewType = [&](std::optional<VNQMPhotoPreviewController::Photos> photos,
                                                      VNQMPhotoPreviewController::Assets, bool) {
    calls.push_back(photos ? "preview with photos" : "preview");
  };
  preview_->doneButtonClick();
  ASSERT_EQ(picker_->selectedModels().size(), 1u);
  EXPECT_EQ(picker_->selectedModels()[0], preview_->models[1]);
  EXPECT_EQ(calls, (std::vector<std::string>{"done", "preview"}));
}

TEST_F(VNQMPhotoPreviewControllerTest, ACloudPhotoStillDownloadingHoldsDoneUntilItArrives) {
  auto cloud = library_->photo(60, 40, true);
  // Without the settling second, which could let the download finish before Done is pressed.
  push({cloud}, 0, 9, false);
  int done = 0;
  preview_->doneButtonClickBlock = [&](bool) { ++done; };
  // Moves in steps of 0.05 for at most one second until the progress lies strictly between 0 and
  // 1; the bound keeps a download that never starts from hanging the test.
  for (int i = 0; i < 20 && !(preview_->progress() > 0 && preview_->progress() < 1); ++i) {
    advance(0.05);
    runUntilIdle();
  }
  ASSERT_GT(preview_->progress(), 0);
  ASSERT_LT(preview_->progress(), 1);
  preview_->doneButtonClick();
  ASSERT_TRUE(preview_->alertView());
  EXPECT_EQ(preview_->alertView()->title(), "Synchronizing photos from iCloud");
  // Done has been pressed but must not have reported yet: the alert stands in its place until the
  // photo is complete.
  EXPECT_EQ(done, 0);
  // Done is not pressed again, so the report has to follow from the download finishing. Up to five
  // seconds are allowed.
  for (int i = 0; i < 50 && done == 0; ++i) {
    advance(0.1);
    runUntilIdle();
  }
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(preview_->alertView());
  settle();
  EXPECT_FALSE(picker_->presentedViewController());  // the alert closed itself
}

TEST_F(VNQMPhotoPreviewControllerTest, BackPopsToThePusherAndTellsTheFullImageFlag) {
  push(photos(1));
  // An optional tells a block that never ran from one that ran with false.
  std::optional<bool> told;
  preview_->backButtonClickBlock = [&](bool original) { told = original; };
  preview_->isSelectOriginalPhoto = true;
  preview_->backButtonClick();
  settle();
  EXPECT_EQ(told, true);
  EXPECT_NE(picker_->topViewController(), preview_);
}

TEST_F(VNQMPhotoPreviewControllerTest, ThePreviewOnlyEntryShowsTheGivenPhotosAndReportsTheSelection) {
  // The two photos have swapped proportions, so they cannot be mistaken for each other.
  auto a = library_->photo(40, 30), b = library_->photo(30, 40);
  auto photoA = UIImage::imageWithData(VNTestMedia::blackPicture(4, 3, "png"));
  auto photoB = UIImage::imageWithData(VNTestMedia::blackPicture(3, 4, "png"));
  auto picker = VNQMImagePickerController::initWithSelectedAssets({a->asset, b->asset}, {photoA, photoB}, 1);
  std::vector<std::shared_ptr<UIImage>> reportedPhotos;
  std::vector<std::shared_ptr<PHAsset>> reportedAssets;
  picker->didFinishPickingPhotosHandle = [&](auto photos, auto assets, bool) {
    reportedPhotos = photos;
    reportedAssets = assets;
  };
  present(picker);
  // This entry puts the preview on the picker's stack itself, so the test looks it up there
  // instead of creating one.
  preview_ = std::dynamic_pointer_cast<VNQMPhotoPreviewController>(picker->topViewController());
  ASSERT_TRUE(preview_);
  ASSERT_EQ(preview_->models.size(), 2u);  // the selection, in order
  EXPECT_EQ(preview_->currentIndex, 1);
  EXPECT_TRUE(preview_->selectButton()->isSelected());
  preview_->select();  // the second one deselected
  // Deselecting also removes the page's picture from photos(), so pictures and assets still match
  // one to one when Done reports them.
  EXPECT_EQ(preview_->photos()->size(), 1u);
  preview_->doneButtonClick();
  settle();
  // Shared pointers compare by identity, so the very picture and asset passed in have to come
  // back, not equal copies.
  EXPECT_EQ(reportedPhotos, (std::vector<std::shared_ptr<UIImage>>{photoA}));
  EXPECT_EQ(reportedAssets, (std::vector<std::shared_ptr<PHAsset>>{a->asset}));
  EXPECT_FALSE(window()->rootViewController()->presentedViewController());
}

TEST_F(VNQMPhotoPreviewControllerTest, TheCropEntryDimsAroundTheFrameAndHandsOverThePixelsUnderIt) {
  // Each pass presents a new picker on the same root controller, which works because Done has
  // dismissed the previous one; the last check of the loop confirms that.
  for (bool circle : {false, true}) {
    SCOPED_TRACE(circle);
    auto model = library_->photo(300, 300);
    std::shared_ptr<UIImage> cropped;
    std::shared_ptr<PHAsset> croppedAsset;
    auto picker = VNQMImagePickerController::initCropTypeWithAsset(
        model->asset, nullptr, [&](std::shared_ptr<UIImage> image, std::shared_ptr<PHAsset> asset) {
          cropped = image;
          croppedAsset = asset;
        });
    // Chosen before the picker is presented, so the crop views are built with the right outline.
    picker->setNeedCircleCrop(circle);
    present(picker);
    preview_ = std::dynamic_pointer_cast<VNQMPhotoPreviewController>(picker->topViewController());
    ASSERT_TRUE(preview_);
    EXPECT_TRUE(preview_->isCropImage);
    ASSERT_TRUE(preview_->cropView());
    const CGRect frame = picker->cropRect();
    EXPECT_EQ(preview_->cropView()->frame(), frame);
    EXPECT_EQ(preview_->cropBgView()->frame(), preview_->view()->bounds());
    // A radius of half the width turns the square frame into a circle; the plain frame keeps sharp
    // corners.
    EXPECT_EQ(preview_->cropView()->layer()->cornerRadius(), circle ? frame.size.width / 2 : 0);
    lookAt(circle ? "preview-crop-circle.png" : "preview-crop.png");
    preview_->doneButtonClick();
    settle();
    ASSERT_TRUE(cropped);
    EXPECT_EQ(croppedAsset, model->asset);
    // The frame is square, so the cut has to be too; the tolerance leaves room for rounding to
    // whole pixels.
    EXPECT_NEAR(cropped->size().width / cropped->size().height, 1, 0.01);
    auto pixels = cropped->uprightCGImage();
    ASSERT_TRUE(pixels);
    // The fourth channel is alpha. A circle inside a square never reaches the corner, so that
    // pixel is fully clear for the circle and not for the plain crop.
    const auto corner = pixels->pixelAt(0, 0);
    EXPECT_EQ(corner[3] == 0, circle) << "a circle leaves its corners clear";
    EXPECT_FALSE(window()->rootViewController()->presentedViewController());
  }
}

TEST_F(VNQMPhotoPreviewControllerTest, DoneInCropModeOnAVideoPageFinishesAsOutsideIt) {
  auto video = library_->video();
  // No crop callbacks are passed; the blocks that do the counting are set on the preview once it
  // exists.
  auto picker = VNQMImagePickerController::initCropTypeWithAsset(video->asset, nullptr, nullptr);
  picker->setAllowPickingMultipleVideo(true);
  int crops = 0;
  present(picker);
  preview_ = std::dynamic_pointer_cast<VNQMPhotoPreviewController>(picker->topViewController());
  ASSERT_TRUE(preview_);
  std::optional<bool> done;
  preview_->doneButtonClickBlockCropMode = [&](auto, auto) { ++crops; };
  preview_->doneButtonClickBlock = [&](bool original) { done = original; };
  preview_->doneButtonClick();
  EXPECT_EQ(crops, 0);
  // This checks two things: the ordinary Done block ran, since the optional is filled, and it was
  // told that the full image is off.
  EXPECT_EQ(done, false);
}

TEST_F(VNQMPhotoPreviewControllerTest, SnapshotOfAPhotoPageWithBothBarsAndANumber) {
  push(photos(2), 0);
  picker_->setShowSelectedIndex(true);
  preview_->select();
  settle();
  // At scale 1 a pixel equals a point, so the sample taken below can use screen coordinates
  // directly.
  auto shot = UIViewRenderer::renderScreen(1);
  ASSERT_TRUE(shot);
  lookAt("preview-photo.png");
  EXPECT_EQ(preview_->indexLabel()->text(), "1");
  // The tool bar's grey at the bottom, the page's black above it.
  const auto bar = shot->pixelAt(5, 667 - 5);
  EXPECT_NEAR(bar[0], 34, 12);
}

}  // namespace

namespace {
// The preview's editors as stand-in controllers: what they were opened with.
class VNQMPhotoPreviewEditTest : public VNQMPhotoPreviewControllerTest {
 protected:
  void SetUp() override {
    // The base runs first because it creates the option that the next line changes.
    VNQMPhotoPreviewControllerTest::SetUp();
    option_->editable = true;
    // The factory keeps these functions outside the fixture and they capture it, so TearDown has
    // to take them out before the fixture goes away.
    VNPhotoEditorFactory::install(
        [this](const std::shared_ptr<UIImage>& image, const std::shared_ptr<ZPBaseOption>& option) {
          opened.push_back({"size", image, option.get(), 0});
          // The same controller is remembered and returned, so a test can check by identity that
          // the preview pushed exactly what the factory made.
          return editor = std::make_shared<UIViewController>();
        },
        [this](const std::shared_ptr<UIImage>& image, double naviHeight, const std::shared_ptr<VNPhotoEditingDelegate>&) {
          opened.push_back({"edit", image, nullptr, naviHeight});
          return editor = std::make_shared<UIViewController>();
        });
  }
  void TearDown() override {
    VNPhotoEditorFactory::install(nullptr, nullptr);
    // Opening the size editor leaves its picture in the shared manager, so it is cleared for the
    // next test.
    VNQMImageManager::manager()->setOriginalEditImage(nullptr);
    editor.reset();
    VNQMPhotoPreviewControllerTest::TearDown();
  }
  // One call to the factory. Size editors have no bar height and are recorded with 0; full editors
  // have no option and are recorded with null. The option is only compared by address.
  struct Opened {
    std::string kind;
    std::shared_ptr<UIImage> image;
    const ZPBaseOption* option;
    double naviHeight;
  };
  std::vector<Opened> opened;
  std::shared_ptr<UIViewController> editor;
};
}  // namespace

TEST_F(VNQMPhotoPreviewEditTest, EditOpensTheFullEditorOnThePhotoAndAnEditComesBackToThePage) {
  push(photos(2), 1);
  std::vector<int64_t> told;
  preview_->editPhotoImageBlock = [&](std::shared_ptr<VNQMAssetModel> model, int64_t index) {
    EXPECT_EQ(model, preview_->models[1]);
    told.push_back(index);
  };
  preview_->editButtonClick();
  // The editor appears only after the picture has been delivered through a callback, so the queue
  // has to run before anything is checked.
  settle();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].kind, "edit");
  EXPECT_EQ(opened[0].naviHeight, preview_->naviBar()->frame().size.height);
  ASSERT_TRUE(opened[0].image);
  EXPECT_EQ(opened[0].image->size(), CGSizeMake(40, 30));
  EXPECT_EQ(opened[0].image->scale(), 1);
  EXPECT_EQ(picker_->topViewController(), editor) << "pushed onto the picker";

  // Four bytes for each of 8 x 6 pixels, 192 in all. The size differs from the 40 x 30 source, so
  // the edit cannot be confused with it.
  auto edited = UIImage::imageWithCGImage(CGImage::withPixels(8, 6, std::vector<uint8_t>(8 * 6 * 4, 200)));
  preview_->vn_photoEditingControllerDidFinish(*editor, edited);
  EXPECT_EQ(preview_->models[1]->editedImage, edited);
  EXPECT_EQ(told, std::vector<int64_t>{1}) << "told at once, before the pop";
  // Runs the queued reload, which starts the half-second wait. The clock then stands at 0.45, just
  // short of the pop, and at 0.55 once it is due.
  runUntilIdle();
  advance(0.45);
  EXPECT_EQ(picker_->topViewController(), editor) << "the edit shows first";
  advance(0.1);
  EXPECT_EQ(picker_->topViewController(), preview_);
  EXPECT_TRUE(picker_->selectedModels().empty()) << "an edit leaves the selection";

  // An edited photo opens on its edit, at once.
  preview_->editButtonClick();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].image, edited);
}

TEST_F(VNQMPhotoPreviewEditTest, AFinishWithoutChangesSelectsThePhotoAndACancelChangesNothing) {
  push(photos(2), 0);
  preview_->editButtonClick();
  settle();
  preview_->vn_photoEditingControllerDidFinish(*editor, nullptr);
  settle();
  // The photo was not selected beforehand, so finishing with no picture toggles it on, and no edit
  // is stored on the model.
  ASSERT_EQ(picker_->selectedModels().size(), 1u);
  EXPECT_EQ(picker_->selectedModels()[0], preview_->models[0]);
  EXPECT_EQ(picker_->topViewController(), preview_);
  EXPECT_FALSE(preview_->models[0]->editedImage);

  preview_->editButtonClick();
  settle();
  // The photo is selected by now, so a cancel that wrongly took the finish path could show up as a
  // changed selection or a stored edit; the count has to stay at 1.
  preview_->vn_photoEditingControllerDidCancel(*editor);
  settle();
  EXPECT_EQ(picker_->topViewController(), preview_);
  EXPECT_EQ(picker_->selectedModels().size(), 1u);
}

TEST_F(VNQMPhotoPreviewEditTest, ACropSizeTurnsDoneOnAPhotoIntoTheSizeEditorAndAVideoStillReports) {
  option_->cropWidth = 300, option_->cropHeight = 200;  // no "crop" object: the sizes alone count here
  auto video = library_->video();
  push({library_->photo(40, 30), video}, 0);
  int reports = 0;
  preview_->doneButtonClickBlock = [&](bool) { ++reports; };
  preview_->doneButtonClick();
  settle();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].kind, "size");
  EXPECT_EQ(opened[0].option, option_.get());
  EXPECT_EQ(VNQMImageManager::manager()->originalEditImage(), opened[0].image) << "what its reset returns to";
  EXPECT_EQ(picker_->topViewController(), editor);
  // Opening the size editor replaces the usual end of Done: nothing is reported, and the page is
  // not selected even though the selection is empty.
  EXPECT_EQ(reports, 0);
  EXPECT_TRUE(picker_->selectedModels().empty());

  // The test's editor is a plain controller that never finishes on its own, so it is popped by
  // hand to get back to the pages.
  picker_->popViewControllerAnimated(false);
  settle();
  // One page width on is page 1, the video, with the crop size still set in the option.
  scrollTo(395);
  settle();
  preview_->doneButtonClick();
  EXPECT_EQ(reports, 1) << "a video page reports as usual";
  EXPECT_EQ(opened.size(), 1u);
}
