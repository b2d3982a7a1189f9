// The album list inside a picker presented over the app window: its table under the bar,
// the back item it leaves for the grid, its rows' styled titles, the title pill under a
// finger, and the list as a picture.
#include "plugins/media/picker/VNQMAlbumPickerController.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISnapshotComparison.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewRenderer.h"
#include "platform/ui/UIWindow.h"
#include "plugins/media/picker/NSBundleVNQMImagePicker.h"
#include "plugins/media/picker/UXQMPhotoTitleView.h"
#include "plugins/media/picker/VNQMAlbumCell.h"
#include "plugins/media/picker/VNQMAlbumModel.h"
#include "plugins/media/picker/VNQMCommonTools.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMPhotoPickerController.h"

namespace {

// Every test gets an emptied simulated photo library in its own temporary folder, full access to
// it, and a window with a plain root controller to present from. The library and the image manager
// are shared objects, so state left by one test would otherwise reach the next.
class VNQMAlbumPickerControllerTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    // The frames expected below are worked out for a page of 375 by 667, so the profile is fixed
    // before any view is laid out.
    auto profile = DeviceProfile::phone();
    profile.screenWidth = 375, profile.screenHeight = 667;
    Device::current().setProfile(profile);
    lib().reset();
    lib().setFolder(dir_.file("library"));
    lib().setPermission(PhotoLibraryPermission::Authorized);
    VNQMImageManager::manager()->setOption(nullptr);
    window()->setRootViewController(std::make_shared<UIViewController>());
  }
  void TearDown() override {
    lib().reset();
    UIKitFixture::TearDown();
  }
  static SimulatedPhotoLibrary& lib() { return SimulatedPhotoLibrary::current(); }
  // Adds one JPEG of the given size to the library and to the named albums; an empty list names no
  // album. The counter gives each picture its own file name, p1.jpg first. A failed ASSERT here
  // leaves this helper but not the calling test.
  void photo(const std::vector<std::string>& albums, int w, int h) {
    const auto path = dir_.file("p" + std::to_string(++n_) + ".jpg");
    ASSERT_TRUE(VNTestMedia::writePicture(path, w, h, "jpg"));
    lib().add(PhotoLibraryImport::recordForFile(path, {}, false).value(), albums);
  }
  // A picker without the camera-roll grid, presented and settled on its album list.
  std::shared_ptr<VNQMImagePickerController> presentedPicker(bool withBackBlock = true) {
    auto picker = VNQMImagePickerController::initWithMaxImagesCount(9, 4, nullptr, false);
    // Cleared before the picker is presented, so that the album list comes up without the block
    // and not merely loses it later.
    if (!withBackBlock) picker->navLeftBarButtonSettingBlock = nullptr;
    picker->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);  // as the gallery shows it
    window()->rootViewController()->presentViewController(picker, false);
    settle();
    return picker;
  }
  // Runs the queued work, moves the clock on by 1 so that timed work falls due, then runs what
  // that work has queued in turn.
  void settle() {
    runUntilIdle();
    advance(1);
    runUntilIdle();
  }
  TempDir dir_;
  int n_ = 0;
};

TEST_F(VNQMAlbumPickerControllerTest, TheTableFillsThePageUnderAnOpaqueBarAndClearsATranslucentOne) {
  photo({}, 40, 30);
  auto picker = presentedPicker();
  auto albums = picker->albumPickerVc();
  ASSERT_TRUE(albums->tableView());
  EXPECT_FALSE(picker->navigationBar()->isTranslucent());
  // Under the opaque bar the page itself starts at the bar's lower edge, so the table needs no
  // offset of its own and equals the page's bounds.
  EXPECT_EQ(albums->view()->frame().origin.y, CGRectGetMaxY(picker->navigationBar()->frame()));
  EXPECT_EQ(albums->tableView()->frame(), albums->view()->bounds());

  picker->navigationBar()->setTranslucent(true);
  struct Case {
    bool statusBarHidden;
    double top;
  };
  // Read before the loop hides the status bar. With a height of 20, say, the first case expects
  // the table at 64 with a height of 603; the second expects 44 and 623.
  const double statusBar = VNQMCommonTools::qm_statusBarHeight();
  for (const Case& c : {Case{false, 44 + statusBar}, Case{true, 44}}) {
    SCOPED_TRACE(c.top);
    UIApplication::sharedApplication()->setStatusBarHidden(c.statusBarHidden);
    picker->view()->layoutIfNeeded();
    // Marked by hand, because layoutIfNeeded does nothing for a view that has no layout pending.
    albums->view()->setNeedsLayout();
    albums->view()->layoutIfNeeded();
    EXPECT_EQ(albums->view()->frame(), CGRectMake(0, 0, 375, 667));  // under the bar
    EXPECT_EQ(albums->tableView()->frame(), CGRectMake(0, c.top, 375, 667 - c.top));
  }
  EXPECT_EQ(albums->tableView()->rowHeight(), 70);
  ASSERT_TRUE(albums->tableView()->tableFooterView());
  // A footer without height keeps a plain UIKit table from drawing separators for empty rows below
  // the last album.
  EXPECT_EQ(albums->tableView()->tableFooterView()->frame().size.height, 0);
}

TEST_F(VNQMAlbumPickerControllerTest, WithoutALeftButtonBlockTheGridGoesBackThroughThePickersBackItem) {
  photo({}, 40, 30);
  // Each pass presents a picker of its own and dismisses it again, so the root controller is free
  // to present the next one.
  for (bool block : {true, false}) {
    SCOPED_TRACE(block);
    auto picker = presentedPicker(block);
    auto albums = picker->albumPickerVc();
    // UIKit takes a back button from the controller beneath the top one, so the item is looked for
    // on the album list and not on the grid.
    EXPECT_EQ(bool(albums->navigationItem()->backBarButtonItem()), !block);
    // The row is chosen through the delegate call, without a touch; the photo added above makes
    // sure that an album is there to open.
    albums->didSelectRowAtIndexPath(*albums->tableView(), {0, 0});
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<VNQMPhotoPickerController>(picker->topViewController()));
    if (block) {
      // With the block the grid shows its own close button where the back button would be.
      auto left = picker->topViewController()->navigationItem()->leftBarButtonItem();
      EXPECT_TRUE(left && left->customView());
      EXPECT_FALSE(picker->navigationBar()->backButton());
      picker->dismissViewControllerAnimated(false);
      settle();
      continue;
    }
    auto back = picker->navigationBar()->backButton();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->currentImage(), picker->navigationBar()->backIndicatorImage());
    if (!block) {
      EXPECT_EQ(back->currentTitle(), vnqm_localizedStringForKey("navi_back"));
    }
    // A touch on the button, unlike a direct pop, also proves that it can be reached on the screen
    // and is wired to go back.
    ASSERT_TRUE(Device::current().touchscreen().tapTitle(back->currentTitle()));
    settle();
    EXPECT_EQ(picker->topViewController(), albums);
    picker->dismissViewControllerAnimated(false);
    settle();
  }
}

TEST_F(VNQMAlbumPickerControllerTest, RowsShowTheNameAndTheCountInTwoStyles) {
  photo({"Trips"}, 40, 30);
  auto picker = presentedPicker();
  auto albums = picker->albumPickerVc();
  std::shared_ptr<VNQMAlbumCell> trips;
  // The row is found by its album's name, so the test does not depend on the order of the albums;
  // cells of another class fail the cast and are passed over.
  for (auto& cell : albums->tableView()->visibleCells())
    if (auto album = std::dynamic_pointer_cast<VNQMAlbumCell>(cell); album && album->model()->name() == "Trips")
      trips = album;
  ASSERT_TRUE(trips);
  auto label = trips->titleLabel();
  EXPECT_EQ(label->text(), "Trips  (1)");
  ASSERT_TRUE(label->attributedText());
  const auto& runs = label->attributedText()->runs();
  ASSERT_EQ(runs.size(), 2u);
  // The first run covers the 5 characters of "Trips"; the second is the rest, two spaces and
  // "(1)".
  EXPECT_EQ(runs[0].range.length, 5u);
  EXPECT_EQ(runs[0].attributes.foregroundColor, (CGColor{217 / 255.0, 217 / 255.0, 217 / 255.0, 1}));
  EXPECT_EQ(runs[1].attributes.foregroundColor, CGColorFromUIColor(UIColor::lightGrayColor()));
  EXPECT_EQ(runs[1].attributes.font->pointSize, 16);
  // The label's own font stays bold 17 although the count's run carries a font of size 16.
  EXPECT_EQ(label->font(), UIFont::boldSystemFontOfSize(17));
}

TEST_F(VNQMAlbumPickerControllerTest, TheTitlePillTellsAFingersTapWithItsStyle) {
  auto pill = std::make_shared<UXQMPhotoTitleView>(CGRectZero);
  pill->addTitleViewSubViews();
  // The style given here, 1, is the value the callback must hand back after the tap.
  pill->updateTitleView("Trips", 1);
  pill->setCenter(CGPointMake(187.5, 300));
  window()->addSubview(pill);
  std::vector<int64_t> taps;
  pill->tapCallback = [&](int64_t style) { taps.push_back(style); };
  // The tap goes in at a screen point and has to find its way to the pill, so a pill that took no
  // touches would leave the list empty.
  const auto [x, y] = screenPointOf(*pill);
  Device::current().touchscreen().tap({x, y});
  runUntilIdle();
  EXPECT_EQ(taps, std::vector<int64_t>{1});
  EXPECT_EQ(pill->style(), 1);
}

TEST_F(VNQMAlbumPickerControllerTest, TheAlbumListLooksAsItsReference) {
  photo({"Trips"}, 60, 40);
  photo({"Trips"}, 30, 60);
  photo({"Pets"}, 50, 50);
  auto picker = presentedPicker();
  // Two named albums and the one for the whole library make three. Checked before the picture, so
  // that a missing album fails with a number and not just as a difference in the image.
  ASSERT_EQ(picker->albumPickerVc()->albumArr().size(), 3u);
  auto shot = UIViewRenderer::renderScreen(1);
  // Slight differences in rendering are let through: less than one hundredth of the picture may
  // differ from the reference.
  EXPECT_LT(UISnapshotDifferingShareFromReference(*shot, "testdata/album-list.png", 16), 0.01);
}

}  // namespace
