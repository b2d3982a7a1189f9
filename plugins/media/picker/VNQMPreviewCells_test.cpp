// The preview pages: the photo cell around its preview view, the video cell's player and
// play button, and the GIF cell.
#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerLayer.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKitFixture.h"
#include "platform/ui/UIScrollView.h"
#include "plugins/media/picker/VNQMAssetModel.h"
#include "plugins/media/picker/VNQMGifPreviewCell.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/picker/VNQMPhotoPreviewCell.h"
#include "plugins/media/picker/VNQMPhotoPreviewView.h"
#include "plugins/media/picker/VNQMPreviewTestLibrary.h"
#include "plugins/media/picker/VNQMVideoPreviewCell.h"

namespace {

// Gives each test a fresh photo library and a window for its cells. Cells load their content
// asynchronously, so a test sets a model, calls settle() and only then looks at the result.
class VNQMPreviewCellsTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    library_ = std::make_unique<VNQMPreviewTestLibrary>();
  }
  void TearDown() override {
    // The cells leave the window and are released before the library they load from, and both go
    // before the base fixture is torn down.
    for (auto& cell : cells_) cell->removeFromSuperview();
    cells_.clear();
    library_ = nullptr;
    UIKitFixture::TearDown();
  }
  // Makes a 340 x 480 page of the wanted type, puts it in the window and notes it for TearDown.
  // The expected frames in the tests follow from this size.
  template <class Cell>
  std::shared_ptr<Cell> cell() {
    auto c = VNQMAssetPreviewCell::initWithFrame<Cell>(CGRectMake(0, 0, 340, 480));
    window()->addSubview(c);
    cells_.push_back(c);
    return c;
  }
  // Moves the test clock half a second and then runs what is waiting. A playing video moves on by
  // that time too.
  static void settle() {
    advance(0.5);
    runUntilIdle();
  }
  std::unique_ptr<VNQMPreviewTestLibrary> library_;
  std::vector<std::shared_ptr<UIView>> cells_;
};

TEST_F(VNQMPreviewCellsTest, PhotoCellPassesItsSettingsOnAndShowsAnEditedPictureInstead) {
  auto c = cell<VNQMPhotoPreviewCell>();
  c->setAllowCrop(true);
  c->setCropRect(CGRectMake(10, 90, 320, 320));
  auto page = library_->photo(300, 100);
  c->setModel(page);
  c->layoutIfNeeded();
  auto preview = c->previewView();
  EXPECT_EQ(preview->frame(), c->bounds());
  EXPECT_TRUE(preview->allowCrop());
  EXPECT_EQ(preview->cropRect(), CGRectMake(10, 90, 320, 320));
  EXPECT_EQ(preview->asset(), page->asset);
  EXPECT_FALSE(preview->model());  // the photo cell goes through the asset only
  EXPECT_DOUBLE_EQ(preview->scrollView()->maximumZoomScale(), 4.0 * 2);
  int taps = 0;
  std::vector<double> progress;
  // Set after the model, yet still reached through the preview's own block: the cell looks up its
  // block at the time of the tap.
  c->singleTapGestureBlock = [&] { ++taps; };
  // Has to be in place before settle(), as progress is reported while the picture loads.
  c->imageProgressUpdateBlock = [&](double p) { progress.push_back(p); };
  settle();
  preview->singleTapGestureBlock();
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(progress.empty());

  // A reused cell for a model with an edit: what was on its way for the other asset is dropped.
  auto other = library_->photo(100, 400);
  // No settle() follows, so this load is still under way when the edited model takes its place.
  c->setModel(other);
  auto edited = library_->photo(50, 50);
  edited->editedImage = UIImage::imageWithData(VNTestMedia::blackPicture(40, 20, "png"));
  c->setModel(edited);
  settle();
  EXPECT_EQ(preview->imageView()->image(), edited->editedImage);
  c->recoverSubviews();
  // The height follows the edit, not the asset: 40 x 20 at a width of 320 gives 160, where the 50
  // x 50 asset would give 320.
  EXPECT_EQ(preview->imageContainerView()->frame().size.height, 160);
}

TEST_F(VNQMPreviewCellsTest, VideoCellPlaysPausesOnScrollAndResignAndStartsOverAtTheEnd) {
  auto c = cell<VNQMVideoPreviewCell>();
  int taps = 0;
  c->singleTapGestureBlock = [&] { ++taps; };
  c->setModel(library_->video());
  settle();
  auto player = c->player();
  ASSERT_TRUE(player);
  ASSERT_TRUE(c->playerLayer());
  EXPECT_EQ(c->playerLayer()->frame(), c->bounds());
  auto button = c->playButton();
  ASSERT_TRUE(button);
  c->layoutIfNeeded();
  // The button leaves 64 points free at the top and 44 at the bottom, so it is 372 high.
  EXPECT_EQ(button->frame(), CGRectMake(0, 64, 340, 480 - 64 - 44));
  EXPECT_TRUE(button->imageForState(UIControlStateNormal));

  c->playButtonClick();
  EXPECT_NE(player->rate(), 0);
  EXPECT_FALSE(button->imageForState(UIControlStateNormal));
  EXPECT_TRUE(UIApplication::sharedApplication()->isStatusBarHidden());
  // Starting and pausing both report a single tap, so the count goes up by one at each change of
  // state, whatever caused it.
  EXPECT_EQ(taps, 1);
  NSNotificationCenter::defaultCenter().postNotificationName(kPhotoPreviewCollectionViewDidScroll);
  EXPECT_EQ(player->rate(), 0);
  EXPECT_TRUE(button->imageForState(UIControlStateNormal));
  EXPECT_EQ(taps, 2);
  NSNotificationCenter::defaultCenter().postNotificationName(kPhotoPreviewCollectionViewDidScroll);
  EXPECT_EQ(taps, 2);  // not playing: nothing to pause

  c->playButtonClick();
  // Leaving the foreground pauses like scrolling does: the click made it 3 taps, this pause 4.
  NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationWillResignActiveNotification);
  EXPECT_EQ(player->rate(), 0);
  EXPECT_EQ(taps, 4);

  c->playButtonClick();  // plays to the end
  // The clip lasts one second, so two seconds take it past its end, and stopping there counts as
  // the sixth tap.
  advance(2);
  runUntilIdle();
  EXPECT_EQ(player->rate(), 0);
  EXPECT_TRUE(button->imageForState(UIControlStateNormal));
  EXPECT_EQ(taps, 6);
  c->playButtonClick();
  EXPECT_NE(player->rate(), 0);
  // Short enough to stay inside the clip: a player that had not gone back to the start would not
  // be near 0.3.
  advance(0.3);
  runUntilIdle();
  EXPECT_NEAR(player->currentTime(), 0.3, 0.05);  // from the start again

  // A new model drops the old player.
  c->setModel(library_->video());
  // The old player goes at once, but the new one comes only when its asset has loaded, hence the
  // settle() before the next check.
  EXPECT_FALSE(c->player());
  settle();
  EXPECT_TRUE(c->player());
  EXPECT_NE(c->player(), player);
  // It was playing at about 0.3 s when the model changed, and settle() adds only 0.5 s, short of
  // the clip's one second. So it stopped because it was replaced, not because it reached the end.
  EXPECT_EQ(player->rate(), 0);
}

TEST_F(VNQMPreviewCellsTest, GifCellShowsTheAnimationAndForwardsTheTap) {
  auto c = cell<VNQMGifPreviewCell>();
  int taps = 0;
  c->singleTapGestureBlock = [&] { ++taps; };
  auto gif = library_->gif();
  c->setModel(gif);
  settle();
  c->layoutIfNeeded();
  EXPECT_EQ(c->previewView()->frame(), c->bounds());
  // The GIF cell hands the whole model to its preview view, where the photo cell passes only the
  // asset.
  EXPECT_EQ(c->previewView()->model(), gif);
  auto shown = c->previewView()->imageView()->image();
  ASSERT_TRUE(shown);
  // The library's GIF has two frames; an empty list would mean that a still picture was shown.
  EXPECT_EQ(shown->images().size(), 2u);
  c->previewView()->singleTapGestureBlock();
  EXPECT_EQ(taps, 1);
}

}  // namespace
