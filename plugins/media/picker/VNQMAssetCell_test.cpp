// The grid's cells: thumbnails by identifier, badges and lengths, the full-picture download
// of a selected cloud photo, and the camera tile.
#include "plugins/media/picker/VNQMAssetCell.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/device/SimulatedPhotoLibrary.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PhotoLibraryImport.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/VNTestMedia.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UILabel.h"
#include "plugins/media/picker/VNQMAssetCameraCell.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMProgressView.h"

namespace {

class VNQMAssetCellTest : public UIKitFixture {
 protected:
  // The photo library is shared between tests, so it is emptied and pointed at this test's own
  // folder before any picture is added.
  void SetUp() override {
    UIKitFixture::SetUp();
    lib().reset();
    lib().setFolder(dir_.file("library"));
    lib().setPermission(PhotoLibraryPermission::Authorized);
    VNQMImageManager::manager()->setColumnNumber(4);
  }
  void TearDown() override {
    lib().reset();
    UIKitFixture::TearDown();
  }
  static SimulatedPhotoLibrary& lib() { return SimulatedPhotoLibrary::current(); }
  // The file is added to the library and fetched back by identifier, so the cell gets an asset
  // that its requests can find. The cloud flag has to be on the record before it is added.
  std::shared_ptr<VNQMAssetModel> model(const std::string& path, uint64_t type, bool cloud = false) {
    auto record = PhotoLibraryImport::recordForFile(path, {}, false);
    EXPECT_TRUE(record.ok()) << path;
    record.value().cloudOnly = cloud;
    auto asset = PHAsset::fetchAssetsWithLocalIdentifiers({lib().add(record.value())})->firstObject();
    auto m = VNQMAssetModel::modelWithAsset(asset, type);
    m->isSlowMotionVideo = asset->mediaSubtypes() == PHAssetMediaSubtypeVideoHighFrameRate;
    return m;
  }
  // Width and height are the caller's choice, so a test can tell two thumbnails apart by their
  // shape.
  std::shared_ptr<VNQMAssetModel> photo(int w, int h, bool cloud = false) {
    const auto path = dir_.file("p" + std::to_string(++n_) + ".jpg");
    EXPECT_TRUE(VNTestMedia::writePicture(path, w, h, "jpg"));
    return model(path, VNQMAssetModelMediaTypePhoto, cloud);
  }
  std::shared_ptr<VNQMAssetCell> cell() {
    auto c = std::make_shared<VNQMAssetCell>(CGRectMake(0, 0, 90, 90));
    window()->addSubview(c);
    return c;
  }
  TempDir dir_;
  int n_ = 0;
};

TEST(VNQMAssetCellLengths, MinutesAndSecondsWithoutHours) {
  // The pairs sit on both sides of each change of format: 9 and 10 for the padding, 59 and 60 for
  // the first minute, 3599 and 3600 for the hour that is not split off.
  const std::pair<int64_t, const char*> cases[] = {{0, "0:00"},  {9, "0:09"},  {10, "0:10"},   {59, "0:59"},
                                                   {60, "1:00"}, {61, "1:01"}, {3599, "59:59"}, {3600, "60:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(VNQMAssetCell::getNewTimeFromDurationSecond(seconds), text) << seconds;
}

TEST_F(VNQMAssetCellTest, AQuicklyReusedCellNeverShowsTheFirstAssetsThumbnail) {
  // One is four times as wide as high and the other the reverse, so comparing the sides of the
  // thumbnail shows which asset it came from.
  auto wide = photo(400, 100), tall = photo(100, 400);
  auto c = cell();
  c->setModel(wide);
  c->setModel(tall);  // before the first answer came
  runUntilIdle();
  auto shown = c->imageView()->image();
  ASSERT_TRUE(shown);
  EXPECT_LT(shown->size().width, shown->size().height);  // the tall one
  EXPECT_EQ(tall->cachedImage, shown);
  // The late answer was dropped before it could be stored, so the first model has no cached
  // picture.
  EXPECT_FALSE(wide->cachedImage);
  EXPECT_EQ(c->imageRequestID(), 0);
  c->useCachedImage = true;
  // No queued work is run after this call, so the picture can only be the one cached on the model.
  c->setModel(tall);
  EXPECT_EQ(c->imageView()->image(), shown);  // from the model, at once
}

TEST_F(VNQMAssetCellTest, BadgesFollowTheTypeAndASlowMotionVideoShowsItsRoundedUpLength) {
  VideoFixture slow;
  // 252 frames at 120 a second last 2.1 seconds, which rounds up to 3.
  slow.fps = 120, slow.frames = 252;  // 2.1 s
  ASSERT_TRUE(MediaFixtures::writeVideo(dir_.file("slow.mp4"), slow));
  auto video = model(dir_.file("slow.mp4"), VNQMAssetModelMediaTypeVideo);
  ASSERT_TRUE(video->isSlowMotionVideo);
  // A length that differs from the expected one, so the test sees it replaced in the label and on
  // the model.
  video->timeLength = "0:02";
  auto c = cell();
  c->setModel(video);
  c->layoutIfNeeded();
  EXPECT_FALSE(c->bottomView()->isHidden());
  EXPECT_FALSE(c->videoImgView()->isHidden());
  // The true length comes by way of the main queue, so the label is read only after that has run.
  runUntilIdle();
  EXPECT_EQ(c->timeLength()->text(), "0:03");
  EXPECT_EQ(video->timeLength, "0:03");

  auto gif = photo(20, 20);
  gif->type = VNQMAssetModelMediaTypePhotoGif;
  // A new cell for each pass, so nothing the first one showed can carry over into the second.
  for (bool allowed : {true, false}) {
    auto g = cell();
    g->allowPickingGif = allowed;
    g->setModel(gif);
    EXPECT_EQ(g->bottomView()->isHidden(), !allowed);
    if (allowed) {
      EXPECT_EQ(g->timeLength()->text(), "GIF");
      EXPECT_TRUE(g->videoImgView()->isHidden());
    }
    EXPECT_FALSE(g->selectPhotoButton()->isHidden());
  }
  auto still = cell();
  still->setModel(photo(20, 20));
  EXPECT_TRUE(still->bottomView()->isHidden());
}

TEST_F(VNQMAssetCellTest, WithoutPreviewTheWholeCellSelects) {
  auto c = cell();
  c->allowPreview = false;
  c->setModel(photo(20, 20));
  c->layoutIfNeeded();
  EXPECT_EQ(c->selectPhotoButton()->frame(), c->bounds());
  c->allowPreview = true;
  // allowPreview is a plain field and asks for no layout itself, so the new button frame needs
  // this call.
  c->setNeedsLayout();
  c->layoutIfNeeded();
  EXPECT_EQ(c->selectPhotoButton()->frame(), CGRectMake(90 - 44, 0, 44, 44));
  EXPECT_EQ(c->selectImageView()->frame(), CGRectMake(90 - 27, 3, 24, 24));
  // Centred: (90 - 20) / 2 = 35.
  EXPECT_EQ(c->progressView()->frame(), CGRectMake(35, 35, 20, 20));
}

TEST_F(VNQMAssetCellTest, DeselectingDuringADownloadStopsItAndRestoresFullOpacity) {
  auto cloud = photo(60, 40, true);
  cloud->isSelected = true;
  auto c = cell();
  std::vector<bool> taps;
  // Plays the grid's part: the cell only reports the tap, and the block must change both the model
  // and the button for it to count as a deselection.
  c->didSelectPhotoBlock = [&](bool selected) {
    taps.push_back(selected);
    cloud->isSelected = !selected;  // the grid's decision
    c->selectPhotoButton()->setSelected(!selected);
  };
  c->setModel(cloud);
  // The download starts from setModel alone, because the model is already selected.
  EXPECT_NE(c->bigImageRequestID(), 0);
  // Long enough for progress to be reported, short enough for the download to be still under way.
  advance(0.25);
  runUntilIdle();
  EXPECT_FALSE(c->progressView()->isHidden());
  EXPECT_GE(c->progressView()->progress(), 0.02);
  EXPECT_DOUBLE_EQ(c->imageView()->alpha(), 0.4);
  c->selectPhotoButtonClick();  // deselects
  EXPECT_EQ(taps, std::vector<bool>{true});
  EXPECT_TRUE(c->progressView()->isHidden());
  EXPECT_DOUBLE_EQ(c->imageView()->alpha(), 1);
  // Time for further progress to arrive if the download were still running; it would show the bar
  // and dim the picture again.
  advance(1);
  runUntilIdle();
  EXPECT_TRUE(c->progressView()->isHidden());  // the download stopped: no more progress
  EXPECT_DOUBLE_EQ(c->imageView()->alpha(), 1);
}

TEST_F(VNQMAssetCellTest, TheCameraTileFillsTheCell) {
  auto tile = std::make_shared<VNQMAssetCameraCell>(CGRectMake(0, 0, 80, 80));
  // Marks the layout as pending, so that the next call certainly runs layoutSubviews, where the
  // image view gets its frame.
  tile->setNeedsLayout();
  tile->layoutIfNeeded();
  EXPECT_EQ(tile->imageView()->frame(), tile->bounds());
  EXPECT_EQ(tile->imageView()->contentMode(), UIViewContentMode::ScaleAspectFill);
  EXPECT_TRUE(tile->clipsToBounds());
}

}  // namespace
