// The photo grid inside a presented picker: its item index space, selection numbers and
// limits, the tool bar and Done, crop mode, the album pop-up and limited access.
#include "plugins/media/picker/VNQMPhotoPickerController.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIWindow.h"
#include "plugins/media/picker/UXQMPhotoTitleView.h"
#include "plugins/media/picker/VNQMAlbumModel.h"
#include "plugins/media/picker/VNQMAssetCell.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMCollectionView.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMImagePickerControllerDelegate.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {

using Kind = VNQMPhotoPickerController::ItemKind;

// Stands in for the host and counts how often the picker reports a pick beyond the maximum.
struct OverMaxCounter : VNQMImagePickerControllerDelegate {
  int overMax = 0;
  std::optional<Done> qm_imagePickerControllerPickOverMaxCount(VNQMImagePickerController&) override {
    ++overMax;
    return done;
  }
};

// Gives each test an empty simulated library in a temporary folder and a root page to present
// from. A test adds photos first, then calls grid, because the grid reads the library as it opens,
// and then works through cell and tapSelect.
class VNQMPhotoPickerControllerTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    // Fixes the screen the expected frames are written for: 375 points wide, with no notch.
    auto profile = DeviceProfile::phoneWithoutNotch();
    Device::current().setProfile(profile);
    lib().reset();
    lib().setFolder(dir_.file("library"));
    lib().setPermission(PhotoLibraryPermission::Authorized);
    // The image manager outlives a single test, so a crop option left by one would turn the next
    // grid into crop mode. It is cleared both before and after.
    VNQMImageManager::manager()->setOption(nullptr);
    window()->setRootViewController(std::make_shared<UIViewController>());
  }
  void TearDown() override {
    lib().reset();
    VNQMImageManager::manager()->setOption(nullptr);
    UIKitFixture::TearDown();
  }
  static SimulatedPhotoLibrary& lib() { return SimulatedPhotoLibrary::current(); }
  // The counter gives each picture its own file name. The returned identifier is the one used for
  // limited selections.
  std::string photo(const std::vector<std::string>& albums = {}) {
    const auto path = dir_.file("p" + std::to_string(++n_) + ".jpg");
    EXPECT_TRUE(VNTestMedia::writePicture(path, 40, 30, "jpg"));
    return lib().add(PhotoLibraryImport::recordForFile(path, {}, false).value(), albums);
  }
  // A picker shown as the gallery shows it, settled on its camera-roll grid.
  std::shared_ptr<VNQMPhotoPickerController> grid(int64_t max = 9, std::function<void(VNQMImagePickerController&)> set = {}) {
    picker_ = VNQMImagePickerController::initWithMaxImagesCount(max, 4, delegate_);
    picker_->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
    // Options are applied before the picker is presented, so the grid is built with them.
    if (set) set(*picker_);
    window()->rootViewController()->presentViewController(picker_, false);
    settle();
    // Null if the page on top is not the grid, which is why the tests assert the result before
    // using it.
    return std::dynamic_pointer_cast<VNQMPhotoPickerController>(picker_->topViewController());
  }
  // Finishes the pending work, moves the clock on by 1 so that delayed work and animations fall
  // due, then finishes what those started.
  void settle() {
    runUntilIdle();
    advance(1);
    runUntilIdle();
  }
  std::shared_ptr<VNQMAssetCell> cell(VNQMPhotoPickerController& g, int64_t item) {
    // Cells exist only after layout, and only for items on screen, so layout is forced before
    // asking for one.
    g.collectionView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<VNQMAssetCell>(g.collectionView()->cellForItemAtIndexPath({0, item}));
  }
  void tapSelect(VNQMPhotoPickerController& g, int64_t item) {
    auto c = cell(g, item);
    // A failed ASSERT leaves this helper but not the test that called it; the item number in the
    // message tells which tap failed.
    ASSERT_TRUE(c) << item;
    c->selectPhotoButtonClick();
    settle();
  }
  TempDir dir_;
  int n_ = 0;
  // Shared by all pickers that a test opens, so its count covers the whole test.
  std::shared_ptr<OverMaxCounter> delegate_ = std::make_shared<OverMaxCounter>();
  std::shared_ptr<VNQMImagePickerController> picker_;
};

TEST_F(VNQMPhotoPickerControllerTest, TheItemIndexSpaceKeepsEveryAssetACell) {
  for (int i = 0; i < 10; ++i) photo();
  struct Case {
    bool ascending, camera, limited;
    int64_t items;
    std::vector<std::pair<int64_t, Kind>> kinds;
    int64_t firstModelItem;  // the item that shows models[0]
  };
  // There are 10 assets throughout, and the extra cells shift them. Ascending with both extras,
  // assets take items 0 to 9, the camera 10 and the add cell 11. Descending, the camera takes item
  // 0, assets 1 to 10, and the add cell is still last at 11.
  const Case cases[] = {
      {true, true, false, 11, {{10, Kind::Camera}, {9, Kind::Asset}}, 0},
      {false, true, false, 11, {{0, Kind::Camera}, {10, Kind::Asset}}, 1},
      {true, false, true, 11, {{10, Kind::Add}, {9, Kind::Asset}}, 0},
      {true, true, true, 12, {{10, Kind::Camera}, {11, Kind::Add}, {9, Kind::Asset}}, 0},
      {false, true, true, 12, {{0, Kind::Camera}, {11, Kind::Add}, {10, Kind::Asset}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ascending) + std::to_string(c.camera) + std::to_string(c.limited));
    lib().setPermission(c.limited ? PhotoLibraryPermission::Limited : PhotoLibraryPermission::Authorized);
    if (c.limited) {
      // Limited access is given to all the records, so these cases differ from the others by the
      // add cell and not by the number of assets.
      std::set<std::string> all;
      for (const auto& r : lib().records()) all.insert(r.localIdentifier);
      lib().setLimitedSelection(all);
    }
    auto g = grid(9, [&](VNQMImagePickerController& p) {
      p.setSortAscendingByModificationDate(c.ascending);
      p.setAllowTakePicture(c.camera);
      p.setAllowTakeVideo(c.camera);
    });
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->collectionView());
    EXPECT_EQ(g->numberOfItemsInSection(*g->collectionView(), 0), c.items);
    for (auto [item, kind] : c.kinds) EXPECT_EQ(g->kindOfItem(item), kind) << item;
    // Starts at a value no model can have, so the check for 0 below fails if kindOfItem does not
    // write the index.
    int64_t index = -1;
    EXPECT_EQ(g->kindOfItem(c.firstModelItem, &index), Kind::Asset);
    EXPECT_EQ(index, 0);
    // Closes this picker so that the next case can present its own from the same root page.
    picker_->dismissViewControllerAnimated(false);
    settle();
  }
}

TEST_F(VNQMPhotoPickerControllerTest, NumbersFollowTheOrderOfSelectionWithinTheMaximum) {
  for (int i = 0; i < 5; ++i) photo();
  // With both camera options off there is no camera cell, so item numbers equal model indexes in
  // the taps below.
  auto g = grid(3, [](VNQMImagePickerController& p) {
    p.setAllowTakePicture(false);
    p.setAllowTakeVideo(false);
    p.setShowSelectedIndex(true);
    p.setShowPhotoCannotSelectLayer(true);
  });
  ASSERT_TRUE(g && g->collectionView());
  // Tapped out of position order on purpose: items 3, 0 and 4 must be numbered 1, 2 and 3, which
  // numbering by position would get wrong.
  tapSelect(*g, 3);
  tapSelect(*g, 0);
  tapSelect(*g, 4);
  EXPECT_EQ(cell(*g, 3)->index(), 1);
  EXPECT_EQ(cell(*g, 0)->index(), 2);
  EXPECT_EQ(cell(*g, 4)->index(), 3);
  EXPECT_FALSE(cell(*g, 1)->cannotSelectLayerButton()->isHidden());  // full: the others are veiled
  EXPECT_TRUE(cell(*g, 3)->cannotSelectLayerButton()->isHidden());
  tapSelect(*g, 2);  // a fourth changes nothing
  EXPECT_EQ(delegate_->overMax, 1);
  EXPECT_EQ(picker_->selectedModels().size(), 3u);
  EXPECT_TRUE(g->doneButton()->isEnabled());
  // The title carries the count, and the button widens to 80 to hold it; with nothing selected it
  // is 60.
  EXPECT_EQ(g->doneButton()->currentTitle(), picker_->doneBtnTitleStr() + "(3)");
  EXPECT_EQ(g->doneButton()->frame().size.width, 80);
  tapSelect(*g, 3);  // deselecting renumbers and lifts the veils
  // With item 3 gone, item 0 moves from 2 to 1 and item 4 from 3 to 2.
  EXPECT_EQ(cell(*g, 0)->index(), 1);
  EXPECT_EQ(cell(*g, 4)->index(), 2);
  EXPECT_TRUE(cell(*g, 1)->cannotSelectLayerButton()->isHidden());
}

TEST_F(VNQMPhotoPickerControllerTest, LayoutAndTheEmptyDoneState) {
  photo();
  auto g = grid();
  ASSERT_TRUE(g && g->collectionView());
  auto layout = std::dynamic_pointer_cast<UICollectionViewFlowLayout>(g->collectionView()->collectionViewLayout());
  EXPECT_EQ(layout->itemSize(), CGSizeMake(87.5, 87.5));  // (375 - 25) / 4
  // The bar is 50 high and sits on the bottom edge, as this device has no inset there.
  EXPECT_EQ(g->bottomToolBar()->frame(), CGRectMake(0, g->view()->bounds().size.height - 50, 375, 50));
  EXPECT_FALSE(g->doneButton()->isEnabled());
  EXPECT_EQ(g->doneButton()->frame().size.width, 60);
  EXPECT_EQ(g->previewButton()->frame().origin.y, 3);
}

TEST_F(VNQMPhotoPickerControllerTest, TheAppearanceRunsAgainWhenTheInterfaceStyleChanges) {
  photo();
  auto g = grid();
  ASSERT_TRUE(g && g->collectionView() && g->bottomToolBar());
  // Red is a colour the picker's look does not use here, so the checks pass only if the appearance
  // code really ran again on the views already built.
  const UIColor red{1, 0, 0, 1};
  for (const auto& v : {std::static_pointer_cast<UIView>(g->collectionView()), g->bottomToolBar(), g->view()})
    v->setBackgroundColor(red);
  Device::current().setUserInterfaceStyle(2);  // the same look in dark mode
  EXPECT_EQ(g->view()->backgroundColor(), UIColor::blackColor());
  EXPECT_EQ(g->collectionView()->backgroundColor(), UIColor::blackColor());
  EXPECT_EQ(g->bottomToolBar()->backgroundColor(), (UIColor{34 / 255.0, 34 / 255.0, 34 / 255.0, 0.9}));
  // The device is shared state, so the light style is put back for the tests that follow.
  Device::current().setUserInterfaceStyle(1);
}

TEST_F(VNQMPhotoPickerControllerTest, CropModeHasNoToolBarAndNoSelectButtons) {
  photo();
  auto option = ZPGalleryOption::optionWithJSON({{"crop", {{"width", 100}, {"height", 100}}}}, CGRectZero);
  ASSERT_TRUE(option->isCropMode());
  // Set before the grid is opened, since the grid takes its crop mode from the manager's option.
  VNQMImageManager::manager()->setOption(option);
  auto g = grid(1);
  ASSERT_TRUE(g && g->collectionView());
  // Passes both when the bar was never made and when it exists outside the view tree.
  EXPECT_FALSE(g->bottomToolBar() && g->bottomToolBar()->superview());
  // With no bar to leave room for, the grid reaches from its own top to the bottom of the page.
  EXPECT_EQ(g->collectionView()->frame().size.height, g->view()->bounds().size.height - g->collectionView()->frame().origin.y);
  EXPECT_FALSE(cell(*g, 0)->showSelectBtn());
}

TEST_F(VNQMPhotoPickerControllerTest, AnotherAlbumInThePopUpKeepsTheSelection) {
  // Added first, so it is the oldest and takes item 0 in the camera roll; the second photo belongs
  // to no named album.
  const std::string trip = photo({"Trips"});
  photo();
  auto g = grid(9, [](VNQMImagePickerController& p) { p.setAllowTakePicture(false), p.setAllowTakeVideo(false); });
  ASSERT_TRUE(g && g->collectionView());
  tapSelect(*g, 0);  // the oldest: the trip photo
  g->clickTitleView();
  settle();
  ASSERT_TRUE(g->popTableView() && g->popTableView()->superview());
  EXPECT_EQ(g->popTableView()->frame().size.height, g->view()->bounds().size.height * 3 / 4);
  EXPECT_EQ(g->titleView()->style(), 1);
  ASSERT_TRUE(g->albumArr());
  // The row is looked up by name, so the test does not depend on the order of the albums. If Trips
  // is absent, the row stays at -1 and the next assertion stops the test.
  int64_t row = -1;
  for (size_t i = 0; i < g->albumArr()->size(); ++i)
    if ((*g->albumArr())[i]->name() == "Trips") row = int64_t(i);
  ASSERT_GE(row, 0);
  g->didSelectRowAtIndexPath(*g->popTableView(), {0, row});
  settle();
  EXPECT_EQ(g->model()->name(), "Trips");
  EXPECT_FALSE(g->popTableView()->superview());
  // The list went from two photos to the album's one. The photo picked in the camera roll must
  // show as selected here too, and still count once in the picker.
  ASSERT_EQ(g->models()->size(), 1u);
  EXPECT_TRUE((*g->models())[0]->isSelected);
  EXPECT_EQ(picker_->selectedModels().size(), 1u);
}

TEST_F(VNQMPhotoPickerControllerTest, LimitedAccessAddsACellANoticeAndFollowsTheLibrary) {
  const std::string first = photo();
  const std::string second = photo();
  lib().setPermission(PhotoLibraryPermission::Limited);
  lib().setLimitedSelection({first});
  auto g = grid(9, [](VNQMImagePickerController& p) { p.setAllowTakePicture(false), p.setAllowTakeVideo(false); });
  ASSERT_TRUE(g && g->collectionView());
  EXPECT_TRUE(g->isLimited());
  // One permitted photo plus the add cell; the second photo is in the library but out of reach.
  EXPECT_EQ(g->numberOfItemsInSection(*g->collectionView(), 0), 2);
  // The notice adds 70 to the usual 50, and the preview button moves down by the same 70, from 3
  // to 73.
  EXPECT_EQ(g->bottomToolBar()->frame().size.height, 120);
  EXPECT_EQ(g->previewButton()->frame().origin.y, 73);
  // The simulated system picker's answer has to be in place before the tap that opens it.
  lib().setLimitedPickerAnswer(std::set<std::string>{first, second});
  g->didSelectItemAtIndexPath(*g->collectionView(), {0, 1});  // the add cell
  settle();
  settle();
  // Both photos are now permitted, and the add cell remains because access is still limited: 2 + 1
  // = 3.
  EXPECT_EQ(g->numberOfItemsInSection(*g->collectionView(), 0), 3);
}

}  // namespace
